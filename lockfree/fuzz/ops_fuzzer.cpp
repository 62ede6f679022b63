// Fuzzes vuops with sequences of stack and allocator operations decoded from the input, each
// checked against a simple model:
//   - the stacks: a vector per stack record (the top at the back), the pop counter of each
//     record, and which element is on which stack. Elements carry guard words on both sides of
//     their link word, which the stack must never touch.
//   - the allocator: the set of live blocks, which must never overlap, each filled with its own
//     byte pattern that must be intact when it is freed; the size class that each request must
//     get (from the header word and the alignment); and, per class, the blocks this input freed,
//     the most recent of which the next request of that class must get back.
// The allocator's region is process-wide and never shrinks, so every input frees all its blocks
// before it ends, and keeps at most two chunks' worth of blocks of each class alive: the
// 13 to 14 classes served then never need more than the 34 chunks of the region, so a request
// the model expects to succeed must succeed in every later input too.
// Any disagreement aborts with a message, which libFuzzer reports as a crash with its input.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <map>
#include <vector>

#include "vuops.h"

namespace {

[[noreturn]] void fail(const char *what) {
    fprintf(stderr, "vuops fuzzer: %s\n", what);
    abort();
}

void check(bool condition, const char *what) {
    if (!condition) fail(what);
}

// Reads the fuzz input front to back; past its end every read gives 0.
class byte_reader {
public:
    byte_reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool done() const { return position_ >= size_; }
    uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }

private:
    const uint8_t *data_;
    size_t size_;
    size_t position_ = 0;
};

// ----- the stacks --------------------------------------------------------------------------

constexpr int kStacks = 3;
constexpr int kElements = 24;
constexpr uintptr_t kGuard = 0x5AA5C33C0FF01EE1u;

// The stack may write the link word and nothing else of an element.
struct element {
    uintptr_t before = kGuard;
    void *link = nullptr;
    uintptr_t after = kGuard;
};

struct stack_model {
    std::vector<int> elements;  // element numbers, bottom first
    uintptr_t pop_count = 0;
};

class stacks_under_test {
public:
    stacks_under_test() {
        for (auto &anchor : anchors_) VU_stack_init(&anchor);
        for (auto &where : on_stack_) where = -1;
    }

    void push(int s, int e) {
        if (on_stack_[e] >= 0) return;  // an element sits on one stack at a time
        void *previous_head = VU_stack_head_ptr(&anchors_[s]);
        VU_stack_push_release(&anchors_[s], &elements_[e].link);
        check(elements_[e].link == previous_head, "a push did not link to the previous head");
        models_[s].elements.push_back(e);
        on_stack_[e] = s;
    }

    void pop(int s) {
        void *popped = VU_stack_pop_acquire(&anchors_[s]);
        stack_model &model = models_[s];
        if (model.elements.empty()) {
            check(popped == nullptr, "a pop of an empty stack returned an element");
            return;
        }
        const int e = model.elements.back();
        check(popped == &elements_[e].link, "a pop did not return the last element pushed");
        model.elements.pop_back();
        on_stack_[e] = -1;
        ++model.pop_count;
    }

    // Walks the stack from its head without removing anything.
    void walk(int s) {
        const stack_model &model = models_[s];
        void *link = VU_stack_head_ptr(&anchors_[s]);
        for (size_t i = model.elements.size(); i-- > 0;) {
            check(link == &elements_[model.elements[i]].link, "a walk met another element");
            link = VU_stack_next_ptr(*static_cast<void **>(link));
        }
        check(link == nullptr, "a walk did not end at the bottom element");
    }

    void init(int s) {
        VU_stack_init(&anchors_[s]);
        for (int e : models_[s].elements) on_stack_[e] = -1;
        models_[s] = stack_model{};
    }

    // Moves the pop counter close to its wrap-around, as the owner of the record may.
    void near_wrap(int s, uint8_t distance) {
        anchors_[s].pop_count = UINTPTR_MAX - distance;
        models_[s].pop_count = UINTPTR_MAX - distance;
    }

    void check_records() const {
        for (int s = 0; s < kStacks; ++s) {
            check(anchors_[s].pop_count == models_[s].pop_count, "the pop counter is off");
            check(anchors_[s].reserved[0] == 0 && anchors_[s].reserved[1] == 0,
                  "a reserved word of the stack record was written");
            const void *expected_head =
                models_[s].elements.empty() ? nullptr : &elements_[models_[s].elements.back()].link;
            check(VU_stack_head_ptr(&anchors_[s]) == expected_head, "the head is off");
        }
        for (const element &e : elements_) {
            check(e.before == kGuard && e.after == kGuard, "the stack wrote outside a link word");
        }
    }

private:
    VU_stack_anchor anchors_[kStacks];
    element elements_[kElements];
    stack_model models_[kStacks];
    int on_stack_[kElements];
};

