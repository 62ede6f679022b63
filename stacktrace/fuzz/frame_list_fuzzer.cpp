// Fuzzes the frame-list rendering of quarn_stacktrace_basic with address arrays decoded from the
// input: arbitrary values, null, small numbers, the top of the address space, and addresses in
// and near this program's code, the library's code, the C library's code, the heap and the
// stack. The array lies on the heap with exactly its entries, so AddressSanitizer sees any read
// past it.
//
// Every text is checked line by line: one line per frame, each "<space if below 10><index># 0x"
// with the address in the full width of upper-case digits, then either nothing or " in " and a
// non-empty path; addresses in a known module name that module, addresses that no module
// can hold (null, small numbers, the stack) name none; every line matches the single-frame text;
// rendering twice gives the same text. A count whose reservation cannot be made throws
// std::length_error without reading the array.
#include <dlfcn.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <quarn/stacktrace/frame.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quarn::stacktrace::frame;

[[noreturn]] void fail(const char *what, const std::string &detail = std::string()) {
    fprintf(stderr, "frame list fuzzer: %s\n%s\n", what, detail.c_str());
    abort();
}

void check(bool condition, const char *what, const std::string &detail = std::string()) {
    if (!condition) fail(what, detail);
}

// Reads the fuzz input front to back; past its end every read gives 0.
class byte_reader {
public:
    byte_reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uintptr_t word() {
        uintptr_t value = 0;
        for (size_t i = 0; i < sizeof value; ++i) value |= static_cast<uintptr_t>(u8()) << (8 * i);
        return value;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t position_ = 0;
};

// What the module part of an address's text must be.
enum class module_kind { any, none, this_program, library_of };

struct address_case {
    const void *address;
    module_kind module;
    const void *module_anchor;  // for library_of: a function in the module expected
};

__attribute__((noinline)) void function_in_this_program() { asm volatile(""); }

std::string this_program_path() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    check(length > 0, "cannot read /proc/self/exe");
    return std::string(path, static_cast<size_t>(length));
}

// The path of the module that holds `anchor`: the one the loader lists for a shared object, the
// absolute path for the program itself.
std::string module_path_of(const void *anchor) {
    Dl_info info, program;
    check(dladdr(anchor, &info) != 0 && info.dli_fname != nullptr, "dladdr found no module");
    check(dladdr(reinterpret_cast<const void *>(&function_in_this_program), &program) != 0,
          "dladdr does not find this program");
    return info.dli_fbase == program.dli_fbase ? this_program_path() : info.dli_fname;
}

address_case read_address(byte_reader &in, int *stack_variable, void *heap_block) {
    using single = std::string (*)(const frame &);
    const single library_function = &quarn::stacktrace::to_string;
    const uintptr_t offset = in.u8() % 16;
    switch (in.u8() % 9) {
        case 0: return {reinterpret_cast<const void *>(in.word()), module_kind::any, nullptr};
        case 1: return {nullptr, module_kind::none, nullptr};
        case 2:
            return {reinterpret_cast<const void *>(uintptr_t{1} + in.u16()), module_kind::none,
                    nullptr};
        case 3:
            return {reinterpret_cast<const void *>(UINTPTR_MAX - in.u16()), module_kind::none,
                    nullptr};
        case 4:
            return {reinterpret_cast<const char *>(&function_in_this_program) + offset,
                    module_kind::this_program, nullptr};
        case 5:
            return {reinterpret_cast<const char *>(library_function) + offset,
                    module_kind::library_of, reinterpret_cast<const void *>(library_function)};
        case 6:
            return {reinterpret_cast<const char *>(&getpid) + offset, module_kind::library_of,
                    reinterpret_cast<const void *>(&getpid)};
        case 7: return {stack_variable, module_kind::none, nullptr};
        default: return {static_cast<char *>(heap_block) + offset, module_kind::any, nullptr};
    }
}

std::string hex_digits(const void *address) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    for (size_t i = 0; i < 2 * sizeof value; ++i) {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    }
    return text;
}

