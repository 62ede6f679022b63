// The plan cache: complex transforms by length and direction alone.
#include "plan_cache.h"

#include <stddef.h>

#include <new>

#include "execute.h"
#include "memory.h"
#include "plan_layout.h"

namespace vornfft {

// The plan follows the fields at once; that offset keeps its doubles 8-byte aligned.
static_assert(sizeof(vfc_entry) % 8 == 0, "a cached plan must start 8-byte aligned");

vfc_link vfc_list_head{nullptr};

namespace {

// Walks the list from *link on. Returns the entry of the key, or null with `link` left at the
// empty link that ends the list, where a new entry would be appended.
vfc_entry *find_from(vfc_link *&link, int32_t length, int32_t inverse_flag) {
    for (;;) {
        vfc_entry *entry = link->load(std::memory_order_acquire);
        if (entry == nullptr) return nullptr;
        if (entry->length == length && entry->inverse_flag == inverse_flag) return entry;
        link = &entry->next;
    }
}

// A new entry with its plan built, not yet linked; null when its block cannot be had.
vfc_entry *new_entry(int32_t length, int32_t inverse_flag) {
    if (length < 1) return nullptr;
    const uint64_t plan_need = complex_plan_need(length);
    const uint64_t block_bytes = sizeof(vfc_entry) + plan_need;
    if (!fits_byte_count(plan_need) || static_cast<size_t>(block_bytes) != block_bytes) {
        return nullptr;
    }
    void *block = allocate(static_cast<size_t>(block_bytes));
    if (block == nullptr) return nullptr;
    vfc_entry *entry = new (block) vfc_entry{length, inverse_flag, nullptr, nullptr};
    entry->plan = reinterpret_cast<vorn_fft_plan *>(entry + 1);
    build_complex_plan(entry->plan, length, inverse_flag);
    return entry;
}

}  // namespace

vorn_fft_plan *vfc_find_or_create(int32_t length, int32_t inverse_flag) {
    vfc_link *link = &vfc_list_head;
    if (vfc_entry *hit = find_from(link, length, inverse_flag)) return hit->plan;

    vfc_entry *entry = new_entry(length, inverse_flag);
    if (entry == nullptr) return nullptr;
    for (;;) {
        // Publishes the finished entry: whoever loads this link with acquire sees it whole.
        vfc_entry *expected = nullptr;
        if (link->compare_exchange_strong(expected, entry, std::memory_order_release,
                                          std::memory_order_relaxed)) {
            return entry->plan;
        }
        // Another thread appended first. Its entries may hold this key: then its plan serves,
        // and this one goes; otherwise append behind them.
        if (vfc_entry *winner = find_from(link, length, inverse_flag)) {
            release(entry);
            return winner->plan;
        }
    }
}

}  // namespace vornfft

extern "C" {

VORNFFT_API void vfc_fft(int32_t length, const vorn_fft_complex *in, vorn_fft_complex *out) {
    using namespace vornfft;
    const vorn_fft_plan *plan = vfc_find_or_create(length, 0);
    if (plan == nullptr) return;
    run_transform(plan, in, out, 1);
}

VORNFFT_API void vfc_ifft(int32_t length, const vorn_fft_complex *in, vorn_fft_complex *out) {
    using namespace vornfft;
    const vorn_fft_plan *plan = vfc_find_or_create(length, 1);
    if (plan == nullptr) return;
    run_transform(plan, in, out, 1);
}

// Runs alone (its callers make sure no other cache call overlaps it): nothing is appended while
// the entries are released.
VORNFFT_API void vfc_cleanup(void) {
    using namespace vornfft;
    vfc_entry *entry = vfc_list_head.exchange(nullptr, std::memory_order_acquire);
    while (entry != nullptr) {
        vfc_entry *next = entry->next.load(std::memory_order_acquire);
        release(entry);
        entry = next;
    }
}

}  // extern "C"
