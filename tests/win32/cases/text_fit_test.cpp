// Every text of the dialog, in each language, is drawn whole in its control: measured with the
// control's own font at the display's resolution, which each run's prefix sets (96, 120 or 144 DPI;
// KESTIN_EXPECT_DPI names it). German runs longer than English, and a raster font's sizes differ from
// one resolution to the next.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dialog_fixture.h"

namespace {

// A push button draws its label inside its 2-pixel border; 2 more keep it off the focus rectangle.
const int ButtonInset = 4;
// A group box draws its label 7 pixels in from each side of its frame.
const int GroupInset = 7;

// Kept as they are although they do not fit: the English texts stay what they have always been, and the
// template too. From 120 DPI on, where the dialog's font is the larger one, the English hint of a
// primary-rate controller needs a fifth line in a hint area of four. Once it fits, it leaves the list.
const struct {
    const char* language;
    const char* what;
    int fromDpi;
} KnownOverflows[] = {{"English", "primary rate", 120}};

bool KnownToOverflow(const char* language, const std::string& what, int dpi)
{
    for (const auto& known : KnownOverflows) {
        if (strcmp(known.language, language) == 0 && what == known.what && dpi >= known.fromDpi)
            return true;
    }
    return false;
}

struct Measured {
    std::string what;
    std::string text;
    SIZE needed;
    SIZE room;
};

// What `text` needs when `control` draws it, as the control draws it (a static breaks it into lines at
// spaces, a button and a group box keep one line), and the room the control gives it.
Measured MeasureInControl(HWND control, const std::string& what, const std::string& text)
{
    RECT client;
    GetClientRect(control, &client);
    char className[32] = "";
    GetClassNameA(control, className, sizeof className);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    SIZE room = {client.right, client.bottom};
    UINT flags = DT_CALCRECT;
    if (lstrcmpiA(className, "Static") == 0) {
        flags |= DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    } else if ((style & BS_TYPEMASK) == BS_GROUPBOX) {
        flags |= DT_SINGLELINE;
        room.cx -= 2 * GroupInset;
    } else {
        flags |= DT_SINGLELINE;
        room.cx -= 2 * ButtonInset;
        room.cy -= 2 * ButtonInset;
    }
    HDC dc = GetDC(control);
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT needed = {0, 0, room.cx, 0};
    DrawTextA(dc, text.c_str(), -1, &needed, flags);
    SelectObject(dc, oldFont);
    ReleaseDC(control, dc);
    return Measured{what, text, {needed.right, needed.bottom}, room};
}

// The caption, in the system's caption font, between the window's left edge and its close button.
Measured MeasureCaption(HWND dialog)
{
    char caption[256] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    TITLEBARINFO bar = {};
    bar.cbSize = sizeof bar;
    GetTitleBarInfo(dialog, &bar);
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
    HDC dc = GetWindowDC(dialog);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT needed = {0, 0, 0, 0};
    DrawTextA(dc, caption, -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);
    DeleteObject(font);
    // Room for the close button and, should the system draw one, the window's icon.
    const SIZE room = {
        bar.rcTitleBar.right - bar.rcTitleBar.left - metrics.iCaptionWidth - GetSystemMetrics(SM_CXSMICON) - 4,
        metrics.iCaptionHeight};
    return Measured{"caption", caption, {needed.right, needed.bottom}, room};
}

class TextFit : public DialogFixture {};

TEST_F(TextFit, EveryTextIsDrawnWholeInItsControl)
{
    HDC screen = GetDC(NULL);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    const char* expected = getenv("KESTIN_EXPECT_DPI");
    ASSERT_NE(expected, nullptr) << "KESTIN_EXPECT_DPI names the resolution the prefix sets";
    ASSERT_EQ(dpi, atoi(expected)) << "the prefix did not set the resolution";

    const std::pair<const char*, uint16_t> languages[] = {{"English", 0x0409}, {"German", 0x0407}};
    for (const auto& language : languages) {
        Speak(language.second);
        std::vector<Measured> measured;
        VisitEveryText([&](HWND window, const char* what) {
            char text[512] = "";
            GetWindowTextA(window, text, sizeof text);
            const bool caption = GetParent(window) == NULL;
            measured.push_back(caption ? MeasureCaption(window) : MeasureInControl(window, what, text));
        });
        EXPECT_EQ(measured.size(), 21u) << language.first << ": not every text was reached";
        for (const Measured& m : measured) {
            // The figures, for whoever fits a new text: what each one needs of the room it has.
            printf("%d dpi, %s, %s: %ldx%ld of %ldx%ld\n", dpi, language.first, m.what.c_str(), m.needed.cx,
                   m.needed.cy, m.room.cx, m.room.cy);
            EXPECT_FALSE(m.text.empty()) << language.first << ", " << m.what;
            const bool fits = m.needed.cx <= m.room.cx && m.needed.cy <= m.room.cy;
            if (KnownToOverflow(language.first, m.what, dpi))
                EXPECT_FALSE(fits) << language.first << ", " << m.what << " fits now: take it off KnownOverflows";
            else
                EXPECT_TRUE(fits) << language.first << ", " << m.what << ": " << m.text;
        }
    }
}

}  // namespace
