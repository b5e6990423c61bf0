// The record of learned B-channel counts.
#include "capi/learned_counts.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The position of `controller`, or where it would go.
size_t PositionOf(const LearnedCounts* learned, uint32_t controller)
{
    // Binary search over the sorted entries; on an empty record (used 0) the loop never runs and
    // the position is 0.
    size_t low = 0, high = learned->used;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (learned->entries[middle].controller < controller)
            low = middle + 1;
        else
            high = middle;
    }
    // The first entry whose controller is not below `controller`: with controllers 1, 3, 5, asking
    // for 4 gives 2.
    return low;
}

}  // namespace

bool LearnCount(LearnedCounts* learned, uint32_t controller, uint32_t bChannels)
{
    const size_t at = PositionOf(learned, controller);
    // A controller already recorded keeps its place and only its count changes, so the order
    // holds.
    if (at < learned->used && learned->entries[at].controller == controller) {
        learned->entries[at].bChannels = bChannels;
        return true;
    }
    if (learned->used == learned->capacity) {
        // Capacity starts at 8 and then doubles: 8, 16, 32.
        const size_t capacity = learned->capacity == 0 ? 8 : 2 * learned->capacity;
        if (capacity > SIZE_MAX / sizeof(LearnedCount))
            return false;
        LearnedCount* grown = static_cast<LearnedCount*>(realloc(learned->entries, capacity * sizeof(LearnedCount)));
        // When realloc fails, the old block is still in entries, so the record stays whole.
        if (grown == NULL)
            return false;
        learned->entries = grown;
        learned->capacity = capacity;
    }
    // Moves the entries from `at` up one place; when at equals used, zero bytes move.
    memmove(&learned->entries[at + 1], &learned->entries[at], (learned->used - at) * sizeof(LearnedCount));
    learned->entries[at].controller = controller;
    learned->entries[at].bChannels = bChannels;
    ++learned->used;
    return true;
}

bool LookUpCount(const LearnedCounts* learned, uint32_t controller, uint32_t* bChannels)
{
    const size_t at = PositionOf(learned, controller);
    // Checks at == used first, so no entry past the end (or of a NULL entries) is read.
    if (at == learned->used || learned->entries[at].controller != controller)
        return false;
    *bChannels = learned->entries[at].bChannels;
    return true;
}

void ForgetCounts(LearnedCounts* learned)
{
    // free(NULL) does nothing, so an empty record may be forgotten again.
    free(learned->entries);
    learned->entries = NULL;
    learned->used = 0;
    learned->capacity = 0;
}
