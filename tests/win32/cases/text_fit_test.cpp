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

class TextFit : public DialogFixture {
protected:
    // Shows the dialog in each state that has a text of its own and measures every text as shown.
    std::vector<Measured> MeasureEveryText()
    {
        std::vector<Measured> measured;
        auto control = [&](HWND dialog, const char* what, int id) {
            measured.push_back(MeasureInControl(GetDlgItem(dialog, id), what, ControlText(dialog, id)));
        };
        auto hint = [&](HWND dialog, const char* what, int focus) {
            if (focus != 0)
                MoveFocus(dialog, focus);
            control(dialog, what, IDC_HINT_TEXT);
        };
        // The longest controller number a profile can count, in the hints of the fields.
        Prepare(65535, 65535, std::vector<uint16_t>(65535, 2));
        RunMsnDialog([&](HWND dialog) {
            measured.push_back(MeasureCaption(dialog));
            const std::pair<const char*, int> controls[] = {
                {"channel 1", IDC_CHANNEL1_LABEL}, {"channel 2", IDC_CHANNEL2_LABEL},
                {"build", IDC_BUILD_TEXT}, {"group", IDC_MSN_GROUP},
                {"outgoing column", IDC_OUTGOING_HEADER}, {"incoming column", IDC_INCOMING_HEADER},
                {"controller label", IDC_CONTROLLER_LABEL}, {"OK", IDOK}, {"Cancel", IDCANCEL}};
            for (const auto& c : controls)
                control(dialog, c.first, c.second);
            hint(dialog, "outgoing 1, controller 65535", IDC_OUTGOING_MSN1);
            hint(dialog, "incoming 1, controller 65535", IDC_INCOMING_MSN1);
            hint(dialog, "outgoing 2, controller 65535", IDC_OUTGOING_MSN2);
            hint(dialog, "incoming 2, controller 65535", IDC_INCOMING_MSN2);
            hint(dialog, "controller list", IDC_CONTROLLER_LIST);
        });
        Prepare(2, 5, {2, 2});
        RunMsnDialog([&](HWND dialog) {
            hint(dialog, "no controller", 0);
            hint(dialog, "outgoing 1, none chosen", IDC_OUTGOING_MSN1);
        });
        Prepare(3, 2, {2, 30, 2});
        RunMsnDialog([&](HWND dialog) { hint(dialog, "primary rate", 0); });
        // A choice the library leaves unanswered: the hint comes once the choice's wait has run out.
        Prepare(2, 1, {2, 2});
        RunMsnDialog([&](HWND dialog) {
            capi.State().holdProfile = 1;
            SelectController(dialog, 1);
            hint(dialog, "count not known", 0);
            capi.State().holdProfile = 0;
        });
        for (int waited = 0; CapiHoldsAQuestion() && waited < 5000; waited += 10)
            Sleep(10);
        return measured;
    }
};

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
        const std::vector<Measured> measured = MeasureEveryText();
        EXPECT_EQ(measured.size(), 19u) << language.first;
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
