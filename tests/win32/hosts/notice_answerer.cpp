// Runs a program as an administrator at its screen would, for runs with nobody there (scripts/demo.sh
// without a display of yours): every message box it shows, captioned like the MSN dialog or
// "GetLastError", is read and answered with OK. The MSN dialog itself is left alone.
//   kestin_notice_answerer.exe PROGRAM [ARGUMENT...]
// Runs PROGRAM in this folder with this program's output; once it has ended, prints each box it showed
// as "notice: <caption>: <text>" in UTF-8, for the terminal that started wine, and exits with PROGRAM's
// exit status (255 when it could not start).
#include <windows.h>

#include <stdio.h>

#include <string>

#include "dialog_controls.h"
#include "test_support.h"

namespace {

// A text of the system's ANSI code page, in UTF-8.
std::string Utf8(const std::string& ansi)
{
    std::wstring wide(ansi.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    std::string utf8(4 * ansi.size() + 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), length, &utf8[0], static_cast<int>(utf8.size()), NULL, NULL);
    return utf8.c_str();
}

void PrintNotices(MessageBoxWatcher& watcher)
{
    const std::vector<std::string> captions = watcher.Captions();
    const std::vector<std::string> texts = watcher.Texts();
    for (size_t i = 0; i < texts.size(); ++i)
        printf("notice: %s: %s\n", Utf8(captions[i]).c_str(), Utf8(texts[i]).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: kestin_notice_answerer PROGRAM [ARGUMENT...]\n");
        return 255;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += std::string(i > 1 ? " " : "") + "\"" + argv[i] + "\"";

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &commandLine[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        printf("cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 255;
    }
    DWORD exitCode = 255;
    {
        MessageBoxWatcher notices(DialogCaptions, process.dwProcessId);
        MessageBoxWatcher loadErrors({"GetLastError"}, process.dwProcessId);
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
        fflush(stdout);
        PrintNotices(notices);
        PrintNotices(loadErrors);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(exitCode);
}
