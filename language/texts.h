// Every text the administrator sees, in one table per language, and the choice of the table a call
// speaks. The texts are the system's ANSI bytes: each table says the code page it is written in.
#ifndef KESTINWANPE_LANGUAGE_TEXTS_H
#define KESTINWANPE_LANGUAGE_TEXTS_H

#include <stddef.h>
#include <stdint.h>

// The steps of reading and saving the settings (SettingsStep): a notice says which one failed.
const size_t SettingsStepCount = 7;

struct Texts {
    // The code page of the texts' bytes (0: ASCII only): a table is chosen only where the system's ANSI
    // code page is that one, since elsewhere the same bytes are other letters.
    uint32_t codePage;

    // The dialog. A '&' marks the mnemonic: unique within the dialog.
    const char* caption;  // also the caption of every notice
    const char* channel1Label;
    const char* channel2Label;
    const char* buildFormat;  // %s: the build label
    const char* msnGroup;
    const char* outgoingHeader;
    const char* incomingHeader;
    const char* controllerLabel;
    const char* okButton;
    const char* cancelButton;

    // The hints, for the field that has the focus.
    const char* controllerMissingHint;
    const char* controllerHint;
    const char* primaryRateControllerHint;
    const char* countNotKnownHint;
    const char* outgoingMsnHintFormat;  // %d: the B channel, %s: the controller suffix
    const char* incomingMsnHintFormat;  // %d: the B channel, %s: the controller suffix
    const char* controllerSuffixFormat;  // %d: the controller
    const char* noSelectionOutgoingSuffix;

    // The notices.
    const char* loadHeadline;
    const char* saveHeadline;
    const char* capiSilent;
    const char* countNotKnownFormat;  // %lu: the controller
    const char* bChannelsChangedFormat;  // %lu: the B channels, %lu: the controller
    const char* registryKeyPlace;  // followed by the key
    const char* valueOfKeyBefore;  // the value's name between these two, then the key
    const char* valueOfKeyAfter;
    const char* cannotBeBefore;  // a verb of couldNotBe between these two, then the reason
    const char* cannotBeAfter;
    const char* couldNotBe[SettingsStepCount];  // in SettingsStep's order: the first for a step not named
    const char* unrestoredHeadline;
    const char* unknownReasonFormat;  // %ld: the error code
};

extern const Texts EnglishTexts;
extern const Texts GermanTexts;

// The table for a user whose default language is `languageId` (a LANGID: primary language in the low
// ten bits, any sublanguage) on a system whose ANSI code page is `ansiCodePage`; English when there is
// no table of that language, or when its bytes would show as other letters in that code page.
const Texts& TextsFor(uint16_t languageId, uint32_t ansiCodePage);

// The texts the running call shows: English until a call chooses.
extern const Texts* CallTexts;

// Chosen once at the start of a call.
void ChooseLanguage(uint16_t languageId, uint32_t ansiCodePage);

#endif
