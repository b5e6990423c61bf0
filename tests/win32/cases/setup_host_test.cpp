// The setup host: its exit status and output follow the call.
#include "entry_fixture.h"

namespace {

TEST(SetupHost, ExitStatusAndOutputFollowTheCall)
{
    // The service key carries the process tag, and the per-case resets below delete exactly this
    // tree.
    const std::string keyPath = ServicesKey + "Kh" + ProcessTag() + "\\Parameters";
    // Quoted, so that the host's command line passes the whole key path as one argument.
    const std::string quoted = "\"" + keyPath + "\"";
    // Exit status follows the result text: 0 for "", 1 for "CANCEL", and 2 when PropertiesDialog
    // returned FALSE or the DLL could not be loaded. A null drive leaves any dialog to
    // RunSetupHost's limit; the "30" case never shows one.
    const struct {
        const char* name;
        std::string arguments;
        const char* channels;
        std::function<void(HWND)> drive;
        DWORD exitCode;
        std::string output;
    } cases[] = {
        {"lone primary-rate controller", quoted, "30", nullptr, 0,
         "PropertiesDialog(1, \"" + keyPath + "\") returned TRUE\nresult text: \"\"\n"},
        {"dialog cancelled", quoted, "2", [](HWND dialog) { Click(dialog, IDCANCEL); }, 1,
         "PropertiesDialog(1, \"" + keyPath + "\") returned TRUE\nresult text: \"CANCEL\"\n"},
        {"dialog confirmed", quoted, "2", [](HWND dialog) { Click(dialog, IDOK); }, 0,
         "PropertiesDialog(1, \"" + keyPath + "\") returned TRUE\nresult text: \"\"\n"},
        {"no arguments", "--argc 0 " + quoted, "2", nullptr, 2,
         "PropertiesDialog(0, \"" + keyPath + "\") returned FALSE\n"},
        {"two arguments", "--argc 2 " + quoted, "2", nullptr, 2,
         "PropertiesDialog(2, \"" + keyPath + "\") returned FALSE\n"},
        {"no such DLL", "--dll nothere.dll " + quoted, "2", nullptr, 2, "cannot load nothere.dll (error 126)\n"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty Parameters key, so that a value one case saves, such as
        // WanEndPoints, is not read by the next.
        DeleteKeyTree(ServicesKey + "Kh" + ProcessTag());
        CreateKeyPath(keyPath);
        const HostRun run = RunSetupHost(c.arguments, c.channels, c.drive);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
    }
    DeleteKeyTree(ServicesKey + "Kh" + ProcessTag());
}

}  // namespace
