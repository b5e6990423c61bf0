// The tables of texts: each language has every text, its formats take what the code passes (as English
// does), its mnemonics are unique in the dialog, its bytes are letters of its code page; and a call
// speaks the user's language only where the system shows that language's letters.
#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "language/texts.h"

namespace {

struct Table {
    const char* name;
    const Texts* texts;
};
const Table Tables[] = {{"English", &EnglishTexts}, {"German", &GermanTexts}};

struct Field {
    const char* name;
    const char* Texts::*text;
};
#define FIELD(name) {#name, &Texts::name}
const Field Fields[] = {
    FIELD(caption), FIELD(channel1Label), FIELD(channel2Label), FIELD(buildFormat), FIELD(msnGroup),
    FIELD(outgoingHeader), FIELD(incomingHeader), FIELD(controllerLabel), FIELD(okButton), FIELD(cancelButton),
    FIELD(controllerMissingHint), FIELD(controllerHint), FIELD(primaryRateControllerHint), FIELD(countNotKnownHint),
    FIELD(outgoingMsnHintFormat), FIELD(incomingMsnHintFormat), FIELD(controllerSuffixFormat),
    FIELD(noSelectionOutgoingSuffix), FIELD(loadHeadline), FIELD(saveHeadline), FIELD(capiSilent),
    FIELD(countNotKnownFormat), FIELD(bChannelsChangedFormat), FIELD(registryKeyPlace), FIELD(valueOfKeyBefore),
    FIELD(valueOfKeyAfter), FIELD(cannotBeBefore), FIELD(cannotBeAfter), FIELD(unrestoredHeadline),
    FIELD(unknownReasonFormat),
};
#undef FIELD

// Every text of a table, named, the verbs included.
std::vector<std::pair<std::string, const char*>> AllTexts(const Texts& texts)
{
    std::vector<std::pair<std::string, const char*>> all;
    for (const Field& field : Fields)
        all.push_back({field.name, texts.*field.text});
    for (size_t step = 0; step < SettingsStepCount; ++step)
        all.push_back({"couldNotBe[" + std::to_string(step) + "]", texts.couldNotBe[step]});
    return all;
}

// The conversions of a printf format in order ("%d%s" gives {"d", "s"}); "%%" is none.
std::vector<std::string> Conversions(const char* format)
{
    std::vector<std::string> conversions;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        std::string conversion;
        while (*p != '\0' && strchr("diouxXcsp", *p) == NULL)
            conversion += *p++;
        if (*p != '\0')
            conversion += *p;
        conversions.push_back(conversion);
        if (*p == '\0')
            break;
    }
    return conversions;
}

TEST(Texts, EveryLanguageHasEveryText)
{
    for (const Table& table : Tables) {
        for (const auto& text : AllTexts(*table.texts)) {
            ASSERT_NE(text.second, nullptr) << table.name << " " << text.first;
            EXPECT_NE(text.second[0], '\0') << table.name << " " << text.first;
        }
    }
}

// A format that took other arguments than the code passes would read past them.
TEST(Texts, EveryFormatTakesWhatEnglishTakes)
{
    const std::vector<std::pair<const char* Texts::*, std::vector<std::string>>> formats = {
        {&Texts::buildFormat, {"s"}},
        {&Texts::outgoingMsnHintFormat, {"d", "s"}},
        {&Texts::incomingMsnHintFormat, {"d", "s"}},
        {&Texts::controllerSuffixFormat, {"d"}},
        {&Texts::countNotKnownFormat, {"lu"}},
        {&Texts::bChannelsChangedFormat, {"lu", "lu"}},
        {&Texts::unknownReasonFormat, {"ld"}},
    };
    for (const Table& table : Tables) {
        for (const auto& text : AllTexts(*table.texts)) {
            bool isFormat = false;
            for (const auto& format : formats) {
                if (table.texts->*format.first != text.second)
                    continue;
                isFormat = true;
                EXPECT_EQ(Conversions(text.second), format.second) << table.name << " " << text.first;
            }
            // Texts that are not formats go out as they are: a '%' in them would be shown, not filled in.
            if (!isFormat)
                EXPECT_EQ(strchr(text.second, '%'), nullptr) << table.name << " " << text.first;
        }
    }
}

