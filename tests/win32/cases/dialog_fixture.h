// The fixture of the tests that run the MSN dialog in this process, on the template and logo of the
// built kestinwanpe.dll, with the CAPI test double telling the B channels; a second thread drives it.
#ifndef KESTINWANPE_TESTS_WIN32_CASES_DIALOG_FIXTURE_H
#define KESTINWANPE_TESTS_WIN32_CASES_DIALOG_FIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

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
    // The texts of a user of language `languageId` on a system of Western European letters.
    static void Speak(uint16_t languageId) { ChooseLanguage(languageId, 1252); }

    CapiDoubleControl capi;
};

#endif
