// The languages the texts are written in, and the choice of one for a call.
#include "language/texts.h"

namespace {

// A table for each language of its own, by primary language (the low ten bits of a LANGID).
struct Language {
    uint16_t primaryLanguage;
    const Texts* texts;
};
const Language Languages[] = {
    {0x07, &GermanTexts},  // German: Germany, Austria, Switzerland, Luxembourg, Liechtenstein
};

}  // namespace

const Texts* CallTexts = &EnglishTexts;

const Texts& TextsFor(uint16_t languageId, uint32_t ansiCodePage)
{
    for (const Language& language : Languages) {
        if (language.primaryLanguage == (languageId & 0x3FF) && language.texts->codePage == ansiCodePage)
            return *language.texts;
    }
    return EnglishTexts;
}

void ChooseLanguage(uint16_t languageId, uint32_t ansiCodePage)
{
    CallTexts = &TextsFor(languageId, ansiCodePage);
}
