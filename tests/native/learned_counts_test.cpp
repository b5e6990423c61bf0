// The record of B-channel counts one call has learned: every answer is found again by its controller,
// the latest answer stands, and nothing is found that was not learned.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "capi/learned_counts.h"

namespace {

// The base is value-initialised, so every field starts at zero, and what was learned is forgotten
// when a case ends, so each case starts empty.
struct Learned : LearnedCounts {
    Learned() : LearnedCounts() {}
    ~Learned() { ForgetCounts(this); }
};

TEST(LearnedCounts, EachControllerKeepsItsLatestAnswer)
{
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> answers;  // controller, B channels, in the order given
        std::map<uint32_t, uint32_t> found;
        std::vector<uint32_t> notFound;
    } cases[] = {
        {"nothing learned", {}, {}, {0, 1, 2, 0xFFFFFFFF}},
        {"one answer", {{2, 30}}, {{2, 30}}, {1, 3}},
        {"a later answer replaces an earlier one", {{2, 30}, {1, 2}, {2, 2}}, {{1, 2}, {2, 2}}, {3}},
        {"a count of 0 is an answer too", {{1, 0}}, {{1, 0}}, {2}},
        {"the ends of the number range", {{0xFFFFFFFF, 3}, {0, 1}, {65535, 65535}},
         {{0, 1}, {65535, 65535}, {0xFFFFFFFF, 3}}, {1, 65534, 0xFFFFFFFE}},
        {"out of order", {{9, 1}, {3, 2}, {7, 3}, {1, 4}, {5, 5}}, {{1, 4}, {3, 2}, {5, 5}, {7, 3}, {9, 1}},
         {0, 2, 4, 6, 8, 10}},
    };
    for (const auto& c : cases) {
        Learned learned;
        for (const auto& answer : c.answers)
            ASSERT_TRUE(LearnCount(&learned, answer.first, answer.second)) << c.name;
        for (const auto& expected : c.found) {
            uint32_t count = 12345;
            EXPECT_TRUE(LookUpCount(&learned, expected.first, &count)) << c.name << ", controller " << expected.first;
            EXPECT_EQ(count, expected.second) << c.name << ", controller " << expected.first;
        }
        for (uint32_t controller : c.notFound) {
            // 12345 is a marker: a lookup that finds nothing must leave count as it was.
            uint32_t count = 12345;
            EXPECT_FALSE(LookUpCount(&learned, controller, &count)) << c.name << ", controller " << controller;
            EXPECT_EQ(count, 12345u) << c.name << ", controller " << controller;
        }
    }
}

// Every controller a profile can number: the record grows and each is still found.
TEST(LearnedCounts, HoldsEveryControllerAProfileCanNumber)
{
    Learned learned;
    // Each controller from 1 to 65535 is learned once, so `used` must end at 65535; the counts
    // controller % 31 differ between neighbours, so an answer found under the wrong controller
    // would show.
    for (uint32_t controller = 1; controller <= 65535; ++controller)
        ASSERT_TRUE(LearnCount(&learned, controller, controller % 31));
    EXPECT_EQ(learned.used, 65535u);
    for (uint32_t controller = 1; controller <= 65535; ++controller) {
        uint32_t count = 0;
        ASSERT_TRUE(LookUpCount(&learned, controller, &count)) << controller;
        ASSERT_EQ(count, controller % 31) << controller;
    }
}

TEST(LearnedCounts, ForgettingEmptiesTheRecord)
{
    Learned learned;
    ASSERT_TRUE(LearnCount(&learned, 2, 30));
    // After ForgetCounts, `entries` is null, and the record learns again from empty.
    ForgetCounts(&learned);
    uint32_t count = 0;
    EXPECT_FALSE(LookUpCount(&learned, 2, &count));
    EXPECT_EQ(learned.entries, nullptr);
    ASSERT_TRUE(LearnCount(&learned, 2, 2));
    EXPECT_TRUE(LookUpCount(&learned, 2, &count));
    EXPECT_EQ(count, 2u);
}

}  // namespace
