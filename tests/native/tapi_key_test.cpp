// The TAPI device key path and the address list.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "settings/tapi_key.h"

namespace {

struct DeriveCase {
    std::string keyPath;
    // The only place that names where the slots' texts come from is the slot order; this field's
    // empty value means the call must yield no path.
    std::string expected;  // empty: no path
};

TEST(DeriveTapiDeviceKey, NamesTheServiceWithoutTrailingDigits)
{
    // A service name of 1000 characters must come back whole.
    const std::string longService(1000, 'S');
    // The service is the part before "Parameters", trailing backslashes ignored; only the digits
    // at its end are dropped, so "Isdn2Wan12" gives "Isdn2Wan", and a name of digits only leaves
    // nothing.
    const DeriveCase cases[] = {
        {"SYSTEM\\CurrentControlSet\\Services\\IsdnWan3\\Parameters", "SOFTWARE\\Microsoft\\Tapi Devices\\IsdnWan"},
        {"SYSTEM\\CurrentControlSet\\Services\\IsdnWan\\Parameters", "SOFTWARE\\Microsoft\\Tapi Devices\\IsdnWan"},
        {"Services\\Isdn2Wan12\\Parameters", "SOFTWARE\\Microsoft\\Tapi Devices\\Isdn2Wan"},
        {"A\\B\\C\\Svc007\\Parameters", "SOFTWARE\\Microsoft\\Tapi Devices\\Svc"},
        {"Services\\IsdnWan3\\Parameters\\\\", "SOFTWARE\\Microsoft\\Tapi Devices\\IsdnWan"},
        {"Services\\" + longService + "42\\Parameters", "SOFTWARE\\Microsoft\\Tapi Devices\\" + longService},
        // No service name, or one that would leave only the shared device list: no path, and no failure.
        {"Parameters", ""},
        {"Services\\Parameters", ""},
        {"", ""},
        {"Services\\123\\Parameters", ""},
        {"Services\\\\Parameters", ""},
    };
    for (const DeriveCase& c : cases) {
        // Preset to a non-null pointer and a non-zero length so each case shows the call
        // overwrites both, even when it yields no path.
        ByteString path = {reinterpret_cast<char*>(1), 99};
        // Having no service name is not a failure: the call still returns true.
        EXPECT_TRUE(DeriveTapiDeviceKey(c.keyPath.c_str(), &path)) << c.keyPath;
        if (c.expected.empty()) {
            EXPECT_EQ(path.bytes, nullptr) << c.keyPath;
            EXPECT_EQ(path.length, 0u) << c.keyPath;
        } else {
            ASSERT_NE(path.bytes, nullptr) << c.keyPath;
            EXPECT_EQ(std::string(path.bytes), c.expected) << c.keyPath;
            // The length counts the characters only, not the terminating NUL that
            // std::string(path.bytes) stops at.
            EXPECT_EQ(path.length, c.expected.size());
        }
        FreeByteString(&path);
    }
}

std::string Build(const std::string& number, uint32_t endpoints)
{
    ByteString list;
    // The number is passed with its length, and the list's bytes are copied with theirs, so the
    // list's NULs are kept.
    EXPECT_TRUE(BuildTapiAddressList(number.data(), number.size(), endpoints, &list));
    std::string bytes(list.bytes, list.length);
    FreeByteString(&list);
    return bytes;
}

TEST(BuildTapiAddressList, OneLinePerEndPoint)
{
    EXPECT_EQ(Build("5551234", 2), std::string("5551234 1 0\0" "5551234 2 0\0\0", 25));
    EXPECT_EQ(Build("1", 1), std::string("1 1 0\0\0", 7));
    EXPECT_EQ(Build("5551234", 0), std::string("\0", 1));
}

TEST(BuildTapiAddressList, HoldsLongListsWhole)
{
    const std::string number = "49301234567890123456";  // 20 digits
    // The counts give end point numbers of two, three and five digits; 65535 lines of up to 29
    // bytes each must still come back whole.
    for (uint32_t endpoints : {30u, 99u, 100u, 65535u}) {
        std::string expected;
        for (uint32_t i = 1; i <= endpoints; ++i) {
            expected += number + " " + std::to_string(i) + " 0";
            expected += '\0';
        }
        expected += '\0';
        EXPECT_EQ(Build(number, endpoints), expected) << endpoints << " end points";
    }
}

TEST(BuildTapiAddressList, UsesOnlyTheGivenNumberLength)
{
    const char stored[] = {'1', '2', '3', 'X'};  // no NUL: only the first three bytes belong to it
    ByteString list;
    ASSERT_TRUE(BuildTapiAddressList(stored, 3, 1, &list));
    EXPECT_EQ(std::string(list.bytes, list.length), std::string("123 1 0\0\0", 9));
    FreeByteString(&list);
}

TEST(BuildTapiAddressList, RefusesAListThatCannotBeSized)
{
    ByteString list = {nullptr, 0};
    // The number's length plus a line's other bytes does not fit in size_t, so the call must
    // refuse before sizing the list; the test preset bytes and length to null and 0 and expects
    // them still so.
    EXPECT_FALSE(BuildTapiAddressList("1", SIZE_MAX - 3, 2, &list));
    EXPECT_EQ(list.bytes, nullptr);
    EXPECT_EQ(list.length, 0u);
}

}  // namespace
