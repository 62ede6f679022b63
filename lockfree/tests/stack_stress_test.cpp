// Many threads popping and pushing back one shared set of elements.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "stress_support.h"
#include "vuops.h"

namespace {

using vuops_test::Random;
using vuops_test::StartLine;

struct Element {
    void *link = nullptr;
    std::atomic<int> held{0};  // 1 while some thread has it popped
    std::uint64_t payload[4] = {};
};

Element *element_of(void *link) {
    return reinterpret_cast<Element *>(static_cast<char *>(link) - offsetof(Element, link));
}

struct Errors {
    std::atomic<long> duplicates{0};  // an element popped while another thread held it
    std::atomic<long> torn{0};        // payload not as its last owner wrote it before pushing
};

// Takes ownership of a popped element and checks what the previous owner left in it.
void receive(Element *e, Errors &errors) {
    if (e->held.exchange(1, std::memory_order_relaxed) != 0) {
        errors.duplicates.fetch_add(1);
    }
    const std::uint64_t first = e->payload[0];
    for (std::uint64_t word : e->payload) {
        if (word != first) {
            errors.torn.fetch_add(1);
            break;
        }
    }
}

// Writes the payload (plain stores the push must publish) and gives the element back.
void give_back(VU_stack_anchor *stack, Element *e, std::uint64_t tag) {
    for (std::uint64_t &word : e->payload) {
        word = tag;
    }
    e->held.store(0, std::memory_order_relaxed);
    VU_stack_push_release(stack, &e->link);
}

class StackStressTest : public ::testing::TestWithParam<int> {};

// Contract: concurrent pushes and pops never lose or duplicate an element, even when an
// element is popped and pushed back between another thread's read and its swap, and what a
// thread writes to an element before pushing it is what the next popper finds.
TEST_P(StackStressTest, SharedElementsAreNeverLostOrDuplicated) {
    const int threads = GetParam();
    const std::size_t element_count = static_cast<std::size_t>(threads) + 2;
    const long iterations = vuops_test::scaled_iterations(400000 / threads);

    VU_stack_anchor stack;
    VU_stack_init(&stack);
    std::vector<Element> elements(element_count);
    for (Element &e : elements) {
        VU_stack_push_release(&stack, &e.link);
    }

    Errors errors;
    std::atomic<unsigned long> successful_pops{0};
    StartLine start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            Random random(static_cast<std::uint64_t>(t));
            unsigned long pops = 0;
            start.arrive_and_wait();
            for (long i = 0; i < iterations; ++i) {
                const std::uint64_t tag = static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint64_t>(i);
                void *first = VU_stack_pop_acquire(&stack);
                if (first == nullptr) {
                    continue;
                }
                ++pops;
                receive(element_of(first), errors);
                if (random.next() % 2 == 0) {
                    // Pop a second element, then push the first back before the second: the
                    // old top returns with a new successor while other threads may still hold
                    // a snapshot of it with the old one, the case an unguarded stack gets wrong.
                    void *second = VU_stack_pop_acquire(&stack);
                    if (second != nullptr) {
                        ++pops;
                        receive(element_of(second), errors);
                    }
                    give_back(&stack, element_of(first), tag);
                    if (second != nullptr) {
                        give_back(&stack, element_of(second), tag);
                    }
                } else {
                    give_back(&stack, element_of(first), tag);
                }
            }
            successful_pops.fetch_add(pops);
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }

    EXPECT_EQ(errors.duplicates.load(), 0);
    EXPECT_EQ(errors.torn.load(), 0);
    EXPECT_EQ(stack.pop_count, static_cast<std::uintptr_t>(successful_pops.load()))
        << "every successful pop, and nothing else, advances the count";

    std::vector<int> times_seen(element_count, 0);
    std::size_t on_stack = 0;
    for (void *link = VU_stack_head_ptr(&stack); link != nullptr && on_stack <= element_count;
         link = VU_stack_next_ptr(*static_cast<void **>(link))) {
        Element *e = element_of(link);
        ASSERT_GE(e, elements.data());
        ASSERT_LT(e, elements.data() + element_count);
        ++times_seen[static_cast<std::size_t>(e - elements.data())];
        ++on_stack;
    }
    EXPECT_EQ(on_stack, element_count);
    for (std::size_t i = 0; i < element_count; ++i) {
        EXPECT_EQ(times_seen[i], 1) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, StackStressTest, ::testing::Values(2, 3, 4, 8),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "_threads";
                         });

} // namespace