// ----- the allocator -----------------------------------------------------------------------

constexpr size_t kWord = sizeof(void *);
constexpr size_t kChunk = 65536;
constexpr size_t kLargestServedClass = 15;

// The class a request must get, or 0 when it must be refused.
unsigned expected_class(size_t size) {
    if (size > kChunk - kWord) return 0;
    unsigned k = 0;
    while ((size_t{1} << k) < size + kWord) ++k;
    return k <= kLargestServedClass ? k : 0;
}

size_t blocks_per_chunk(unsigned k) { return (kChunk - (16 - kWord)) >> k; }

size_t read_size(byte_reader &in) {
    static const size_t edges[] = {0, 1, 4, 8, 12, 32768 - kWord, 32768 - kWord + 1,
                                   kChunk - kWord, kChunk - kWord + 1, SIZE_MAX};
    switch (in.u8() % 4) {
        case 0: return in.u8();
        case 1: return in.u16() % 4096;
        case 2: return in.u16();
        default: return edges[in.u8() % 10] + (in.u8() % 3);
    }
}

struct live_block {
    unsigned size_class;
    unsigned char pattern;
};

class allocator_under_test {
public:
    void allocate(size_t size) {
        const unsigned k = expected_class(size);
        if (k == 0) {
            check(VU_malloc(size) == nullptr, "a request the allocator cannot serve succeeded");
            return;
        }
        if (live_per_class_[k] >= 2 * blocks_per_chunk(k)) return;  // keeps the region ample
        unsigned char *p = static_cast<unsigned char *>(VU_malloc(size));
        check(p != nullptr, "a request that fits the region was refused");

        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        const size_t alignment = k >= 4 ? 16 : size_t{1} << k;
        check(address % alignment == 0, "a block is not aligned for its class");
        uintptr_t header;
        memcpy(&header, p - kWord, sizeof header);
        check(header == k, "the header word does not hold the block's class");

        std::vector<unsigned char *> &freed = freed_[k];
        if (!freed.empty()) {
            check(p == freed.back(), "a request did not get back the block freed last");
            freed.pop_back();
        }
        const uintptr_t start = address - kWord;
        const uintptr_t end = start + (uintptr_t{1} << k);
        auto next = live_.lower_bound(start);
        check(next == live_.end() || next->first >= end, "two live blocks overlap");
        if (next != live_.begin()) {
            auto previous = std::prev(next);
            check(previous->first + (uintptr_t{1} << previous->second.size_class) <= start,
                  "two live blocks overlap");
        }
        const unsigned char pattern = static_cast<unsigned char>(++pattern_counter_ | 1u);
        memset(p, pattern, (size_t{1} << k) - kWord);
        live_[start] = live_block{k, pattern};
        ++live_per_class_[k];
    }

    void release(size_t index) {
        if (live_.empty()) return;
        auto block = live_.begin();
        std::advance(block, static_cast<ptrdiff_t>(index % live_.size()));
        release(block);
    }

    void release_all() {
        while (!live_.empty()) release(live_.begin());
        for (auto &freed : freed_) freed.clear();
    }

private:
    void release(std::map<uintptr_t, live_block>::iterator block) {
        unsigned char *p = reinterpret_cast<unsigned char *>(block->first + kWord);
        const unsigned k = block->second.size_class;
        const size_t usable = (size_t{1} << k) - kWord;
        for (size_t i = 0; i < usable; ++i) {
            if (p[i] != block->second.pattern) fail("a live block was written by someone else");
        }
        VU_free(p);
        freed_[k].push_back(p);
        --live_per_class_[k];
        live_.erase(block);
    }

    std::map<uintptr_t, live_block> live_;  // by block start (the header word)
    size_t live_per_class_[17] = {};
    std::vector<unsigned char *> freed_[17];
    unsigned pattern_counter_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    byte_reader in(data, size);
    stacks_under_test stacks;
    allocator_under_test allocator;
    check(VU_stack_is_lock_free() == 1, "the stack does not report itself lock-free");

    while (!in.done()) {
        const uint8_t op = in.u8();
        const int s = in.u8() % kStacks;
        switch (op % 10) {
            case 0:
            case 1: stacks.push(s, in.u8() % kElements); break;
            case 2: stacks.pop(s); break;
            case 3: stacks.walk(s); break;
            case 4: stacks.init(s); break;
            case 5: stacks.near_wrap(s, in.u8() % 4); break;
            case 6:
            case 7: allocator.allocate(read_size(in)); break;
            case 8: allocator.release(in.u16()); break;
            default: VU_free(nullptr); VU_malloc_enable_mmap(); break;
        }
        stacks.check_records();
    }
    allocator.release_all();
    return 0;
}
