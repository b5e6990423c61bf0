// What one call has learned of its controllers' B channels: the latest count each controller reported.
// A question that fails later in the call does not undo an answer given earlier in it.
#ifndef KESTINWANPE_CAPI_LEARNED_COUNTS_H
#define KESTINWANPE_CAPI_LEARNED_COUNTS_H

#include <stddef.h>
#include <stdint.h>

struct LearnedCount {
    uint32_t controller;
    uint32_t bChannels;
};

// Kept sorted by controller number. All zero is an empty record.
struct LearnedCounts {
    LearnedCount* entries;
    size_t used;
    size_t capacity;
};

// Records (or replaces) the count of `controller`. False when memory ran out: nothing was recorded.
bool LearnCount(LearnedCounts* learned, uint32_t controller, uint32_t bChannels);

// The count recorded for `controller`; false when none was.
bool LookUpCount(const LearnedCounts* learned, uint32_t controller, uint32_t* bChannels);

// Empties the record and releases its memory.
void ForgetCounts(LearnedCounts* learned);

#endif
