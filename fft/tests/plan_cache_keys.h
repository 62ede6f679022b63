// The keys of the plan cache's entries, in list order, for tests that look inside the cache.
#ifndef VORNFFT_TESTS_PLAN_CACHE_KEYS_H
#define VORNFFT_TESTS_PLAN_CACHE_KEYS_H

#include <utility>
#include <vector>

#include "plan_cache.h"

using Key = std::pair<int, int>;  // (length, inverse_flag)

inline std::vector<Key> cached_keys() {
    std::vector<Key> keys;
    for (const vornfft::vfc_entry *e = vornfft::vfc_list_head.load(); e != nullptr;
         e = e->next.load()) {
        keys.emplace_back(e->length, e->inverse_flag);
    }
    return keys;
}

#endif
