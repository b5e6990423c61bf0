// Painting the logo bitmap into its frame on the dialog.
#include <windows.h>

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

class MemoryDC {
public:
    explicit MemoryDC(HDC compatibleWith) : dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC() { DeleteDC(dc); }
    HDC dc;

private:
    MemoryDC(const MemoryDC&);
    MemoryDC& operator=(const MemoryDC&);
};

class BitmapResource {
public:
    BitmapResource() : bitmap(NULL) {}
    ~BitmapResource() { DeleteObject(bitmap); }
    HBITMAP bitmap;

private:
    BitmapResource(const BitmapResource&);
    BitmapResource& operator=(const BitmapResource&);
};

}  // namespace

BOOL PaintLogo(HINSTANCE module, HWND controlWindow, int bitmapId)
{
    RECT client;
    GetClientRect(controlWindow, &client);
    // Painting the control validates it, so its own white rectangle is not drawn over the logo.
    PaintSession paint(controlWindow);
    // Declared before the memory context so that it is deleted after it, still selected there.
    BitmapResource logo;
    MemoryDC memory(paint.dc);
    logo.bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(bitmapId));
    SelectObject(memory.dc, logo.bitmap);
    BITMAP size = {};
    GetObjectA(logo.bitmap, sizeof size, &size);

    const int oldMode = SetStretchBltMode(paint.dc, COLORONCOLOR);
    StretchBlt(paint.dc, 0, 0, client.right, client.bottom, memory.dc, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SetStretchBltMode(paint.dc, oldMode);
    return TRUE;
}