TEST(Texts, MnemonicsAreUniqueInTheDialog)
{
    for (const Table& table : Tables) {
        const Texts& t = *table.texts;
        std::multiset<int> letters;
        for (const char* text : {t.channel1Label, t.channel2Label, t.msnGroup, t.outgoingHeader, t.incomingHeader,
                                 t.controllerLabel, t.okButton, t.cancelButton}) {
            int marks = 0;
            for (const char* p = strchr(text, '&'); p != NULL; p = strchr(p + 1, '&')) {
                ASSERT_NE(p[1], '\0') << table.name << ": " << text;
                ++marks;
                letters.insert(tolower(static_cast<unsigned char>(p[1])));
            }
            EXPECT_LE(marks, 1) << table.name << ": " << text;
        }
        for (int letter : letters)
            EXPECT_EQ(letters.count(letter), 1u) << table.name << ": '" << static_cast<char>(letter) << "' twice";
        // The controls a user reaches by a key: both channels, the list, OK and Cancel.
        EXPECT_EQ(letters.size(), 5u) << table.name;
    }
}

// German is written in code page 1252; a letter typed in another encoding (UTF-8, say) would show as
// two wrong ones. English is ASCII.
TEST(Texts, EveryByteIsALetterOfItsCodePage)
{
    const std::string germanLetters = "\344\366\374\337\304\326\334";  // äöüßÄÖÜ in code page 1252
    for (const Table& table : Tables) {
        for (const auto& text : AllTexts(*table.texts)) {
            for (const char* p = text.second; *p != '\0'; ++p) {
                const unsigned char byte = static_cast<unsigned char>(*p);
                if (byte < 0x80) {
                    EXPECT_TRUE(byte >= 0x20 || byte == '\n') << table.name << " " << text.first;
                    continue;
                }
                EXPECT_EQ(table.texts->codePage, 1252u) << table.name << " " << text.first;
                EXPECT_NE(germanLetters.find(static_cast<char>(byte)), std::string::npos)
                    << table.name << " " << text.first << ": byte " << static_cast<int>(byte);
            }
        }
    }
}

TEST(LanguageChoice, TheUsersLanguageWhereTheSystemShowsItsLetters)
{
    const struct {
        const char* name;
        uint16_t languageId;
        uint32_t ansiCodePage;
        const Texts* chosen;
    } cases[] = {
        {"German (Germany)", 0x0407, 1252, &GermanTexts},
        {"German (Switzerland)", 0x0807, 1252, &GermanTexts},
        {"German (Austria)", 0x0C07, 1252, &GermanTexts},
        {"German (Luxembourg)", 0x1007, 1252, &GermanTexts},
        {"German (Liechtenstein)", 0x1407, 1252, &GermanTexts},
        {"German, no sublanguage", 0x0007, 1252, &GermanTexts},
        {"English (United States)", 0x0409, 1252, &EnglishTexts},
        {"English (United Kingdom)", 0x0809, 1252, &EnglishTexts},
        {"French: no table of its own", 0x040C, 1252, &EnglishTexts},
        {"neutral", 0x0000, 1252, &EnglishTexts},
        {"German on a Cyrillic system", 0x0407, 1251, &EnglishTexts},
        {"German on a Japanese system", 0x0407, 932, &EnglishTexts},
        {"English on a Cyrillic system", 0x0409, 1251, &EnglishTexts},
        {"the primary language is ten bits wide", 0x0107, 1252, &EnglishTexts},
    };
    for (const auto& c : cases)
        EXPECT_EQ(&TextsFor(c.languageId, c.ansiCodePage), c.chosen) << c.name;
}

TEST(LanguageChoice, EachCallChoosesAfresh)
{
    EXPECT_EQ(CallTexts, &EnglishTexts) << "before any call";
    ChooseLanguage(0x0407, 1252);
    EXPECT_EQ(CallTexts, &GermanTexts);
    ChooseLanguage(0x0409, 1252);
    EXPECT_EQ(CallTexts, &EnglishTexts);
}

}  // namespace
