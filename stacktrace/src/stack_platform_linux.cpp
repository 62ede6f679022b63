// Stack capture and module lookup on Linux: the compiler runtime's unwinder walks the stack
// from its unwind tables (so code built without frame pointers is walked too), and the dynamic
// loader's list of loaded objects tells which module holds an address.
#include "stack_platform.hpp"

#include <cstdint>
#include <cstring>

#include <link.h>
#include <unistd.h>
#include <unwind.h>

namespace quarn::stacktrace::platform {
namespace {

struct capture_state {
    const void** out;
    std::size_t capacity;
    std::size_t skip;
    std::size_t count;
};

_Unwind_Reason_Code record_frame(struct _Unwind_Context* context, void* argument) {
    auto* state = static_cast<capture_state*>(argument);
    const auto ip = _Unwind_GetIP(context);
    if (ip == 0) {
        return _URC_END_OF_STACK;  // the outermost frame has no caller
    }
    if (state->skip > 0) {
        --state->skip;
        return _URC_NO_REASON;
    }
    state->out[state->count++] = reinterpret_cast<const void*>(ip);
    return state->count == state->capacity ? _URC_END_OF_STACK : _URC_NO_REASON;
}

// The object found by find_module, and where its path goes.
struct module_search {
    std::uintptr_t address;
    char* path;
    std::size_t capacity;
    std::size_t length;
    bool found;
    bool is_main_program;
};

std::size_t copy_cut(const char* text, char* path, std::size_t capacity) {
    std::size_t length = std::strlen(text);
    if (length >= capacity) {
        length = capacity - 1;
    }
    std::memcpy(path, text, length);
    path[length] = '\0';
    return length;
}

int find_module(struct dl_phdr_info* info, std::size_t, void* argument) {
    auto* search = static_cast<module_search*>(argument);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) {
            continue;
        }
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (search->address - start < segment.p_memsz) {  // start <= address < start + size
            search->found = true;
            // The loader lists the main program first, under an empty name.
            search->is_main_program = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
            if (!search->is_main_program) {
                // Copied while the loader holds its lock, so an unload cannot free the name.
                search->length = copy_cut(info->dlpi_name, search->path, search->capacity);
            }
            return 1;
        }
    }
    return 0;
}

}  // namespace

__attribute__((noinline)) std::size_t capture_return_addresses(const void** out,
                                                              std::size_t capacity,
                                                              std::size_t skip) noexcept {
    if (capacity == 0) {
        return 0;
    }
    // The unwinder's first frame is this function; the caller's frame comes next.
    capture_state state{out, capacity, skip + 1, 0};
    if (state.skip == 0) {
        return 0;  // skip + 1 wrapped around: every frame is skipped
    }
    _Unwind_Backtrace(record_frame, &state);
    // Keeps the call above from becoming the last act of this function, so that its frame
    // stays on the stack while it is walked.
    asm volatile("" ::: "memory");
    return state.count;
}

std::size_t module_path(const void* address, char* path, std::size_t capacity) noexcept {
    path[0] = '\0';
    module_search search{reinterpret_cast<std::uintptr_t>(address), path, capacity, 0, false,
                         false};
    dl_iterate_phdr(find_module, &search);
    if (!search.found) {
        return 0;
    }
    if (search.is_main_program) {
        // The loader knows the main program only by the name it was started with, which may
        // be relative; the kernel gives its absolute path.
        const ssize_t length = readlink("/proc/self/exe", path, capacity - 1);
        if (length <= 0) {
            path[0] = '\0';
            return 0;
        }
        path[length] = '\0';
        return static_cast<std::size_t>(length);
    }
    return search.length;
}

}  // namespace quarn::stacktrace::platform
