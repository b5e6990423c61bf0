// The MSNs value: byte-exact cases for the parser, the filter and the formatter, and the round trip.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "settings/msn_list.h"

namespace {

// The four MSN slots as text, in the order outgoing 1, incoming 1, outgoing 2, incoming 2, so that
// a whole parse or format result can be compared in one EXPECT_EQ.
struct Slots {
    std::string outgoing1, incoming1, outgoing2, incoming2;
};

// Equality over all four slots, which EXPECT_EQ and ASSERT_EQ on Slots need.
bool operator==(const Slots& a, const Slots& b)
{
    return a.outgoing1 == b.outgoing1 && a.incoming1 == b.incoming1 && a.outgoing2 == b.outgoing2 &&
           a.incoming2 == b.incoming2;
}

// Prints every slot in quotes so a failing comparison shows which slot differs, empty ones
// included.
std::ostream& operator<<(std::ostream& out, const Slots& s)
{
    return out << "{'" << s.outgoing1 << "', '" << s.incoming1 << "', '" << s.outgoing2 << "', '" << s.incoming2
               << "'}";
}

// Fills the slots by position 0 to 3 in the order the texts are listed; each text must be shorter
// than MsnSlotSize so that a zero byte is left after it.
AdapterSettingsRecord RecordOf(const Slots& slots)
{
    AdapterSettingsRecord record;
    // The copy below writes no terminator, so the zeroed record supplies the NUL after each text.
    memset(&record, 0, sizeof record);
    const std::string* texts[] = {&slots.outgoing1, &slots.incoming1, &slots.outgoing2, &slots.incoming2};
    for (size_t i = 0; i < MsnSlotCount; ++i)
        memcpy(record.MsnSlots[i], texts[i]->data(), texts[i]->size());
    return record;
}

// Each std::string is read from its slot up to the first NUL, so every slot must be terminated
// within its MsnSlotSize bytes, which Parse checks first.
Slots SlotsOf(const AdapterSettingsRecord& record)
{
    return Slots{record.MsnSlots[OutgoingMsn1], record.MsnSlots[IncomingMsn1], record.MsnSlots[OutgoingMsn2],
                 record.MsnSlots[IncomingMsn2]};
}

// Returns exactly the `length` bytes FormatMsnList reports, embedded NULs included, so cases
// compare the stored value byte for byte.
std::string Format(const Slots& slots)
{
    const AdapterSettingsRecord record = RecordOf(slots);
    unsigned char buffer[MsnListBufferSize];
    const size_t length = FormatMsnList(&record, buffer);
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

// Parses exactly the bytes of `value` from a heap copy of that size, so ASan catches any read past it.
Slots Parse(const std::string& value)
{
    std::vector<unsigned char> bytes(value.begin(), value.end());
    AdapterSettingsRecord record;
    // Zeroed, so any slot the parser does not write reads back as empty.
    memset(&record, 0, sizeof record);
    ParseMsnList(bytes.data(), bytes.size(), &record);
    // Checked before SlotsOf reads the slots as C strings.
    for (size_t i = 0; i < MsnSlotCount; ++i)
        EXPECT_NE(memchr(record.MsnSlots[i], '\0', MsnSlotSize), nullptr) << "slot " << i << " unterminated";
    return SlotsOf(record);
}

// Literals with embedded NULs need their length given; building from the pointer alone would stop
// at the first NUL.
std::string Bytes(const char* text, size_t length) { return std::string(text, length); }

// 99 is the most one slot keeps; Digits120 is 99 ones then 21 twos, so a kept prefix of it shows
// as ones only.
const std::string Digits99(99, '7');
const std::string Digits120 = std::string(99, '1') + std::string(21, '2');

struct FormatCase {
    const char* name;
    Slots slots;
    std::string expected;
};

TEST(FormatMsnList, WritesTheStoredBytes)
{
    // A channel whose two MSNs are equal is written once ("123"), different ones as
    // "outgoing;incoming", and an empty channel 2 is left out: {"123","","",""} gives "123;", its
    // NUL and the list's final NUL, 6 bytes. An empty channel 1 before a used channel 2 is written
    // as ";".
    const FormatCase cases[] = {
        {"same MSN both ways on each channel", {"123", "123", "456", "456"}, Bytes("123\0" "456\0\0", 9)},
        {"incoming 1 empty", {"123", "", "", ""}, Bytes("123;\0\0", 6)},
        {"only incoming 1", {"", "789", "", ""}, Bytes(";789\0\0", 6)},
        {"only outgoing 2", {"", "", "5", ""}, Bytes(";\0" "5;\0\0", 6)},
        {"only incoming 2", {"", "", "", "9"}, Bytes(";\0;9\0\0", 6)},
        {"all empty", {"", "", "", ""}, Bytes("\0", 1)},
        {"four different", {"1", "2", "3", "4"}, Bytes("1;2\0" "3;4\0\0", 9)},
        {"channel 1 same, channel 2 empty", {"1", "1", "", ""}, Bytes("1\0\0", 3)},
        {"channel 2 incoming empty", {"1", "1", "2", ""}, Bytes("1\0" "2;\0\0", 6)},
        {"letters and plus", {"+49M", "m", "", ""}, Bytes("+49M;m\0\0", 8)},
        {"longest value", {Digits99, "1" + Digits99.substr(1), Digits99, "2" + Digits99.substr(1)},
         Digits99 + ";1" + Digits99.substr(1) + std::string(1, '\0') + Digits99 + ";2" + Digits99.substr(1) +
             std::string(2, '\0')},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Format(c.slots), c.expected) << c.name;
    }
    // The longest value is two strings of 99 + 1 + 99 characters plus three NULs: 2 * 199 + 3 =
    // 401.
    EXPECT_EQ(Format(cases[10].slots).size(), 401u);
}

struct ParseCase {
    const char* name;
    std::string value;
    Slots expected;
};

TEST(ParseMsnList, FillsTheFourSlots)
{
    // A string with no ';' fills both slots of its channel, but only once its NUL is seen: "123"
    // without NUL gives outgoing 1 alone. Characters after a second ';' in string 1 are skipped up
    // to its NUL, a second ';' in string 2 ends parsing, and more than two strings are ignored.
    const ParseCase cases[] = {
        {"two channels", Bytes("123\0" "456\0\0", 9), {"123", "123", "456", "456"}},
        {"second semicolon in string 1", Bytes("111;222;333\0", 12), {"111", "222", "", ""}},
        {"rest of string 1 skipped up to its NUL", Bytes("1;2;x;9\0" "5\0\0", 11), {"1", "2", "5", "5"}},
        {"second semicolon in string 2 ends parsing", Bytes("1;2\0" "3;4;5\0" "6\0\0", 13), {"1", "2", "3", "4"}},
        {"non-MSN characters skipped", Bytes("12a-3 4\0", 8), {"1234", "1234", "", ""}},
        {"plus and both letters M", Bytes("+49M;m\0", 7), {"+49M", "m", "", ""}},
        {"120 digits keep their first 99", Digits120 + std::string(1, '\0'), {std::string(99, '1'), std::string(99, '1'), "", ""}},
        {"only a NUL", Bytes("\0", 1), {"", "", "", ""}},
        {"no bytes", "", {"", "", "", ""}},
        {"third string ignored", Bytes("1\0" "2\0" "3\0\0", 7), {"1", "1", "2", "2"}},
        {"no NUL after an outgoing part", "123", {"123", "", "", ""}},
        {"no NUL after an incoming part", "1;2", {"1", "2", "", ""}},
        {"no NUL inside string 2", Bytes("1\0" "23", 4), {"1", "1", "23", ""}},
        {"empty channels written as semicolons", Bytes(";\0;\0\0", 5), {"", "", "", ""}},
        {"only outgoing 2", Bytes(";\0" "5;\0\0", 6), {"", "", "5", ""}},
        {"only semicolons", ";;;;;;;;", {"", "", "", ""}},
        {"empty first string ends the list early", Bytes("\0" "5\0\0", 4), {"", "", "5", "5"}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(Parse(c.value), c.expected) << c.name;
    }
}

// The array holds "12" and two NULs, but only one byte is given: the parser keeps "1" and, having
// seen no NUL, leaves incoming 1 empty.
TEST(ParseMsnList, ReadsNoByteBeyondTheGivenLength)
{
    const unsigned char bytes[] = {'1', '2', '\0', '\0'};
    AdapterSettingsRecord record;
    memset(&record, 0, sizeof record);
    ParseMsnList(bytes, 1, &record);
    EXPECT_EQ(SlotsOf(record), (Slots{"1", "", "", ""}));
}

// Filters in place: digits, '+', 'M' and 'm' stay in their order, everything else goes, bytes of
// 0x80 and above included.
TEST(FilterMsn, KeepsOnlyMsnCharactersInOrder)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"12 34", "1234"}, {"abc", ""}, {"", ""}, {"+49 (30) 123-4M", "+49301234M"}, {"mM+09", "mM+09"},
        {"\x80\xff" "1", "1"},
    };
    for (const auto& c : cases) {
        char slot[MsnSlotSize] = {0};
        strcpy(slot, c.in);
        // Fills from the byte after the NUL up to index MsnSlotSize - 2; the last byte stays zero.
        memset(slot + strlen(c.in) + 1, 'x', MsnSlotSize - strlen(c.in) - 2);  // must stay untouched
        FilterMsn(slot);
        EXPECT_STREQ(slot, c.out) << c.in;
        // The filter must not write beyond the NUL of its input.
        EXPECT_EQ(slot[MsnSlotSize - 2], 'x') << c.in;
    }
}

