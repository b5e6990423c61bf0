// Malformed stored values and key paths: loading and saving never crash, and they change nothing but
// the values a save writes (CntrlNr, MSNs, WanEndPoints) and the adapter's own TAPI device entry.
#include <gtest/gtest.h>

#include <string.h>

#include "capi/capi_library.h"
#include "settings/adapter_settings.h"
#include "settings/parameters_key.h"
#include "test_support.h"

namespace {

// The shared device list; the adapter's own entry lies below it, beside the bystander entry seeded
// here.
const std::string TapiDevices = "SOFTWARE\\Microsoft\\Tapi Devices";

// 1024 bytes, each value from 0 to 255 four times, NULs and semicolons included.
std::string EveryByteValue()
{
    std::string bytes;
    for (int round = 0; round < 4; ++round) {
        for (int c = 0; c < 256; ++c)
            bytes += static_cast<char>(c);
    }
    return bytes;
}

// Returns exactly `size` bytes: for a 15-byte pattern and 65536, 4369 whole copies make 65535
// bytes and the last byte is the pattern's first.
std::string RepeatUpTo(const std::string& pattern, size_t size)
{
    std::string text;
    while (text.size() + pattern.size() <= size)
        text += pattern;
    return text + pattern.substr(0, size - text.size());
}

class BadStoredInput : public ::testing::Test, protected ScratchAdapter {
protected:
    BadStoredInput() : ScratchAdapter("Kb", '5') {}
    void SetUp() override { capi.SetControllers({2, 30}); }
    // Deletes the tree of tapiKey followed by "Other" after each test, whatever the test left
    // there.
    void TearDown() override { DeleteKeyTree(tapiKey + "Other"); }

    // Values and keys that nothing here may touch, beside and below the parameters key.
    void SeedBystanders()
    {
        // The bystanders lie in the parameters key, below it, elsewhere in the service key and in
        // a device entry whose name begins with the service's name.
        WriteValues(keyPath, {{"Keep", Sz("unrelated")}, {"Blob", Text(REG_BINARY, Bytes("\0\1\2\3", 4))}});
        WriteValues(keyPath + "\\Below", {{"Inner", Dword(7)}});
        WriteValues(serviceKey, {{"Start", Dword(3)}});
        WriteValues(serviceKey + "\\Linkage", {{"Bind", Text(REG_MULTI_SZ, Bytes("a\0\0", 3))}});
        WriteValues(TapiDevices + "\\" + service + "Other", {{"Address", Text(REG_MULTI_SZ, Bytes("1 1 0\0\0", 7))}});
    }

    // Runs what one call does with the key (clear, load, save) and checks the slots it leaves.
    void LoadAndSave(const std::string& path)
    {
        // Done in the order one call does it; the slots and the controller number are reset so
        // that values loaded in an earlier case do not carry into this one.
        BeginCapiCall();
        ClearMsnSlots(&AdapterSettings);
        AdapterSettings.ControllerNumber = 1;
        SettingsFailure failure;
        LoadParameters(path.c_str(), &failure);
        for (size_t slot = 0; slot < MsnSlotCount; ++slot)
            ASSERT_NE(memchr(AdapterSettings.MsnSlots[slot], '\0', MsnSlotSize), nullptr);
        SaveReport report;
        uint32_t bChannels = 0;
        // Save gets the count known for the controller that the load left in place; it stays 0
        // when none is known.
        KnownBChannelCount(AdapterSettings.ControllerNumber, &bChannels);
        SaveParameters(path.c_str(), bChannels, &report);
    }

