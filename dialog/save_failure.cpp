// The notice of a save that could not be made.
#include "dialog/save_failure.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dialog/msn_dialog.h"

namespace {

const char NoticeBeforeKey[] = "The settings could not be saved. The registry key\nHKEY_LOCAL_MACHINE\\";
const char NoticeAfterKey[] = "\ncannot be opened for writing:\n";
const char UnknownReasonFormat[] = "error %ld";

// The system's text for a registry error, without the line end it comes with, in a buffer of `size`.
void ReasonText(LONG error, char* reason, size_t size)
{
    char* text = NULL;
    // The system texts of some errors carry inserts; without IGNORE_INSERTS those give no text at all.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                   static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text),
                   0, NULL);
    if (text != NULL) {
        size_t length = strlen(text);
        while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
            --length;
        if (length >= size)
            length = size - 1;
        memcpy(reason, text, length);
        reason[length] = '\0';
        LocalFree(text);
    }
    if (text == NULL || reason[0] == '\0') {
        _snprintf(reason, size - 1, UnknownReasonFormat, static_cast<long>(error));
        reason[size - 1] = '\0';
    }
}

}  // namespace

void ShowSaveFailure(const char* keyPath, LONG error)
{
    char reason[512];
    ReasonText(error, reason, sizeof reason);

    // The key path has no length limit of its own, so the notice is put together on the heap.
    const size_t keyLength = strlen(keyPath);
    const size_t reasonLength = strlen(reason);
    const size_t length = (sizeof NoticeBeforeKey - 1) + keyLength + (sizeof NoticeAfterKey - 1) + reasonLength;
    char* notice = static_cast<char*>(malloc(length + 1));
    if (notice == NULL) {
        MessageBoxA(NULL, reason, MsnDialogCaption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
        return;
    }
    char* end = notice;
    memcpy(end, NoticeBeforeKey, sizeof NoticeBeforeKey - 1);
    end += sizeof NoticeBeforeKey - 1;
    memcpy(end, keyPath, keyLength);
    end += keyLength;
    memcpy(end, NoticeAfterKey, sizeof NoticeAfterKey - 1);
    end += sizeof NoticeAfterKey - 1;
    memcpy(end, reason, reasonLength + 1);
    // Topmost like the dialog it follows, so that it is not left behind other windows.
    MessageBoxA(NULL, notice, MsnDialogCaption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    free(notice);
}
