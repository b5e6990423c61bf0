// Runs a program as an administrator at its screen would, for runs with nobody there (scripts/demo.sh
// without a display of yours): every message box it shows, captioned like the MSN dialog or
// "GetLastError", is read and answered with OK. The MSN dialog itself is left alone.
//   kestin_notice_answerer.exe PROGRAM [ARGUMENT...]
// Runs PROGRAM in this folder with this program's output; once it has ended, prints each box it showed
// as "notice: <caption>: <text>" and exits with PROGRAM's exit status (255 when it could not start).
#include <windows.h>

#include <stdio.h>

#include <string>

#include "dialog_controls.h"
#include "test_support.h"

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
        MessageBoxWatcher notices(DialogCaption, process.dwProcessId);
        MessageBoxWatcher loadErrors("GetLastError", process.dwProcessId);
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
        fflush(stdout);
        for (const std::string& text : notices.Texts())
            printf("notice: %s: %s\n", DialogCaption, text.c_str());
        for (const std::string& text : loadErrors.Texts())
            printf("notice: GetLastError: %s\n", text.c_str());
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(exitCode);
}
