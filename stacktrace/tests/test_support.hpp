// Helpers that build the expected texts of the stack-trace tests by other means than the
// library: formatted output for the digits, and the platform's own module queries.
#ifndef QUARN_STACKTRACE_TEST_SUPPORT_HPP
#define QUARN_STACKTRACE_TEST_SUPPORT_HPP

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <filesystem>
#endif

namespace quarn_test {

// "0x" and the address in upper-case hexadecimal, zero-filled to the pointer width.
inline std::string hex_text(std::uintptr_t value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "0x%0*" PRIXPTR, static_cast<int>(sizeof(void*) * 2),
                  value);
    return buffer;
}

inline std::string hex_text(const void* address) {
    return hex_text(reinterpret_cast<std::uintptr_t>(address));
}

// Absolute path of the running test program.
inline std::string executable_path() {
#if defined(_WIN32)
    char buffer[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return buffer;
#else
    return std::filesystem::read_symlink("/proc/self/exe").string();
#endif
}

// Path of the shared library that holds `address`, as the loader names it; empty when none.
// Not meant for addresses inside the main program.
inline std::string library_path_of(const void* address) {
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module)) {
        return {};
    }
    char buffer[MAX_PATH] = {};
    GetModuleFileNameA(module, buffer, MAX_PATH);
    return buffer;
#else
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
#endif
}

// Whether exported_function_of can name functions on this platform.
#if defined(_WIN32)
inline constexpr bool names_exported_functions = false;
#else
inline constexpr bool names_exported_functions = true;
#endif

// Mangled name of the exported function that holds `address`, where the platform can tell;
// empty otherwise.
inline std::string exported_function_of(const void* address) {
#if defined(_WIN32)
    (void)address;
    return {};
#else
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) {
        return {};
    }
    return info.dli_sname;
#endif
}

inline bool is_absolute_path(const std::string& path) {
#if defined(_WIN32)
    return path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
#else
    return !path.empty() && path[0] == '/';
#endif
}

}  // namespace quarn_test

#endif  // QUARN_STACKTRACE_TEST_SUPPORT_HPP
