// The plan cache: complex transforms by length and direction alone.
#include "plan_cache.h"

#include <stddef.h>

#include "execute.h"
#include "memory.h"
#include "plan_layout.h"

namespace vornfft {

// The plan follows the fields at once; that offset keeps its doubles 8-byte aligned.
static_assert(sizeof(vfc_entry) % 8 == 0, "a cached plan must start 8-byte aligned");

vfc_entry *vfc_list_head = nullptr;

vorn_fft_plan *vfc_find_or_create(int32_t length, int32_t inverse_flag) {
    vfc_entry *last = nullptr;
    for (vfc_entry *entry = vfc_list_head; entry != nullptr; entry = entry->next) {
        if (entry->length == length && entry->inverse_flag == inverse_flag) return entry->plan;
        last = entry;
    }

    if (length < 1) return nullptr;
    const uint64_t plan_need = complex_plan_need(length);
    const uint64_t block_bytes = sizeof(vfc_entry) + plan_need;
    if (!fits_byte_count(plan_need) || static_cast<size_t>(block_bytes) != block_bytes) {
        return nullptr;
    }
    vfc_entry *entry = static_cast<vfc_entry *>(allocate(static_cast<size_t>(block_bytes)));
    if (entry == nullptr) return nullptr;
    entry->plan = reinterpret_cast<vorn_fft_plan *>(entry + 1);
    build_complex_plan(entry->plan, length, inverse_flag);
    entry->next = nullptr;
    entry->length = length;
    entry->inverse_flag = inverse_flag;
    if (last == nullptr) {
        vfc_list_head = entry;
    } else {
        last->next = entry;
    }
    return entry->plan;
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

VORNFFT_API void vfc_cleanup(void) {
    using namespace vornfft;
    vfc_entry *entry = vfc_list_head;
    while (entry != nullptr) {
        vfc_entry *next = entry->next;
        release(entry);
        entry = next;
    }
    vfc_list_head = nullptr;
}

}  // extern "C"
