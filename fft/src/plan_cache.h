// The process-wide cache of complex plans behind vfc_fft and vfc_ifft.
//
// A singly linked list of entries in the order their keys (length, direction) were first used;
// each key occurs once. Each entry is one block: the entry's fields, then its complex plan.
//
// Lookups and insertions run on any number of threads at once without a lock. The list only
// grows: an entry is filled completely before one atomic compare-and-swap links it behind the
// last entry (release), and readers follow the links with acquire loads, so a reader that sees
// an entry sees its key and its finished plan. vfc_cleanup empties the list and must not overlap
// any other use of the cache.
#ifndef VORNFFT_PLAN_CACHE_H
#define VORNFFT_PLAN_CACHE_H

#include <stdint.h>

#include <atomic>

#include "vornfft.h"

namespace vornfft {

struct vfc_entry;

// A link of the list: the head, or the `next` field of an entry. Lock-free on every target, so
// that the library needs no atomics library.
using vfc_link = std::atomic<vfc_entry *>;
static_assert(vfc_link::is_always_lock_free, "the plan cache needs lock-free pointer atomics");

struct vfc_entry {
    int32_t length;
    int32_t inverse_flag;  // 0 forward, 1 inverse
    vorn_fft_plan *plan;   // just past these fields, in the same block
    vfc_link next;         // null in the last entry
};

// The first entry, null while the cache is empty.
extern vfc_link vfc_list_head;

// The cached plan for the key, built and appended on first use; null when none can be had
// (a length outside the supported range, or no memory for the entry), and the list is then
// unchanged. Any number of threads at once: when several miss the same key together, the first
// to link its entry wins, and the others release theirs and return the winner's plan.
vorn_fft_plan *vfc_find_or_create(int32_t length, int32_t inverse_flag);

}  // namespace vornfft

#endif
