// Import address table walking for the tests.
#include "import_hook.h"

#include <functional>

namespace {

// Calls `visit` with each import of `library` by name: its name and its slot in the address table.
void ForEachImport(HMODULE module, const char* library,
                   const std::function<bool(const char* name, IMAGE_THUNK_DATA32* slot)>& visit)
{
    // Reads the module's PE headers where they are loaded: the DOS header's e_lfanew leads to the
    // 32-bit NT headers, whose data directory gives the import table's offset from the base.
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS32* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A module without an import directory has nothing to visit, so `visit` is never called.
    if (imports.VirtualAddress == 0)
        return;
    // Descriptors run until one with a zero Name, and each names one imported DLL. The library
    // name is compared without regard to case, and every matching descriptor is walked, not only
    // the first.
    for (const IMAGE_IMPORT_DESCRIPTOR* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), library) != 0)
            continue;
        // The lookup table keeps the names; the address table beside it is what calls go through.
        const IMAGE_THUNK_DATA32* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(
            base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk));
        IMAGE_THUNK_DATA32* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + entry->FirstThunk);
        // The lookup table ends with a zero entry, and index i of it names the function whose
        // address sits in slots[i].
        for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
            // Imports by ordinal carry no name, so they never reach `visit`.
            if (names[i].u1.Ordinal & IMAGE_ORDINAL_FLAG32)
                continue;
            const IMAGE_IMPORT_BY_NAME* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            // When `visit` returns false, the whole walk ends, including any descriptors still to
            // come.
            if (!visit(reinterpret_cast<const char*>(byName->Name), &slots[i]))
                return;
        }
    }
}

}  // namespace

void* ReplaceImport(HMODULE module, const char* library, const char* function, void* replacement)
{
    void* previous = NULL;
    // Stops at the first import whose name equals `function` with case (unlike the library name);
    // when none matches, previous stays NULL and nothing is written.
    ForEachImport(module, library, [&](const char* name, IMAGE_THUNK_DATA32* slot) {
        if (lstrcmpA(name, function) != 0)
            return true;
        DWORD protection;
        // The slot's page is made writable only for this one write, and its old protection is put
        // back after. If VirtualProtect fails, the walk ends and NULL comes back.
        if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection))
            return false;
        previous = reinterpret_cast<void*>(slot->u1.Function);
        slot->u1.Function = reinterpret_cast<DWORD>(replacement);
        VirtualProtect(slot, sizeof *slot, protection, &protection);
        return false;
    });
    return previous;
}

std::vector<std::string> ImportedFunctions(HMODULE module, const char* library)
{
    std::vector<std::string> names;
    ForEachImport(module, library, [&](const char* name, IMAGE_THUNK_DATA32*) {
        names.push_back(name);
        return true;
    });
    return names;
}

ImportReplacement::ImportReplacement(HMODULE module, const char* library, const char* function, void* replacement)
    : module_(module), library_(library), function_(function),
      original_(ReplaceImport(module, library, function, replacement))
{
}

ImportReplacement::~ImportReplacement()
{
    // Restores only when the constructor really replaced a slot, writing back the address it saw
    // there before.
    if (original_ != NULL)
        ReplaceImport(module_, library_.c_str(), function_.c_str(), original_);
}
