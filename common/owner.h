// The owner of one handle (or pointer) of kind T, as each kind the DLL holds is owned: released with
// Release on destruction unless it is null or was handed over. Not copyable: one owner per handle.
#ifndef KESTINWANPE_COMMON_OWNER_H
#define KESTINWANPE_COMMON_OWNER_H

template <typename T, void (*Release)(T)>
class Owner {
public:
    explicit Owner(T handle = T()) : handle_(handle) {}
    ~Owner()
    {
        if (handle_ != T())
            Release(handle_);
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    T Get() const { return handle_; }
    T operator->() const { return handle_; }
    // Takes `handle`, releasing the one held before.
    void Reset(T handle)
    {
        if (handle_ != T())
            Release(handle_);
        handle_ = handle;
    }
    // The handle is someone else's to release now.
    T HandOver()
    {
        const T handle = handle_;
        handle_ = T();
        return handle;
    }

private:
    T handle_;
};

#endif
