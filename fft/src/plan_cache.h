// The process-wide cache of complex plans behind vfc_fft and vfc_ifft.
//
// A singly linked list of entries in the order their keys (length, direction) were first used;
// each key occurs once. Each entry is one block: the entry's fields, then its complex plan. There
// is no lock: callers serialise every use of the cache.
#ifndef VORNFFT_PLAN_CACHE_H
#define VORNFFT_PLAN_CACHE_H

#include <stdint.h>

#include "vornfft.h"

namespace vornfft {

struct vfc_entry {
    int32_t length;
    int32_t inverse_flag;  // 0 forward, 1 inverse
    vorn_fft_plan *plan;   // just past these fields, in the same block
    vfc_entry *next;       // null in the last entry
};

// The first entry, null while the cache is empty.
extern vfc_entry *vfc_list_head;

// The cached plan for the key, built and appended on first use; null when none can be had
// (a length outside the supported range, or no memory for the entry), and the list is then
// unchanged.
vorn_fft_plan *vfc_find_or_create(int32_t length, int32_t inverse_flag);

}  // namespace vornfft

#endif
