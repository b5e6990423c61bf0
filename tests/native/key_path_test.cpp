// Which key paths name a key below HKEY_LOCAL_MACHINE.
#include <gtest/gtest.h>

#include "settings/key_path.h"

namespace {

// A path names a key when it has a character other than a backslash: backslashes before or after
// the component do not matter, and a lone space is a component.
TEST(KeyPathNamesAKey, OnlyPathsWithAComponent)
{
    const struct {
        const char* keyPath;
        bool namesAKey;
    } cases[] = {
        {"", false},
        {"\\", false},
        {"\\\\\\", false},
        {"SYSTEM\\CurrentControlSet\\Services\\KestinWan1\\Parameters", true},
        {"SYSTEM", true},
        {"\\SYSTEM", true},
        {"SYSTEM\\", true},
        {" ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyPathNamesAKey(c.keyPath), c.namesAKey) << "'" << c.keyPath << "'";
}

}  // namespace
