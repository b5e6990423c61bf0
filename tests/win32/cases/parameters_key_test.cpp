// Loading and saving the parameters key on the real registry, with the CAPI test double answering.
#include <gtest/gtest.h>

#include <string.h>

#include "capi/capi_library.h"
#include "import_hook.h"
#include "settings/adapter_settings.h"
#include "settings/parameters_key.h"
#include "test_support.h"

namespace {

// Used with a literal and its length, as in Multi("123\0\0", 5), so the cases can state values
// whose bytes include embedded and trailing NULs.
const auto Multi = Bytes;

// The B channels of the chosen controller as the CAPI double tells them, which the caller confirms the
// save with (0 when not told).
uint32_t ChosenBChannels()
{
    uint32_t count = 0;
    // count starts at 0 so nothing stale is read, and the ternary returns 0 whenever
    // KnownBChannelCount reports false, whatever it left in count.
    return KnownBChannelCount(AdapterSettings.ControllerNumber, &count) ? count : 0;
}

// The adapter "Kw<tag>3", whose TAPI device key is "Kw<tag>".
class ParametersKey : public ::testing::Test, protected ScratchAdapter {
protected:
    // ScratchAdapter supplies keyPath, serviceKey, tapiKey and Reset, which every test below uses.
    ParametersKey() : ScratchAdapter("Kw", '3') {}
    // AdapterSettings is global and shared by every test, so each one starts from cleared slots
    // and a single controller numbered 1, whatever ran before it.
    void SetUp() override
    {
        ClearMsnSlots(&AdapterSettings);
        AdapterSettings.ControllerCount = 1;
        AdapterSettings.ControllerNumber = 1;
    }
    // Writes MsnSlots[0] to MsnSlots[3] in the order the cases' slots arrays list them.
    void SetSlots(const char* out1, const char* in1, const char* out2, const char* in2)
    {
        const char* texts[] = {out1, in1, out2, in2};
        for (size_t i = 0; i < MsnSlotCount; ++i)
            strcpy(AdapterSettings.MsnSlots[i], texts[i]);
    }
    std::string Slot(MsnSlotIndex index) const { return AdapterSettings.MsnSlots[index]; }
    // SaveParameters on `path`, expecting nothing to have failed when it reports success.
    bool Save(const std::string& path)
    {
        SaveReport report;
        // The B channel count is taken from the double here, so each case's SetControllers decides
        // it.
        const bool saved = SaveParameters(path.c_str(), ChosenBChannels(), &report);
        // The check fails both when a success carries a failure step and when a failure reports
        // NothingFailed.
        EXPECT_EQ(saved, report.failure.step == NothingFailed) << path;
        EXPECT_EQ(report.unrestoredCount, 0u) << path;
        return saved;
    }
    void Load(const std::string& path)
    {
        // LoadParameters returns nothing, so the failure step is the only sign of trouble; a
        // missing value, as in the "empty key" case, must not set it.
        SettingsFailure failure;
        LoadParameters(path.c_str(), &failure);
        EXPECT_EQ(failure.step, NothingFailed) << path;
    }

