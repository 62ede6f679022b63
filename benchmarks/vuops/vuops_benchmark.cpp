// Push/pop pairs on one shared stack, and VU_malloc/VU_free pairs beside malloc/free of the
// same sizes, on 1 and 2 threads. Items per second count pairs.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vuops.h"

namespace {

VU_stack_anchor shared_stack;

// Each thread pushes one element and pops one, whichever is on top; the stack never runs
// empty under a thread that has just pushed.
void BM_StackPushPop(benchmark::State &state) {
    struct Element {
        void *link;
        char pad[64 - sizeof(void *)];
    };
    static Element elements[64];
    void *mine = &elements[state.thread_index() % 64].link;
    for (auto _ : state) {
        VU_stack_push_release(&shared_stack, mine);
        mine = VU_stack_pop_acquire(&shared_stack);
        benchmark::DoNotOptimize(mine);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StackPushPop)->Threads(1)->Threads(2)->UseRealTime();

void BM_VuMallocFree(benchmark::State &state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void *p = VU_malloc(size);
        benchmark::DoNotOptimize(p);
        VU_free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GlibcMallocFree(benchmark::State &state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void *p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// Sizes from the small classes up to a 16 KiB block.
#define VUOPS_ALLOCATION_SIZES Arg(8)->Arg(100)->Arg(1000)->Arg(10000)
BENCHMARK(BM_VuMallocFree)->VUOPS_ALLOCATION_SIZES->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_GlibcMallocFree)->VUOPS_ALLOCATION_SIZES->Threads(1)->Threads(2)->UseRealTime();

} // namespace
