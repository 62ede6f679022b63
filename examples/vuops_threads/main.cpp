// vuops_threads: producer threads send messages to consumer threads through one shared vuops
// stack, each message in a block from the vuops allocator.
//
// A producer takes a block of the message's size from VU_malloc, writes the message into it
// and pushes it (VU_stack_push_release). A consumer pops blocks (VU_stack_pop_acquire), checks
// every byte and gives the block back (VU_free), where the next producer that asks for that
// size finds it. No thread takes a lock. The release push and the acquire pop make everything
// the producer wrote visible to the consumer that pops the block.
//
// Usage: vuops_threads [PRODUCERS CONSUMERS MESSAGES_PER_PRODUCER]   (default: 4 4 10000)
// Prints a summary and exits with 0 when every message arrived exactly once and intact.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <vuops.h>

namespace {

// A message as it lies in its block, followed by payload_size bytes of payload, each derived
// from producer and sequence. The link word comes first: the stack names an element by the
// address of its link word, so that address is the block's address too.
struct message {
    void* link;
    std::uint32_t producer;
    std::uint32_t sequence;
    std::uint32_t payload_size;

    unsigned char* payload() { return reinterpret_cast<unsigned char*>(this + 1); }
};

unsigned char payload_byte(std::uint32_t producer, std::uint32_t sequence, std::uint32_t i) {
    return static_cast<unsigned char>(producer * 31 + sequence * 7 + i);
}

// Payloads from 0 to 240 bytes: the messages use several of the allocator's size classes.
std::uint32_t payload_size_of(std::uint32_t sequence) { return (sequence % 16) * 16; }

struct shared_state {
    VU_stack_anchor mailbox{};  // all words zero: an empty stack
    std::uint32_t producers = 0;
    std::uint32_t messages_per_producer = 0;
    std::unique_ptr<std::atomic<std::uint8_t>[]> seen;  // one flag per message
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> duplicates{0};
    std::atomic<std::uint64_t> damaged{0};
};

void produce(shared_state& state, std::uint32_t producer) {
    for (std::uint32_t sequence = 0; sequence < state.messages_per_producer; ++sequence) {
        const std::uint32_t size = payload_size_of(sequence);
        void* block;
        // A null block means that the allocator's fixed region has no free block of this size
        // just now: the consumers give blocks back, so wait for one.
        while ((block = VU_malloc(sizeof(message) + size)) == nullptr) {
            std::this_thread::yield();
        }
        auto* m = static_cast<message*>(block);
        m->producer = producer;
        m->sequence = sequence;
        m->payload_size = size;
        for (std::uint32_t i = 0; i < size; ++i) {
            m->payload()[i] = payload_byte(producer, sequence, i);
        }
        VU_stack_push_release(&state.mailbox, &m->link);
    }
}

void consume(shared_state& state, std::uint64_t total) {
    while (state.received.load(std::memory_order_relaxed) < total) {
        void* link = VU_stack_pop_acquire(&state.mailbox);
        if (link == nullptr) {
            std::this_thread::yield();
            continue;
        }
        auto* m = static_cast<message*>(link);
        bool intact = m->producer < state.producers &&
                      m->sequence < state.messages_per_producer &&
                      m->payload_size == payload_size_of(m->sequence);
        for (std::uint32_t i = 0; intact && i < m->payload_size; ++i) {
            intact = m->payload()[i] == payload_byte(m->producer, m->sequence, i);
        }
        if (!intact) {
            state.damaged.fetch_add(1, std::memory_order_relaxed);
        } else {
            const std::uint64_t index =
                std::uint64_t{m->producer} * state.messages_per_producer + m->sequence;
            if (state.seen[index].exchange(1, std::memory_order_relaxed) != 0) {
                state.duplicates.fetch_add(1, std::memory_order_relaxed);
            }
        }
        VU_free(m);
        state.received.fetch_add(1, std::memory_order_relaxed);
    }
}

bool parse_count(const char* text, std::uint32_t low, std::uint32_t high, std::uint32_t& out) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t producers = 4, consumers = 4, per_producer = 10000;
    if (argc != 1 && argc != 4) {
        std::fprintf(stderr, "usage: vuops_threads [PRODUCERS CONSUMERS MESSAGES_PER_PRODUCER]\n");
        return 2;
    }
    if (argc == 4 && !(parse_count(argv[1], 1, 64, producers) &&
                       parse_count(argv[2], 1, 64, consumers) &&
                       parse_count(argv[3], 1, 1000000, per_producer))) {
        std::fprintf(stderr, "vuops_threads: thread counts from 1 to 64, messages from 1 to "
                             "1000000\n");
        return 2;
    }

    shared_state state;
    state.producers = producers;
    state.messages_per_producer = per_producer;
    const std::uint64_t total = std::uint64_t{producers} * per_producer;
    state.seen = std::make_unique<std::atomic<std::uint8_t>[]>(total);

    std::vector<std::thread> threads;
    for (std::uint32_t c = 0; c < consumers; ++c) {
        threads.emplace_back(consume, std::ref(state), total);
    }
    for (std::uint32_t p = 0; p < producers; ++p) {
        threads.emplace_back(produce, std::ref(state), p);
    }
    for (auto& t : threads) t.join();

    std::uint64_t missing = 0;
    for (std::uint64_t i = 0; i < total; ++i) missing += state.seen[i].load() == 0 ? 1 : 0;

    std::printf("%u producers and %u consumers, one vuops stack (lock-free: %s) and allocator\n",
                producers, consumers, VU_stack_is_lock_free() ? "yes" : "no");
    std::printf("sent %llu messages, received %llu: %llu missing, %llu twice, %llu damaged\n",
                static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(state.received.load()),
                static_cast<unsigned long long>(missing),
                static_cast<unsigned long long>(state.duplicates.load()),
                static_cast<unsigned long long>(state.damaged.load()));
    return missing == 0 && state.duplicates.load() == 0 && state.damaged.load() == 0 ? 0 : 1;
}
