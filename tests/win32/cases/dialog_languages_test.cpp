// Every text of the dialog and of the notices, in each language, as the dialog manager and the message
// boxes show them. The German texts are code page 1252 (octal escapes), as the system shows them.
#include "dialog/failure_notice.h"
#include "dialog_fixture.h"
#include "settings/parameters_key.h"

namespace {

// Checks, for each language in the table, the exact text of every dialog window and of every
// notice box against an expected list. The first test switches language with Speak, runs the
// fixture's VisitEveryText and reads each visited window's text into a list of (what, text) pairs.
// The second raises each notice function in turn while a MessageBoxWatcher collects the boxes,
// recording a caption pair and then a text pair. Both compare pair by pair with the table, so its
// entries must stay in the order the dialog is visited or the notices are raised.
typedef std::vector<std::pair<std::string, std::string>> Shown;  // what, text

// One language's id and the texts it must produce; the name only labels failure messages.
struct Language {
    const char* name;
    uint16_t languageId;
    // In the order VisitEveryText hands windows out, labels included, so a window visited out of
    // order fails on its label before its text is compared.
    Shown dialog;
    Shown notices;  // the caption of each, then its text
};

// The notice functions take the key path without its root; the texts they show carry the full name
// that Key builds by prefixing the root.
const std::string KeyPath = "SYSTEM\\CurrentControlSet\\Services\\KestinWan1\\Parameters";
const std::string Key = "HKEY_LOCAL_MACHINE\\" + KeyPath;
// Appears in the "save, not put back" text as the key named for the InTapiDeviceKey place.
const std::string TapiDevice = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Tapi Devices\\KestinWan";
// 0x20001234 is 536875572 in decimal (0x20000000 = 536870912, plus 0x1234 = 4660), which is the
// number the expected texts give after "error" and "Fehler".
const LONG UnknownError = 0x20001234;  // no system text: the notice gives the number

// The table is built once, on the first call, and the same reference is returned every time after
// that; SystemText and the Key concatenations run only then.
const std::vector<Language>& Languages()
{
    // Every notice caption and the dialog caption must equal this same string, so each notice in
    // the list below is preceded by a caption pair holding it.
    static const std::string english = DialogCaption;
    static const std::string german = GermanDialogCaption;
    // The "save, every step" entries are not one notice: they are the NothingFailed notice in
    // full, then, joined by '|', the one line that each other step's notice puts after the key
    // name, in the order of the step loop below.
    static const std::vector<Language> languages = {
        {"English",
         0x0409,
         {{"caption", english},
          {"channel 1", "B channel &1"},
          {"channel 2", "B channel &2"},
          {"build", "Build: 02.03.00"},
          {"group", "Multiple Subscriber Number (MSN)"},
          {"outgoing column", "Outgoing MSN"},
          {"incoming column", "Incoming MSN"},
          {"controller label", "ISDN-Controller &Number:"},
          {"OK", "&OK"},
          {"Cancel", "&Cancel"},
          {"outgoing 1, controller 65535",
           "Enter the MSN for outgoing calls on B channel 1 of Controller 65535.\nIf no MSN is specified, the first "
           "MSN from the assigned block will be used."},
          {"incoming 1, controller 65535",
           "Enter the MSN for incoming calls on B channel 1 of Controller 65535.\nIf no MSN is specified, incoming "
           "data calls will be signaled to all MSNs."},
          {"outgoing 2, controller 65535",
           "Enter the MSN for outgoing calls on B channel 2 of Controller 65535.\nIf no MSN is specified, the first "
           "MSN from the assigned block will be used."},
          {"incoming 2, controller 65535",
           "Enter the MSN for incoming calls on B channel 2 of Controller 65535.\nIf no MSN is specified, incoming "
           "data calls will be signaled to all MSNs."},
          {"controller list",
           "Specify the number of the ISDN-Controller to be used. If you work with the Kestin ISDN-Controller "
           "Lumen, enter the number of the S0 port (see manual)."},
          {"no controller", "The specified ISDN-Controller does not exist.\nPlease select an ISDN-Controller from "
                            "the list."},
          {"outgoing 2, none chosen",
           "Enter the MSN for outgoing calls on B channel 2 Hallo.\nIf no MSN is specified, the first MSN from the "
           "assigned block will be used."},
          {"incoming 1, none chosen",
           "Enter the MSN for incoming calls on B channel 1.\nIf no MSN is specified, incoming data calls will be "
           "signaled to all MSNs."},
          {"outgoing 1, one controller",
           "Enter the MSN for outgoing calls on B channel 1.\nIf no MSN is specified, the first MSN from the "
           "assigned block will be used."},
          {"primary rate",
           "The ISDN-Controller selected is an ISDN-Controller for the S2M port.\nMSN configurations are not "
           "possible for the S2M controller or the Kestin ISDN-Controller Sable / Sable-R."},
          {"count not known",
           "The number of B channels of the ISDN-Controller selected is not known: the CAPI 2.0 library does not "
           "answer.\nPlease select another ISDN-Controller, or cancel."}},
         {{"caption", english},
          {"read, value", "The stored settings could not be read, so nothing was changed. The value \"MSNs\" of the "
                          "registry key\n" + Key + "\ncannot be read:\nerror 536875572"},
          {"caption", english},
          {"open, key", "The stored settings could not be read, so nothing was changed. The registry key\n" + Key +
                        "\ncannot be opened for reading:\n" + SystemText(ERROR_ACCESS_DENIED)},
          {"caption", english},
          {"save, every step",
           "The settings could not be saved. The registry key\n" + Key + "\ncannot be used:\nerror 536875572|"
           "cannot be opened for reading:|cannot be opened for writing:|cannot be read:|cannot be written:|"
           "cannot be deleted:|cannot be opened or created:"},
          {"caption", english},
          {"save, not put back",
           "The settings could not be saved. The value \"WanEndPoints\" of the registry key\n" + Key +
           "\ncannot be written:\nerror 536875572\n\nNot put back as it was, so the adapter is left partly "
           "configured:\nThe value \"Address\" of the registry key\n" + TapiDevice +
           "\nThe registry key\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Tapi Devices"},
          {"caption", english},
          {"CAPI silent", "The CAPI 2.0 library does not answer, so the ISDN-Controllers cannot be configured now. "
                          "Nothing was changed."},
          {"caption", english},
          {"count not known",
           "The CAPI 2.0 library did not answer, so the number of B channels of ISDN-Controller 7 is not known. "
           "Nothing was saved: select another ISDN-Controller, press OK again later, or cancel."},
          {"caption", english},
          {"B channels changed",
           "The CAPI 2.0 library now reports 30 B channels for ISDN-Controller 65535, so the settings shown have "
           "changed. Nothing was saved: check them, then press OK again, or cancel."}}},
        {"German",
         0x0407,
         {{"caption", german},
          {"channel 1", "B-Kanal &1"},
          {"channel 2", "B-Kanal &2"},
          {"build", "Build: 02.03.00"},
          {"group", "Mehrfachrufnummer (MSN)"},
          {"outgoing column", "Abgehende MSN"},
          {"incoming column", "Ankommende MSN"},
          {"controller label", "ISDN-Controller-&Nummer:"},
          {"OK", "&OK"},
          {"Cancel", "&Abbrechen"},
          {"outgoing 1, controller 65535",
           "Geben Sie die MSN f\374r abgehende Rufe auf B-Kanal 1 von Controller 65535 ein.\nIst keine MSN "
           "angegeben, wird die erste MSN des zugeteilten Rufnummernblocks verwendet."},
          {"incoming 1, controller 65535",
           "Geben Sie die MSN f\374r ankommende Rufe auf B-Kanal 1 von Controller 65535 ein.\nIst keine MSN "
           "angegeben, werden ankommende Datenrufe an alle MSNs gemeldet."},
          {"outgoing 2, controller 65535",
           "Geben Sie die MSN f\374r abgehende Rufe auf B-Kanal 2 von Controller 65535 ein.\nIst keine MSN "
           "angegeben, wird die erste MSN des zugeteilten Rufnummernblocks verwendet."},
          {"incoming 2, controller 65535",
           "Geben Sie die MSN f\374r ankommende Rufe auf B-Kanal 2 von Controller 65535 ein.\nIst keine MSN "
           "angegeben, werden ankommende Datenrufe an alle MSNs gemeldet."},
          {"controller list",
           "Geben Sie die Nummer des zu verwendenden ISDN-Controllers an. Beim Kestin ISDN-Controller Lumen geben "
           "Sie die Nummer des S0-Anschlusses an (siehe Handbuch)."},
          {"no controller", "Der angegebene ISDN-Controller ist nicht vorhanden.\nBitte w\344hlen Sie einen "
                            "ISDN-Controller aus der Liste."},
          {"outgoing 2, none chosen",
           "Geben Sie die MSN f\374r abgehende Rufe auf B-Kanal 2 Hallo ein.\nIst keine MSN angegeben, wird die erste "
           "MSN des zugeteilten Rufnummernblocks verwendet."},
          {"incoming 1, none chosen",
           "Geben Sie die MSN f\374r ankommende Rufe auf B-Kanal 1 ein.\nIst keine MSN angegeben, werden ankommende "
           "Datenrufe an alle MSNs gemeldet."},
          {"outgoing 1, one controller",
           "Geben Sie die MSN f\374r abgehende Rufe auf B-Kanal 1 ein.\nIst keine MSN angegeben, wird die erste MSN "
           "des zugeteilten Rufnummernblocks verwendet."},
          {"primary rate",
           "Der gew\344hlte ISDN-Controller ist einer f\374r den S2M-Anschluss.\nMSN-Einstellungen sind f\374r "
           "S2M-Controller und den Kestin ISDN-Controller Sable / Sable-R nicht m\366glich."},
          {"count not known",
           "Die Zahl der B-Kan\344le dieses ISDN-Controllers ist nicht bekannt: Die CAPI 2.0-Bibliothek antwortet "
           "nicht.\nBitte w\344hlen Sie einen anderen ISDN-Controller, oder brechen Sie ab."}},
         {{"caption", german},
          {"read, value", "Die gespeicherten Einstellungen konnten nicht gelesen werden, daher wurde nichts "
                          "ge\344ndert. Der Wert \"MSNs\" des Registrierungsschl\374ssels\n" + Key +
                          "\nkann nicht gelesen werden:\nFehler 536875572"},
          {"caption", german},
          {"open, key", "Die gespeicherten Einstellungen konnten nicht gelesen werden, daher wurde nichts "
                        "ge\344ndert. Der Registrierungsschl\374ssel\n" + Key + "\nkann nicht zum Lesen ge\366ffnet "
                        "werden:\n" + SystemText(ERROR_ACCESS_DENIED)},
          {"caption", german},
          {"save, every step",
           "Die Einstellungen konnten nicht gespeichert werden. Der Registrierungsschl\374ssel\n" + Key +
           "\nkann nicht verwendet werden:\nFehler 536875572|kann nicht zum Lesen ge\366ffnet werden:|kann nicht zum "
           "Schreiben ge\366ffnet werden:|kann nicht gelesen werden:|kann nicht geschrieben werden:|kann nicht "
           "gel\366scht werden:|kann nicht ge\366ffnet oder erstellt werden:"},
          {"caption", german},
          {"save, not put back",
           "Die Einstellungen konnten nicht gespeichert werden. Der Wert \"WanEndPoints\" des "
           "Registrierungsschl\374ssels\n" + Key + "\nkann nicht geschrieben werden:\nFehler 536875572\n\nNicht auf "
           "den vorigen Stand zur\374ckgesetzt, daher ist der Adapter nur teilweise eingerichtet:\nDer Wert "
           "\"Address\" des Registrierungsschl\374ssels\n" + TapiDevice + "\nDer Registrierungsschl\374ssel\n"
           "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Tapi Devices"},
          {"caption", german},
          {"CAPI silent", "Die CAPI 2.0-Bibliothek antwortet nicht, daher k\366nnen die ISDN-Controller jetzt nicht "
                          "eingerichtet werden. Es wurde nichts ge\344ndert."},
          {"caption", german},
          {"count not known",
           "Die CAPI 2.0-Bibliothek hat nicht geantwortet, daher ist die Anzahl der B-Kan\344le von ISDN-Controller 7 "
           "nicht bekannt. Es wurde nichts gespeichert: W\344hlen Sie einen anderen ISDN-Controller, dr\374cken Sie "
           "sp\344ter erneut OK, oder brechen Sie ab."},
          {"caption", german},
          {"B channels changed",
           "Die CAPI 2.0-Bibliothek meldet jetzt 30 B-Kan\344le f\374r ISDN-Controller 65535, daher haben sich die "
           "angezeigten Einstellungen ge\344ndert. Es wurde nichts gespeichert: Pr\374fen Sie sie, und dr\374cken Sie "
           "dann erneut OK, oder brechen Sie ab."}}},
    };
    return languages;
}

// Adds to the dialog fixture only the reading of shown texts; controllers, slots and language come
// from DialogFixture.
class DialogLanguages : public DialogFixture {
protected:
    // Takes each window's text at the moment VisitEveryText hands it over, so a hint is read while
    // the state that produced it is still shown.
    Shown ReadDialog()
    {
        Shown shown;
        VisitEveryText([&](HWND window, const char* what) {
            // Starts empty so that a window with no text, or a failed read, records "" rather than
            // leftover bytes; a text of more than 511 characters would be cut and then fail the
            // comparison.
            char text[512] = "";
            GetWindowTextA(window, text, sizeof text);
            shown.push_back({what, text});
        });
        return shown;
    }
};

// Runs every language in one test, since each ReadDialog cycles through several controller set-ups
// of its own.
TEST_F(DialogLanguages, TheDialogShowsEveryTextInTheChosenLanguage)
{
    for (const Language& language : Languages()) {
        // Set before every reading; TearDown resets to English only once the whole test ends.
        Speak(language.languageId);
        const Shown shown = ReadDialog();
        // Checked as a fatal assertion so the indexing below stays within both lists; a size
        // mismatch ends the test and leaves the later languages unchecked.
        ASSERT_EQ(shown.size(), language.dialog.size()) << language.name;
        for (size_t i = 0; i < shown.size(); ++i) {
            // Comparing the labels first shows exactly where the visiting order and the table part
            // ways.
            EXPECT_EQ(shown[i].first, language.dialog[i].first) << language.name;
            EXPECT_EQ(shown[i].second, language.dialog[i].second) << language.name << ": " << shown[i].first;
        }
    }
}

// Shows each notice directly, without the dialog, and collects what the message boxes display.
TEST_F(DialogLanguages, EveryNoticeIsInTheChosenLanguage)
{
    for (const Language& language : Languages()) {
        Speak(language.languageId);
        // A new watcher for each language, so no box from the previous language is counted.
        MessageBoxWatcher watcher(DialogCaptions);
        Shown shown;
        // Demands exactly one box since the last Clear. A failed ASSERT returns only from this
        // lambda, so the test goes on, and the missing pairs then fail the size check at the end.
        auto take = [&](const char* what) {
            const std::vector<std::string> captions = watcher.Captions(), texts = watcher.Texts();
            ASSERT_EQ(texts.size(), 1u) << language.name << ": " << what;
            shown.push_back({"caption", captions[0]});
            shown.push_back({what, texts[0]});
            watcher.Clear();
        };
        // The value's name and the unknown code both show in the text: "MSNs" and "error
        // 536875572".
        ShowLoadFailure(KeyPath.c_str(), SettingsFailure{ReadingValue, {InParametersKey, "MSNs"}, UnknownError});
        take("read, value");
        // A code with a system text: the expected notice ends in SystemText(ERROR_ACCESS_DENIED)
        // rather than a number.
        ShowLoadFailure(KeyPath.c_str(), SettingsFailure{OpeningForReading, {InParametersKey, NULL},
                                                         ERROR_ACCESS_DENIED});
        take("open, key");
        // The first notice whole, then of each other step the line that says what could not be done.
        std::string everyStep;
        // NothingFailed comes first because its notice supplies the whole text; each later step
        // adds only its own line to it.
        for (SettingsStep step : {NothingFailed, OpeningForReading, OpeningForWriting, ReadingValue, WritingValue,
                                  DeletingValue, CreatingKey}) {
            // Zero-initialised, so unrestoredCount is 0 and the notice has no "not put back" part.
            SaveReport report = {};
            report.failure = SettingsFailure{step, {InParametersKey, NULL}, UnknownError};
            ShowSaveFailure(KeyPath.c_str(), report);
            const std::vector<std::string> texts = watcher.Texts();
            ASSERT_EQ(texts.size(), 1u) << language.name << ": step " << step;
            const std::string& text = texts[0];
            // Only this first notice adds a caption pair, which is why the expected list has one
            // caption before "save, every step".
            if (step == NothingFailed) {
                shown.push_back({"caption", watcher.Captions()[0]});
                everyStep = text;
            } else {
                // The index just past the key name and its newline. For a text
                // "...key\n<Key>\ncannot be written:\nerror 536875572", the substring up to the
                // next '\n' is "cannot be written:", appended as "|cannot be written:".
                const size_t start = text.find(Key + "\n") + Key.size() + 1;
                everyStep += "|" + text.substr(start, text.find('\n', start) - start);
            }
            watcher.Clear();
        }
        shown.push_back({"save, every step", everyStep});
        // A failure that leaves two places unrestored; the expected text lists them in array
        // order: the "Address" value under TapiDevice, then the Tapi Devices key itself.
        SaveReport report = {};
        report.failure = SettingsFailure{WritingValue, {InParametersKey, "WanEndPoints"}, UnknownError};
        report.unrestored[0] = SettingsPlace{InTapiDeviceKey, "Address"};
        report.unrestored[1] = SettingsPlace{InTapiDeviceList, NULL};
        // Only the first unrestoredCount entries of the array are shown.
        report.unrestoredCount = 2;
        ShowSaveFailure(KeyPath.c_str(), report);
        take("save, not put back");
        ShowCapiSilent();
        take("CAPI silent");
        // The controller number 7 must appear in the text.
        ShowCountNotKnown(NULL, 7);
        take("count not known");
        // Both numbers must appear in the text: controller 65535 and 30 B channels.
        ShowBChannelsChanged(NULL, 65535, 30);
        take("B channels changed");

        // Same pairwise check as the dialog test, over captions and texts alike.
        ASSERT_EQ(shown.size(), language.notices.size()) << language.name;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].first, language.notices[i].first) << language.name;
            EXPECT_EQ(shown[i].second, language.notices[i].second) << language.name << ": " << shown[i].first;
        }
    }
}

}  // namespace
