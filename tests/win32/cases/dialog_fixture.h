// The fixture of the tests that run the MSN dialog in this process, on the template and logo of the
// built kestinwanpe.dll, with the CAPI test double telling the B channels; a second thread drives it.
#ifndef KESTINWANPE_TESTS_WIN32_CASES_DIALOG_FIXTURE_H
#define KESTINWANPE_TESTS_WIN32_CASES_DIALOG_FIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <utility>
#include <vector>

#include "capi/capi_library.h"
#include "dialog/msn_dialog.h"
#include "dialog_driver.h"
#include "language/texts.h"
#include "resources/module_handle.h"
#include "resources/resource_ids.h"
#include "settings/adapter_settings.h"
#include "test_support.h"

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(LoadDialogResources(), nullptr) << "kestinwanpe.dll not found beside the test";
        Prepare(1, 1, {2});
    }
    // Whatever language a test chose, the next one starts in English, as a call does on an English system.
    void TearDown() override { Speak(0x0409); }

    // A call's start: `count` controllers with `channels` B channels each, `number` stored, no MSNs.
    void Prepare(uint32_t count, uint32_t number, const std::vector<uint16_t>& channels)
    {
        BeginCapiCall();
        ClearMsnSlots(&AdapterSettings);
        AdapterSettings.ControllerCount = count;
        AdapterSettings.ControllerNumber = number;
        capi.SetControllers(channels);
    }
    void SetSlots(const char* out1, const char* in1, const char* out2, const char* in2)
    {
        const char* texts[] = {out1, in1, out2, in2};
        for (size_t i = 0; i < MsnSlotCount; ++i)
            strcpy(AdapterSettings.MsnSlots[i], texts[i]);
    }
    // Shows the dialog in every state that has a text of its own and hands `visit` each window that shows
    // one, named, once it shows it: the dialog for its caption, every label and button, the hint area
    // for every hint (the MSN fields' hints with controller 65535, the longest number).
    void VisitEveryText(const std::function<void(HWND window, const char* what)>& visit)
    {
        auto hint = [&](HWND dialog, const char* what, int focus) {
            if (focus != 0)
                MoveFocus(dialog, focus);
            visit(GetDlgItem(dialog, IDC_HINT_TEXT), what);
        };
        Prepare(65535, 65535, std::vector<uint16_t>(65535, 2));
        RunMsnDialog([&](HWND dialog) {
            visit(dialog, "caption");
            const std::pair<const char*, int> controls[] = {
                {"channel 1", IDC_CHANNEL1_LABEL}, {"channel 2", IDC_CHANNEL2_LABEL},
                {"build", IDC_BUILD_TEXT}, {"group", IDC_MSN_GROUP},
                {"outgoing column", IDC_OUTGOING_HEADER}, {"incoming column", IDC_INCOMING_HEADER},
                {"controller label", IDC_CONTROLLER_LABEL}, {"OK", IDOK}, {"Cancel", IDCANCEL}};
            for (const auto& control : controls)
                visit(GetDlgItem(dialog, control.second), control.first);
            hint(dialog, "outgoing 1, controller 65535", IDC_OUTGOING_MSN1);
            hint(dialog, "incoming 1, controller 65535", IDC_INCOMING_MSN1);
            hint(dialog, "outgoing 2, controller 65535", IDC_OUTGOING_MSN2);
            hint(dialog, "incoming 2, controller 65535", IDC_INCOMING_MSN2);
            hint(dialog, "controller list", IDC_CONTROLLER_LIST);
        });
        Prepare(2, 5, {2, 2});
        RunMsnDialog([&](HWND dialog) {
            hint(dialog, "no controller", 0);
            hint(dialog, "outgoing 2, none chosen", IDC_OUTGOING_MSN2);
            hint(dialog, "incoming 1, none chosen", IDC_INCOMING_MSN1);
        });
        Prepare(1, 1, {2});
        RunMsnDialog([&](HWND dialog) { hint(dialog, "outgoing 1, one controller", 0); });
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
    }

    // The texts of a user of language `languageId` on a system of Western European letters.
    static void Speak(uint16_t languageId) { ChooseLanguage(languageId, 1252); }

    CapiDoubleControl capi;
};

#endif
