// A call speaks the user's language, as the system reports it: the run sets the Unix locale wine takes
// it from (KESTIN_LANG, KESTIN_LC_CTYPE) and says what the system must report for it
// (KESTIN_EXPECT_USER_LANGUAGE, KESTIN_EXPECT_ANSI_CODE_PAGE) and which language the dialog and its
// notices must then show (KESTIN_EXPECT_LANGUAGE: English or German).
#include <stdlib.h>

#include "entry_fixture.h"

namespace {

struct Spoken {
    std::string caption, cancel, controllerLabel, listHint, notice;
};

Spoken Expected(const std::string& language, const std::string& keyPath)
{
    const std::string key = "HKEY_LOCAL_MACHINE\\" + keyPath;
    const std::string reason = SystemText(ERROR_FILE_NOT_FOUND);
    if (language == "German")
        return {GermanDialogCaption, "&Abbrechen", "ISDN-Controller-&Nummer:",
                "Geben Sie die Nummer des zu verwendenden ISDN-Controllers an. Beim Kestin ISDN-Controller Lumen "
                "geben Sie die Nummer des S0-Anschlusses an (siehe Handbuch).",
                "Die Einstellungen konnten nicht gespeichert werden. Der Registrierungsschl\374ssel\n" + key +
                    "\nkann nicht zum Schreiben ge\366ffnet werden:\n" + reason};
    return {DialogCaption, "&Cancel", "ISDN-Controller &Number:", ControllerHint,
            "The settings could not be saved. The registry key\n" + key + "\ncannot be opened for writing:\n" +
                reason};
}

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

class UserLanguage : public Entry {};

TEST_F(UserLanguage, TheDialogAndItsNoticesSpeakIt)
{
    const std::string language = Environment("KESTIN_EXPECT_LANGUAGE");
    ASSERT_TRUE(language == "English" || language == "German") << "KESTIN_EXPECT_LANGUAGE: " << language;
    // The run is what it says it is: a locale missing on the machine would leave wine in English.
    EXPECT_EQ(GetUserDefaultLangID(), strtoul(Environment("KESTIN_EXPECT_USER_LANGUAGE").c_str(), nullptr, 0));
    EXPECT_EQ(GetACP(), strtoul(Environment("KESTIN_EXPECT_ANSI_CODE_PAGE").c_str(), nullptr, 0));
    const Spoken expected = Expected(language, keyPath);

    capi.SetControllers({2, 2});
    Load();
    Spoken shown;
    Outcome outcome = Call([&](HWND dialog) {
        char caption[128] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        shown.caption = caption;
        shown.cancel = ControlText(dialog, IDCANCEL);
        shown.controllerLabel = ControlText(dialog, IDC_CONTROLLER_LABEL);
        MoveFocus(dialog, IDC_CONTROLLER_LIST);
        shown.listHint = ControlText(dialog, IDC_HINT_TEXT);
        Click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(outcome.dialogShown);
    EXPECT_EQ(outcome.result, "CANCEL");

    // A save that cannot be made: its notice carries the dialog's caption.
    DeleteKeyTree(serviceKey);
    outcome = Call([](HWND dialog) { Click(dialog, IDOK); });
    EXPECT_EQ(outcome.result, "CANCEL");
    const std::vector<std::string> captions = notices.Captions(), texts = notices.Texts();
    notices.Clear();
    ASSERT_EQ(texts.size(), 1u);
    shown.notice = texts[0];

    EXPECT_EQ(shown.caption, expected.caption);
    EXPECT_EQ(captions[0], expected.caption) << "the notice's caption";
    EXPECT_EQ(shown.cancel, expected.cancel);
    EXPECT_EQ(shown.controllerLabel, expected.controllerLabel);
    EXPECT_EQ(shown.listHint, expected.listHint);
    EXPECT_EQ(shown.notice, expected.notice);
}

}  // namespace