// Checks one frame text (without index and line feed) against what its address must give.
void check_frame_text(const std::string &text, const address_case &c) {
    const std::string address = "0x" + hex_digits(c.address);
    check(text.compare(0, address.size(), address) == 0, "the address is not rendered in full",
          text);
    const std::string rest = text.substr(address.size());
    if (rest.empty()) {
        check(c.module == module_kind::any || c.module == module_kind::none,
              "an address in a loaded module is rendered without its module", text);
        return;
    }
    check(rest.compare(0, 4, " in ") == 0 && rest.size() > 4,
          "the module part is not \" in \" and a path", text);
    check(rest.find('\n') == std::string::npos, "a frame text holds a line feed", text);
    const std::string path = rest.substr(4);
    switch (c.module) {
        case module_kind::none: fail("an address outside every module names a module", text);
        case module_kind::this_program:
            check(path == this_program_path(), "the program is not named by its path", text);
            break;
        case module_kind::library_of:
            check(path == module_path_of(c.module_anchor), "a module is not named by its path",
                  text);
            break;
        case module_kind::any: break;
    }
}

void check_list(const std::vector<address_case> &cases) {
    const size_t count = cases.size();
    frame *frames = static_cast<frame *>(malloc(count == 0 ? 1 : count * sizeof(frame)));
    check(frames != nullptr, "test allocation failed");
    for (size_t i = 0; i < count; ++i) frames[i] = frame(cases[i].address);

    const std::string text = quarn::stacktrace::detail::to_string(frames, count);
    check(text == quarn::stacktrace::detail::to_string(frames, count),
          "rendering the same frames twice gives different texts");
    free(frames);
    if (count == 0) {
        check(text.empty(), "an empty list is not rendered as an empty text", text);
        return;
    }
    check(text.back() == '\n', "the last line does not end in a line feed", text);

    size_t line_start = 0;
    for (size_t j = 0; j < count; ++j) {
        const size_t line_end = text.find('\n', line_start);
        check(line_end != std::string::npos, "fewer lines than frames", text);
        const std::string line = text.substr(line_start, line_end - line_start);
        const std::string prefix = (j < 10 ? " " : "") + std::to_string(j) + "# ";
        check(line.compare(0, prefix.size(), prefix) == 0, "a line does not start with its index",
              line);
        const std::string frame_text = line.substr(prefix.size());
        check_frame_text(frame_text, cases[j]);
        const std::string single = quarn::stacktrace::to_string(frame(cases[j].address));
        if (cases[j].address == nullptr) {
            check(single.empty(), "a single null frame is not rendered as an empty text", single);
        } else {
            check(single == frame_text, "a single frame's text differs from its line", line);
        }
        line_start = line_end + 1;
    }
    check(line_start == text.size(), "more lines than frames", text);
}

// Counts whose reservation of 64 characters per frame exceeds the string's largest size, or
// wraps around, must throw before anything reads the (one-entry) array.
void check_oversized_count(byte_reader &in) {
    const size_t lowest = std::string().max_size() / 64 + 1;
    static const size_t extra[] = {0, 1, SIZE_MAX / 64, SIZE_MAX - lowest};
    const size_t count = lowest + extra[in.u8() % 4];
    frame *one = static_cast<frame *>(malloc(sizeof(frame)));
    check(one != nullptr, "test allocation failed");
    *one = frame(reinterpret_cast<const void *>(&function_in_this_program));
    bool thrown = false;
    try {
        (void)quarn::stacktrace::detail::to_string(one, count);
    } catch (const std::length_error &) {
        thrown = true;
    }
    free(one);
    check(thrown, "an oversized count did not throw std::length_error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    byte_reader in(data, size);
    const uint8_t shape = in.u8();
    if (shape == 0xFF) {
        check_oversized_count(in);
        return 0;
    }
    // Mostly short lists; sometimes long enough for three-digit indices.
    const size_t count = shape < 0xF0 ? shape % 24 : 100 + in.u8();
    int stack_variable = 0;
    void *heap_block = malloc(64);
    check(heap_block != nullptr, "test allocation failed");
    std::vector<address_case> cases;
    cases.reserve(count);
    for (size_t i = 0; i < count; ++i) cases.push_back(read_address(in, &stack_variable, heap_block));
    check_list(cases);
    free(heap_block);
    return 0;
}
