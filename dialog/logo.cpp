// Painting the logo bitmap into its frame on the dialog.
#include <windows.h>

#include "common/owner.h"
#include "dialog/msn_dialog.h"

namespace {

// BeginPaint on construction, EndPaint on destruction.
class PaintSession {
public:
    explicit PaintSession(HWND window) : window_(window) { dc = BeginPaint(window, &paint_); }
    ~PaintSession() { EndPaint(window_, &paint_); }
    HDC dc;

private:
    PaintSession(const PaintSession&);
    PaintSession& operator=(const PaintSession&);
    HWND window_;
    PAINTSTRUCT paint_;
};

void DeleteMemoryDC(HDC dc)
{
    DeleteDC(dc);
}

void DeleteBitmap(HBITMAP bitmap)
{
    DeleteObject(bitmap);
}

}  // namespace

BOOL PaintLogo(HINSTANCE module, HWND controlWindow, int bitmapId)
{
    RECT client;
    GetClientRect(controlWindow, &client);
    // Painting the control validates it, so its own white rectangle is not drawn over the logo.
    PaintSession paint(controlWindow);
    // Made before the memory context so that it is deleted after it, still selected there.
    const Owner<HBITMAP, DeleteBitmap> logo(LoadBitmapA(module, MAKEINTRESOURCEA(bitmapId)));
    const Owner<HDC, DeleteMemoryDC> memory(CreateCompatibleDC(paint.dc));
    SelectObject(memory.Get(), logo.Get());
    BITMAP size = {};
    GetObjectA(logo.Get(), sizeof size, &size);

    const int oldMode = SetStretchBltMode(paint.dc, COLORONCOLOR);
    StretchBlt(paint.dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, size.bmWidth, size.bmHeight,
               SRCCOPY);
    SetStretchBltMode(paint.dc, oldMode);
    return TRUE;
}
