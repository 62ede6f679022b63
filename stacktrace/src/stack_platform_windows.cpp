// Stack capture and module lookup on Windows: the system's stack walker, the virtual-memory
// query for the allocation that holds an address, and the loader's file name of that module.
#include "stack_platform.hpp"

#include <climits>

#include <windows.h>

namespace quarn::stacktrace::platform {

// How many frames the system's walker reports before the return point inside the caller of
// capture_return_addresses. Windows (and 64-bit Wine) starts the walk at the return point inside
// the function that calls the walker, here capture_return_addresses itself: one frame. 32-bit
// Wine starts one frame further out, at that function's own return point: none. Asked for one
// frame from here, the walker tells which: by whether it reports this function's own return
// address.
__attribute__((noinline)) static ULONG frames_before_caller() noexcept {
    void* first = nullptr;
    const USHORT count = RtlCaptureStackBackTrace(0, 1, &first, nullptr);
    // Keeps the call above from becoming the last act of this function (see below).
    asm volatile("" ::: "memory");
    return count == 1 && first == __builtin_return_address(0) ? 0 : 1;
}

__attribute__((noinline)) std::size_t capture_return_addresses(const void** out,
                                                              std::size_t capacity,
                                                              std::size_t skip) noexcept {
    if (capacity == 0 || skip >= ULONG_MAX) {
        return 0;
    }
    // Skip this function's own frame where the walker reports it, so that the first address
    // is the return point inside our caller.
    const ULONG frames_to_skip = static_cast<ULONG>(skip) + frames_before_caller();
    const ULONG frames_to_capture =
        capacity > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(capacity);
    const USHORT count = RtlCaptureStackBackTrace(frames_to_skip, frames_to_capture,
                                                  const_cast<void**>(out), nullptr);
    // Keeps the call above from becoming the last act of this function, so that its frame
    // stays on the stack while it is walked.
    asm volatile("" ::: "memory");
    return count;
}

std::size_t module_path(const void* address, char* path, std::size_t capacity) noexcept {
    path[0] = '\0';
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(address, &region, sizeof region) == 0) {
        return 0;
    }
    // A free region has no allocation base; asking the loader for the file of a null module
    // would name the executable, so such an address is in no module.
    if (region.State == MEM_FREE || region.AllocationBase == nullptr) {
        return 0;
    }
    const DWORD size = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    const DWORD length =
        GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), path, size);
    if (length == 0 || path[0] == '\0') {
        return 0;
    }
    // A path that does not fit is cut; make sure it is terminated whatever the system did.
    if (length >= size) {
        path[size - 1] = '\0';
        return size - 1;
    }
    return length;
}

}  // namespace quarn::stacktrace::platform