    // Tests set the double's installedResult and controller list through this before each save.
    CapiDoubleControl capi;
};

// numberBefore is ControllerNumber before the load and number the expected value after; slots are
// expected as OutgoingMsn1, IncomingMsn1, OutgoingMsn2, IncomingMsn2.
struct LoadCase {
    const char* name;
    ValueMap stored;
    uint32_t numberBefore;
    uint32_t number;
    const char* slots[4];
};

TEST_F(ParametersKey, LoadReadsControllerNumberAndMsns)
{
    // In the traced call, "111;222" fills the first pair at its semicolon, and "333", having none,
    // fills both halves of the second pair. A CntrlNr of 0, of the wrong type or of the wrong size
    // leaves numberBefore in place, and an MSNs that is not REG_MULTI_SZ leaves the slots empty.
    const LoadCase cases[] = {
        {"traced call", {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("111;222\0" "333\0\0", 13))}},
         1, 2, {"111", "222", "333", "333"}},
        {"empty key", {}, 1, 1, {"", "", "", ""}},
        {"CntrlNr 0 keeps the current number", {{"CntrlNr", Dword(0)}}, 5, 5, {"", "", "", ""}},
        {"CntrlNr has no upper bound", {{"CntrlNr", Dword(12)}}, 1, 12, {"", "", "", ""}},
        {"CntrlNr 0xFFFFFFFF", {{"CntrlNr", Dword(0xFFFFFFFF)}}, 1, 0xFFFFFFFF, {"", "", "", ""}},
        {"CntrlNr as a string is ignored", {{"CntrlNr", Sz("2")}}, 1, 1, {"", "", "", ""}},
        {"CntrlNr of two bytes is absent", {{"CntrlNr", Text(REG_DWORD, Multi("\x02\x00", 2))}}, 1, 1,
         {"", "", "", ""}},
        {"CntrlNr of no bytes is absent", {{"CntrlNr", Text(REG_DWORD, "")}}, 3, 3, {"", "", "", ""}},
        {"MSNs as REG_SZ is ignored", {{"MSNs", Sz("123")}}, 1, 1, {"", "", "", ""}},
        {"MSNs as REG_BINARY is ignored", {{"MSNs", Text(REG_BINARY, Multi("123\0\0", 5))}}, 1, 1,
         {"", "", "", ""}},
        {"empty MSNs list", {{"MSNs", Text(REG_MULTI_SZ, "")}}, 1, 1, {"", "", "", ""}},
        {"MSNs only a NUL", {{"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}, 1, 1, {"", "", "", ""}},
    };
    for (const LoadCase& c : cases) {
        // Deleting the whole service key first means no value from the previous case survives into
        // this one.
        DeleteKeyTree(serviceKey);
        ASSERT_TRUE(CreateKeyPath(keyPath));
        WriteValues(keyPath, c.stored);
        // Slots are cleared and the number preset so that a value the load ignores shows up as the
        // untouched numberBefore.
        ClearMsnSlots(&AdapterSettings);
        AdapterSettings.ControllerNumber = c.numberBefore;
        Load(keyPath);
        EXPECT_EQ(AdapterSettings.ControllerNumber, c.number) << c.name;
        EXPECT_EQ(Slot(OutgoingMsn1), c.slots[0]) << c.name;
        EXPECT_EQ(Slot(IncomingMsn1), c.slots[1]) << c.name;
        EXPECT_EQ(Slot(OutgoingMsn2), c.slots[2]) << c.name;
        EXPECT_EQ(Slot(IncomingMsn2), c.slots[3]) << c.name;
        // None of these keys touches the controller count SetUp made 1.
        EXPECT_EQ(AdapterSettings.ControllerCount, 1u) << c.name;
    }
}

// number is the ControllerNumber set before saving; saved is the expected return of
// SaveParameters.
struct SaveCase {
    const char* name;
    std::vector<uint16_t> controllers;  // B channels per controller; empty: CAPI not ready
    ValueMap stored;
    uint32_t number;
    const char* slots[4];
    bool saved;
    ValueMap expected;      // the whole parameters key afterwards
    ValueMap expectedTapi;  // the whole TAPI device key afterwards; empty: no key
};

TEST_F(ParametersKey, SaveWritesTheStoredForm)
{
    // Five bytes: "ISDN" and its terminator.
    const StoredValue isdn = Text(REG_SZ, Multi("ISDN\0", 5));
    // Twenty digits, so the 30-entry address list of the case using it is built from a long
    // number.
    const std::string number20 = "49301234567890123456";
    // In the traced call, "111" with an empty incoming becomes "111;", and the equal pair
    // "333","333" collapses to "333". CntrlNr is written only for controller 2 or when it was
    // already present; 30 B channels delete MSNs and write WanEndPoints 30. The basic-rate address
    // list "5551234 1 0\0" "5551234 2 0\0\0" is 12 + 12 + 1 = 25 bytes. A TAPI key appears only
    // for a non-empty REG_SZ NetworkNumber.
    const SaveCase cases[] = {
        {"traced call", {2, 2}, {{"CntrlNr", Dword(2)}}, 2, {"111", "", "333", "333"}, true,
         {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("111;\0" "333\0\0", 10))}}, {}},
        {"controller 1 without CntrlNr stays without", {2}, {}, 1, {"123", "123", "", ""}, true,
         {{"MSNs", Text(REG_MULTI_SZ, Multi("123\0\0", 5))}}, {}},
        {"controller 2 gains CntrlNr", {2, 2}, {}, 2, {"", "", "", ""}, true,
         {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}, {}},
        {"CntrlNr of any type becomes a REG_DWORD", {2}, {{"CntrlNr", Sz("7")}}, 1, {"1", "2", "3", "4"}, true,
         {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1;2\0" "3;4\0\0", 9))}}, {}},
        {"basic rate rewrites WanEndPoints to 2", {2}, {{"WanEndPoints", Dword(30)}}, 1, {"", "", "", ""}, true,
         {{"WanEndPoints", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}, {}},
        {"basic rate with a string WanEndPoints", {2}, {{"WanEndPoints", Sz("x")}}, 1, {"", "", "", ""}, true,
         {{"WanEndPoints", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}, {}},
        {"slots are filtered before storing", {2}, {}, 1, {"12 34", "abc", "+49-30", "5M"}, true,
         {{"MSNs", Text(REG_MULTI_SZ, Multi("1234;\0" "+4930;5M\0\0", 16))}}, {}},
        {"primary rate deletes MSNs and sets WanEndPoints", {30},
         {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}}, 1, {"1", "1", "", ""}, true,
         {{"WanEndPoints", Dword(30)}}, {}},
        {"primary rate with a network number", {2, 30},
         {{"CntrlNr", Dword(2)}, {"NetworkNumber", Sz("5551234")}}, 2, {"", "", "", ""}, true,
         {{"CntrlNr", Dword(2)}, {"NetworkNumber", Sz("5551234")}, {"WanEndPoints", Dword(30)}},
         {{"Address", Text(REG_MULTI_SZ, AddressList("5551234", 30))}, {"Media Type", isdn}}},
        {"30 end points of a 20-digit number", {30}, {{"NetworkNumber", Sz(number20)}}, 1, {"", "", "", ""}, true,
         {{"NetworkNumber", Sz(number20)}, {"WanEndPoints", Dword(30)}},
         {{"Address", Text(REG_MULTI_SZ, AddressList(number20, 30))}, {"Media Type", isdn}}},
        {"basic rate with a network number", {2}, {{"NetworkNumber", Sz("5551234")}}, 1, {"9", "9", "", ""}, true,
         {{"NetworkNumber", Sz("5551234")}, {"MSNs", Text(REG_MULTI_SZ, Multi("9\0\0", 3))}},
         {{"Address", Text(REG_MULTI_SZ, Multi("5551234 1 0\0" "5551234 2 0\0\0", 25))}, {"Media Type", isdn}}},
        {"CAPI not ready counts 2 end points", {}, {{"NetworkNumber", Sz("1")}, {"WanEndPoints", Dword(30)}}, 1,
         {"", "", "", ""}, true,
         {{"NetworkNumber", Sz("1")}, {"WanEndPoints", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}},
         {{"Address", Text(REG_MULTI_SZ, AddressList("1", 2))}, {"Media Type", isdn}}},
        {"empty network number", {2}, {{"NetworkNumber", Sz("")}}, 1, {"", "", "", ""}, true,
         {{"NetworkNumber", Sz("")}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}, {}},
        {"network number of another type", {2}, {{"NetworkNumber", Dword(5551234)}}, 1, {"", "", "", ""}, true,
         {{"NetworkNumber", Dword(5551234)}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}, {}},
        {"network number of no bytes", {2}, {{"NetworkNumber", Text(REG_SZ, "")}}, 1, {"", "", "", ""}, true,
         {{"NetworkNumber", Text(REG_SZ, "")}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}, {}},
    };
    for (const SaveCase& c : cases) {
        BeginCapiCall();  // each case a call of its own: nothing learned from the one before
        // Reset belongs to ScratchAdapter and starts the case from the adapter's keys as
        // ScratchAdapter prepares them.
        Reset();
        ASSERT_TRUE(CreateKeyPath(keyPath));
        WriteValues(keyPath, c.stored);
        if (c.controllers.empty()) {
            // A nonzero installed result, paired with the empty controller list of the "CAPI not
            // ready" case.
            capi.State().installedResult = 0x1009;
        } else {
            capi.State().installedResult = 0;
            // The double then reports these B channels, one entry per controller, to
            // ChosenBChannels.
            capi.SetControllers(c.controllers);
        }
        SetSlots(c.slots[0], c.slots[1], c.slots[2], c.slots[3]);
        AdapterSettings.ControllerNumber = c.number;

        EXPECT_EQ(Save(keyPath), c.saved) << c.name;
        EXPECT_EQ(ReadValues(keyPath), c.expected) << c.name;
        EXPECT_EQ(ReadValues(tapiKey), c.expectedTapi) << c.name;
        // Checked apart from the values, because an empty TAPI key left behind would read the same
        // as no key.
        EXPECT_EQ(KeyExists(tapiKey), !c.expectedTapi.empty()) << c.name;
    }
}

// A NetworkNumber whose stored bytes lack a terminator must end where its stored size ends.
TEST_F(ParametersKey, NetworkNumberWithoutItsNulEndsAtItsStoredSize)
{
    ASSERT_TRUE(CreateKeyPath(keyPath));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Stored through the wide API so that exactly these bytes, without a terminator, are kept.
    const wchar_t number[] = {L'5', L'5', L'5'};
    // sizeof number is 6 bytes, three UTF-16 characters with no NUL after them.
    RegSetValueExW(key, L"NetworkNumber", 0, REG_SZ, reinterpret_cast<const BYTE*>(number), sizeof number);
    RegCloseKey(key);

    EXPECT_TRUE(Save(keyPath));
    // Only "555" is used, with 2 end points, because no controller is set on the double here.
    EXPECT_EQ(ReadValues(tapiKey)["Address"], Text(REG_MULTI_SZ, AddressList("555", 2)));
}

// The registry made to fail, or watched, through this program's own imports: the code under test is
// linked into it.
namespace hooked {

// Compared by the hooks on every call, so it applies to any read of that value while a Registry
// lives.
std::string failingQuery;  // the value whose data query fails
std::string failingWrite;  // the value whose ANSI write or delete (the save's own) fails
std::vector<std::string> rewritten;  // the values the wide functions (only the undo's) wrote or deleted

// Keeps the low byte of each UTF-16 unit, enough for the ASCII value names compared here.
std::string Narrow(const wchar_t* name)
{
    std::string narrow;
    for (; *name; ++name)
        narrow += static_cast<char>(*name);
    return narrow;
}

// Filled from the hook's Original in the Registry constructor, so calls not made to fail reach the
// real function.
decltype(&RegQueryValueExA) realQuery;
LONG WINAPI Query(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // Only a read of the data fails; a size-only query, with data NULL, still succeeds.
    if (data != NULL && failingQuery == name)
        return ERROR_ACCESS_DENIED;
    return realQuery(key, name, reserved, type, data, size);
}

decltype(&RegSetValueExA) realSet;
LONG WINAPI Set(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    // Both the write and the delete of the named value fail, so a primary-rate save fails at its
    // delete of MSNs.
    if (failingWrite == name)
        return ERROR_ACCESS_DENIED;
    return realSet(key, name, reserved, type, data, size);
}

decltype(&RegDeleteValueA) realDelete;
LONG WINAPI Delete(HKEY key, LPCSTR name)
{
    if (failingWrite == name)
        return ERROR_ACCESS_DENIED;
    return realDelete(key, name);
}

decltype(&RegSetValueExW) realSetWide;
LONG WINAPI SetWide(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    // Recorded before the real call, so a write is listed whatever its outcome.
    rewritten.push_back(Narrow(name));
    return realSetWide(key, name, reserved, type, data, size);
}

decltype(&RegDeleteValueW) realDeleteWide;
LONG WINAPI DeleteWide(HKEY key, LPCWSTR name)
{
    rewritten.push_back(Narrow(name));
    return realDeleteWide(key, name);
}

// The hooks, for the life of the object.
class Registry {
public:
    // Each member replaces one ADVAPI32 import of this executable, reached through
    // GetModuleHandleA(NULL).
    Registry()
        : query_(GetModuleHandleA(NULL), "ADVAPI32.dll", "RegQueryValueExA", reinterpret_cast<void*>(&Query)),
          set_(GetModuleHandleA(NULL), "ADVAPI32.dll", "RegSetValueExA", reinterpret_cast<void*>(&Set)),
          delete_(GetModuleHandleA(NULL), "ADVAPI32.dll", "RegDeleteValueA", reinterpret_cast<void*>(&Delete)),
          setWide_(GetModuleHandleA(NULL), "ADVAPI32.dll", "RegSetValueExW", reinterpret_cast<void*>(&SetWide)),
          deleteWide_(GetModuleHandleA(NULL), "ADVAPI32.dll", "RegDeleteValueW", reinterpret_cast<void*>(&DeleteWide))
    {
        // Each original is stored in a global because the hook functions are free functions with
        // no other way to reach it.
        realQuery = reinterpret_cast<decltype(realQuery)>(query_.Original());
        realSet = reinterpret_cast<decltype(realSet)>(set_.Original());
        realDelete = reinterpret_cast<decltype(realDelete)>(delete_.Original());
        realSetWide = reinterpret_cast<decltype(realSetWide)>(setWide_.Original());
        realDeleteWide = reinterpret_cast<decltype(realDeleteWide)>(deleteWide_.Original());
        // Each Registry starts a fresh record, so a test sees only the wide writes made while its
        // own hooks lived.
        rewritten.clear();
    }
    // The names are globals and outlive the object; clearing them here stops a later Registry from
    // inheriting a failure.
    ~Registry()
    {
        failingQuery.clear();
        failingWrite.clear();
    }
    // A test asserts this before relying on the hooks, since a hook whose original is missing has
    // nothing to forward to.
    bool Complete() const
    {
        return realQuery && realSet && realDelete && realSetWide && realDeleteWide;
    }

private:
    // Members are built in this order, matching the constructor's initialisers.
    ImportReplacement query_, set_, delete_, setWide_, deleteWide_;
};

}  // namespace hooked

// A value that cannot be read leaves the settings as they were: neither the controller number nor the
// MSNs of a key half read are taken.
TEST_F(ParametersKey, AValueThatCannotBeReadChangesNothing)
{
    ASSERT_TRUE(CreateKeyPath(keyPath));
    WriteValues(keyPath, {{"CntrlNr", Dword(3)}, {"MSNs", Text(REG_MULTI_SZ, Multi("111;222\0\0", 9))}});
    // Each pass fails a different value, so both a first and a later read are covered.
    for (const char* value : {"CntrlNr", "MSNs"}) {
        ClearMsnSlots(&AdapterSettings);
        AdapterSettings.ControllerNumber = 1;
        SettingsFailure failure;
        {
            hooked::Registry registry;
            ASSERT_TRUE(registry.Complete());
            hooked::failingQuery = value;
            LoadParameters(keyPath.c_str(), &failure);
        }
        EXPECT_EQ(failure.step, ReadingValue) << value;
        EXPECT_STREQ(failure.place.value, value);
        EXPECT_EQ(failure.error, ERROR_ACCESS_DENIED) << value;
        // Even when CntrlNr was read and MSNs then failed, the number read must not have been
        // kept.
        EXPECT_EQ(AdapterSettings.ControllerNumber, 1u) << value;
        EXPECT_EQ(Slot(OutgoingMsn1), "") << value;
        EXPECT_EQ(Slot(IncomingMsn1), "") << value;
    }
}

// A save that fails at its last write puts back every value it had changed exactly as it was stored,
// type and bytes, whatever their shape, and never rewrites a value it did not change.
TEST_F(ParametersKey, AFailedSavePutsBackEveryShapeExactly)
{
    // Strings as the registry keeps them, in UTF-16.
    const struct {
        // name labels the failure messages; stored is written raw to every value the save might
        // change.
        const char* name;
        StoredValue stored;
    } shapes[] = {
        {"a string without its terminator", Text(REG_SZ, Multi("7\0", 2))},
        {"a list without its final NULs", Text(REG_MULTI_SZ, Multi("1\0" "1\0" "1\0" "\0\0" "2\0" "2\0" "2\0", 14))},
        {"a string of an odd size", Text(REG_SZ, Multi("A\0B", 3))},
        {"an expandable string of one byte", Text(REG_EXPAND_SZ, "A")},
        {"a string of no bytes", Text(REG_SZ, "")},
        {"a list of no bytes", Text(REG_MULTI_SZ, "")},
        {"a terminated string", Text(REG_SZ, Multi("a\0b\0\0\0", 6))},
        {"binary data ending in zeros", Text(REG_BINARY, Multi("\1\0\0\0\0", 5))},
        {"a number of three bytes", Text(REG_DWORD, Multi("\2\0\0", 3))},
        {"a value of no type", Text(REG_NONE, Multi("x\0y", 3))},
    };
    // The last write of a basic-rate save is that of MSNs; a primary-rate save's is the delete of MSNs.
    const struct {
        // The first entry of controllers decides basic or primary rate for the save.
        const char* name;
        std::vector<uint16_t> controllers;
    } paths[] = {{"basic rate", {2}}, {"primary rate", {30}}};
    // UTF-16 "42" with its terminator, six bytes: a non-empty number, so the save also writes the
    // TAPI key.
    const StoredValue networkNumber = Text(REG_SZ, Multi("4\0" "2\0" "\0\0", 6));
    for (const auto& path : paths) {
        for (const auto& shape : shapes) {
            const std::string name = std::string(path.name) + ", " + shape.name;
            BeginCapiCall();
            Reset();
            // Raw writes keep each shape's exact type and bytes; "Keep" is never a value the save
            // changes, and must come back unrewritten.
            WriteRawValues(keyPath, {{"CntrlNr", shape.stored}, {"WanEndPoints", shape.stored},
                                     {"MSNs", shape.stored}, {"NetworkNumber", networkNumber},
                                     {"Keep", shape.stored}});
            WriteRawValues(tapiKey, {{"Address", shape.stored}, {"Media Type", shape.stored}, {"Keep", shape.stored}});
            const ValueMap keyBefore = ReadRawValues(keyPath);
            const ValueMap tapiBefore = ReadRawValues(tapiKey);
            // If the registry altered the shape on storing it, the comparison after the undo would
            // prove nothing.
            ASSERT_EQ(keyBefore.at("MSNs"), shape.stored) << name << ": not stored as given";
            capi.SetControllers(path.controllers);
            SetSlots("1", "2", "", "");

            SaveReport report;
            {
                // Taken before the hooks are in place, so only SaveParameters runs under them.
                const uint32_t bChannels = ChosenBChannels();
                hooked::Registry registry;
                ASSERT_TRUE(registry.Complete());
                hooked::failingWrite = "MSNs";
                EXPECT_FALSE(SaveParameters(keyPath.c_str(), bChannels, &report)) << name;
                // The four values changed before MSNs are put back through the wide functions, in
                // this order; MSNs, whose own write failed, and NetworkNumber and Keep, never
                // changed, are not rewritten.
                EXPECT_EQ(hooked::rewritten, (std::vector<std::string>{"WanEndPoints", "Media Type", "Address", "CntrlNr"}))
                    << name;
            }
            // A first controller above 2 B channels means primary rate, whose last step is
            // deleting MSNs.
            EXPECT_EQ(report.failure.step, path.controllers[0] > 2 ? DeletingValue : WritingValue) << name;
            EXPECT_EQ(report.unrestoredCount, 0u) << name;
            // Raw comparison, so a put-back value differing only in type or trailing bytes fails.
            EXPECT_EQ(ReadRawValues(keyPath), keyBefore) << name;
            EXPECT_EQ(ReadRawValues(tapiKey), tapiBefore) << name;
        }
    }
}

// A key that does not exist, and paths that name no key at all (the registry would open them as
// HKEY_LOCAL_MACHINE itself): nothing is read and nothing is written, anywhere.
class ParametersKeyNamesNoKey : public ParametersKey {
protected:
    // Removes the adapter values each case writes at the root of HKEY_LOCAL_MACHINE.
    void TearDown() override { DeleteAdapterValuesAtRoot(); }
};

TEST_F(ParametersKeyNamesNoKey, NothingIsReadOrWritten)
{
    const struct {
        const char* name;
        std::string path;
        // The error SaveParameters must report on failing to open the path for writing.
        LONG keyError;
    } cases[] = {
        {"missing key", keyPath, ERROR_FILE_NOT_FOUND},
        {"empty path", "", ERROR_BAD_PATHNAME},
        {"one backslash", "\\", ERROR_BAD_PATHNAME},
        {"backslashes only", "\\\\\\", ERROR_BAD_PATHNAME},
    };
    for (const auto& c : cases) {
        // Values a path naming no key would find at the root of HKEY_LOCAL_MACHINE.
        DeleteAdapterValuesAtRoot();
        // A path read as the root itself would find CntrlNr 7 and MSNs "55", and the load below
        // would show them.
        WriteValues("", {{"CntrlNr", Dword(7)}, {"MSNs", Text(REG_MULTI_SZ, Multi("55\0\0", 4))}});
        const ValueMap rootBefore = ReadValues("");
        const ValueMap tapiBefore = SnapshotTree("SOFTWARE\\Microsoft\\Tapi Devices");
        // Primary rate, so a save that got past opening would delete MSNs and write a TAPI key,
        // both caught below.
        capi.SetControllers({30});

        ClearMsnSlots(&AdapterSettings);
        // 4 differs from the root's stored 7, so a load that read the root would change it.
        AdapterSettings.ControllerNumber = 4;
        Load(c.path);
        EXPECT_EQ(AdapterSettings.ControllerNumber, 4u) << c.name;
        EXPECT_EQ(Slot(OutgoingMsn1), "") << c.name;

        AdapterSettings.ControllerNumber = 1;
        SetSlots("1", "1", "", "");
        SaveReport report;
        // Called directly so the report can be inspected.
        EXPECT_FALSE(SaveParameters(c.path.c_str(), ChosenBChannels(), &report)) << c.name;
        EXPECT_EQ(report.failure.step, OpeningForWriting) << c.name;
        EXPECT_EQ(report.failure.error, c.keyError) << c.name;

        EXPECT_EQ(ReadValues(""), rootBefore) << c.name;
        // The failed save must not have created the missing key.
        EXPECT_FALSE(KeyExists(serviceKey)) << c.name;
        EXPECT_EQ(SnapshotTree("SOFTWARE\\Microsoft\\Tapi Devices"), tapiBefore) << c.name;
    }
}

struct TapiPathCase {
    // The service key may itself contain a backslash, as the nested case does.
    std::string serviceKey;  // under Services, the parameters key is "<serviceKey>\Parameters"
    std::string tapiName;    // the expected TAPI device key name; empty: no entry
};

TEST_F(ParametersKey, TapiDeviceKeyIsNamedAfterTheService)
{
    const std::string tag = ProcessTag();
    // Trailing digits are stripped from the last key component: "Isdn12" gives "Isdn", "4Mid7x"
    // keeps its inner digits, and in the nested case "In<tag>9" gives "In<tag>".
    const TapiPathCase cases[] = {
        {"Kw" + tag + "Isdn12", "Kw" + tag + "Isdn"},
        {"Kw" + tag + "Plain", "Kw" + tag + "Plain"},
        {"Kw" + tag + "4Mid7x", "Kw" + tag + "4Mid7x"},
        {"Kw" + tag + "Nested\\In" + tag + "9", "In" + tag},
    };
    for (const TapiPathCase& c : cases) {
        const std::string parameters = ServicesKey + c.serviceKey + "\\Parameters";
        ASSERT_TRUE(CreateKeyPath(parameters));
        WriteValues(parameters, {{"NetworkNumber", Sz("42")}});
        // Removed first, so an entry left from an earlier run cannot pass the check.
        DeleteKeyTree(TapiDevicesKey + c.tapiName);
        EXPECT_TRUE(Save(parameters)) << c.serviceKey;
        EXPECT_EQ(ReadValues(TapiDevicesKey + c.tapiName)["Address"], Text(REG_MULTI_SZ, AddressList("42", 2)))
            << c.serviceKey;
        DeleteKeyTree(TapiDevicesKey + c.tapiName);
        // Deleting up to the first backslash removes a nested service key with everything under
        // it.
        DeleteKeyTree(ServicesKey + c.serviceKey.substr(0, c.serviceKey.find('\\')));
    }
}

}  // namespace