TEST(MsnList, FormatThenParseGivesTheSameSlots)
{
    static const char msnCharacters[] = "+0123456789Mm";
    std::mt19937 random(20261212);
    // sizeof counts the array's own NUL, so indexes 0 to sizeof - 2 reach the 13 characters only.
    std::uniform_int_distribution<int> pick(0, sizeof msnCharacters - 2);
    std::uniform_int_distribution<int> lengthKind(0, 9);
    std::uniform_int_distribution<int> anyLength(0, 99);
    auto randomMsn = [&]() {
        // Empty, short and full-length slots are the interesting ones; mix them in.
        const int kind = lengthKind(random);
        // kind 0 to 2 gives an empty slot, 3 and 4 a full 99, 5 and 6 a length of 1 to 5 (the draw
        // modulo 5, plus 1), and 7 to 9 any length from 0 to 99.
        const int length = kind < 3 ? 0 : kind < 5 ? 99 : kind < 7 ? 1 + anyLength(random) % 5 : anyLength(random);
        std::string msn;
        for (int i = 0; i < length; ++i)
            msn += msnCharacters[pick(random)];
        return msn;
    };
    for (int round = 0; round < 20000; ++round) {
        Slots slots{randomMsn(), randomMsn(), randomMsn(), randomMsn()};
        // Equal outgoing and incoming MSNs take another path through the formatter.
        if (round % 4 == 1)
            slots.incoming1 = slots.outgoing1;
        if (round % 4 == 2)
            slots.incoming2 = slots.outgoing2;
        const std::string value = Format(slots);
        ASSERT_LE(value.size(), 401u);
        // The fixed seed makes the round printed here enough to replay a failure.
        ASSERT_EQ(Parse(value), slots) << "round " << round;
    }
}

}  // namespace