    CapiDoubleControl capi;
};

// Drops what a save may write from a snapshot of the service key or of the TAPI device list.
ValueMap WithoutWrittenValues(ValueMap snapshot, const std::string& service)
{
    for (const char* name : {"\\Parameters\\:CntrlNr", "\\Parameters\\:MSNs", "\\Parameters\\:WanEndPoints"})
        snapshot.erase(name);
    // The adapter's own device entry may gain Address and Media Type, and the entry named by its
    // bare key path may appear.
    for (const char* name : {"\\:Address", "\\:Media Type", "\\"})
        snapshot.erase("\\" + service + name);
    return snapshot;
}

struct MalformedCase {
    const char* name;
    ValueMap stored;
};

TEST_F(BadStoredInput, LoadAndSaveTouchOnlyTheirOwnValues)
{
    // Wrong types, sizes of zero and odd lengths, extreme numbers, 64 KiB values and values with
    // no NUL, alone and all at once.
    const MalformedCase cases[] = {
        {"CntrlNr as a string", {{"CntrlNr", Sz("7")}}},
        {"CntrlNr as 8 binary bytes", {{"CntrlNr", Text(REG_BINARY, Bytes("\2\0\0\0\0\0\0\1", 8))}}},
        {"CntrlNr REG_DWORD of no bytes", {{"CntrlNr", Text(REG_DWORD, "")}}},
        {"CntrlNr REG_DWORD of 2 bytes", {{"CntrlNr", Text(REG_DWORD, Bytes("\2\0", 2))}}},
        {"CntrlNr 0", {{"CntrlNr", Dword(0)}}},
        {"CntrlNr 0xFFFFFFFF", {{"CntrlNr", Dword(0xFFFFFFFF)}}},
        {"MSNs as a string", {{"MSNs", Sz("123;456")}}},
        {"MSNs as an expandable string", {{"MSNs", Text(REG_EXPAND_SZ, Bytes("1\0", 2))}}},
        {"MSNs of no bytes", {{"MSNs", Text(REG_MULTI_SZ, "")}}},
        {"MSNs of 64 KiB", {{"MSNs", Text(REG_MULTI_SZ, RepeatUpTo(Bytes("0123456789;+Mm\0", 15), 65536))}}},
        {"MSNs with no NUL at all", {{"MSNs", Text(REG_MULTI_SZ, RepeatUpTo("12345", 300))}}},
        {"MSNs only semicolons", {{"MSNs", Text(REG_MULTI_SZ, std::string(1000, ';'))}}},
        {"MSNs of every byte value", {{"MSNs", Text(REG_MULTI_SZ, EveryByteValue())}}},
        {"NetworkNumber as a number", {{"NetworkNumber", Dword(5551234)}}},
        {"NetworkNumber of no bytes", {{"NetworkNumber", Text(REG_SZ, "")}}},
        {"NetworkNumber of 64 KiB without NUL", {{"NetworkNumber", Text(REG_SZ, RepeatUpTo("4930", 65536))}}},
        {"NetworkNumber with a NUL inside", {{"NetworkNumber", Text(REG_SZ, Bytes("12\0" "34\0", 6))}}},
        {"WanEndPoints as a string", {{"WanEndPoints", Sz("abc")}}},
        {"WanEndPoints REG_DWORD of no bytes", {{"WanEndPoints", Text(REG_DWORD, "")}}},
        {"all of them at once, primary rate",
         {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, std::string(70000, '9'))},
          {"NetworkNumber", Text(REG_SZ, RepeatUpTo("7", 5000))}, {"WanEndPoints", Sz("")}}},
    };
    for (const MalformedCase& c : cases) {
        // Each case starts from a fresh key, so a value one case's save wrote is not loaded by the
        // next.
        Reset();
        ASSERT_TRUE(CreateKeyPath(keyPath));
        SeedBystanders();
        WriteValues(keyPath, c.stored);
        // Taken after seeding and storing, so only what the load and save change counts.
        const ValueMap serviceBefore = SnapshotTree(serviceKey);
        const ValueMap tapiBefore = SnapshotTree(TapiDevices);

        LoadAndSave(keyPath);

        EXPECT_EQ(WithoutWrittenValues(SnapshotTree(serviceKey), service), WithoutWrittenValues(serviceBefore, service))
            << c.name;
        EXPECT_EQ(WithoutWrittenValues(SnapshotTree(TapiDevices), service), WithoutWrittenValues(tapiBefore, service))
            << c.name;
        const ValueMap after = ReadValues(keyPath);
        const auto msns = after.find("MSNs");
        // A saved MSNs value is a multi-string of at most 401 bytes, the longest the formatter
        // writes, whatever was stored.
        if (msns != after.end()) {
            EXPECT_EQ(msns->second.type, static_cast<DWORD>(REG_MULTI_SZ)) << c.name;
            EXPECT_LE(msns->second.bytes.size(), 401u) << c.name;
        }
    }
}

TEST_F(BadStoredInput, KeyPathsOfAnyShapeWriteNowhereElse)
{
    // Appended segments give a path of at least 1000 characters below the parameters key.
    std::string deep = keyPath;
    while (deep.size() < 1000)
        deep += "\\Deeper";
    const std::string longService = ServicesKey + service + std::string(300, 'L') + "\\Parameters";
    // ProcessTag keeps these keys apart from those of any other test process.
    const std::string noBackslash = "Kw" + ProcessTag() + "NoBackslash";
    const std::string oneBackslash = "SOFTWARE\\Kw" + ProcessTag() + "One";
    const std::string trailingBackslash = keyPath + "\\";

    ASSERT_TRUE(CreateKeyPath(keyPath));
    SeedBystanders();
    WriteValues(keyPath, {{"NetworkNumber", Sz("42")}});
    WriteValues(noBackslash, {{"NetworkNumber", Sz("42")}, {"Keep", Sz("x")}});
    WriteValues(oneBackslash, {{"NetworkNumber", Sz("42")}, {"Keep", Sz("x")}});

    // oneBackslash lies directly below SOFTWARE, so the values of SOFTWARE itself are compared
    // too.
    for (const std::string& path : {deep, longService, noBackslash, oneBackslash, trailingBackslash}) {
        const ValueMap serviceBefore = SnapshotTree(serviceKey);
        const ValueMap tapiBefore = SnapshotTree(TapiDevices);
        const ValueMap softwareKeyBefore = ReadValues("SOFTWARE");
        LoadAndSave(path);
        EXPECT_EQ(WithoutWrittenValues(SnapshotTree(serviceKey), service), WithoutWrittenValues(serviceBefore, service))
            << path.size() << " characters";
        EXPECT_EQ(WithoutWrittenValues(SnapshotTree(TapiDevices), service), WithoutWrittenValues(tapiBefore, service))
            << path.size() << " characters";
        EXPECT_EQ(ReadValues("SOFTWARE"), softwareKeyBefore);
    }
    // A key path naming no service still gets its MSNs, and no TAPI device entry is made for it.
    EXPECT_EQ(ReadValues(noBackslash)["MSNs"], Text(REG_MULTI_SZ, Bytes("\0", 1)));
    // Saving writes MSNs beside the value already there and leaves it as it was.
    EXPECT_EQ(ReadValues(noBackslash)["Keep"], Sz("x"));
    EXPECT_EQ(ReadValues(oneBackslash)["MSNs"], Text(REG_MULTI_SZ, Bytes("\0", 1)));
    // The single-segment path names no service, so no device entry named after it may appear.
    EXPECT_FALSE(KeyExists(TapiDevices + "\\Kw" + ProcessTag() + "NoBackslash"));
    DeleteKeyTree(noBackslash);
    DeleteKeyTree(oneBackslash);
}

}  // namespace
