// Inputs and output hashes that are the same bytes on every target, for the cross-target listing.
#ifndef VORNFFT_TESTS_FIXED_INPUTS_H
#define VORNFFT_TESTS_FIXED_INPUTS_H

#include <cstdint>
#include <cstring>
#include <string>

namespace cross_target {

// A 64-bit FNV-1a hash. Doubles enter as the eight bytes of their bit pattern in little-endian
// order, whatever the byte order of the machine.
class Fnv1a {
  public:
    void add_byte(unsigned char byte) {
        value_ ^= byte;
        value_ *= 0x100000001b3ULL;
    }
    void add(const std::string &text) {
        for (char c : text) add_byte(static_cast<unsigned char>(c));
    }
    void add(double x) {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int i = 0; i < 8; ++i) add_byte(static_cast<unsigned char>(bits >> (8 * i)));
    }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// A fixed sequence of doubles from a seed, made with integer arithmetic (splitmix64) and exact
// conversions only: each value is a signed integer of up to 53 bits, which converts to double
// exactly, times a power of two from 2^-56 to 2^-49, which is exact too. So the values lie in
// [-8, 8), spread over several exponents, most of them with all 53 significant bits in use.
class FixedInputs {
  public:
    explicit FixedInputs(std::uint64_t seed) : state_(seed) {}

    double next() {
        const std::uint64_t bits = next_bits();
        const std::int64_t integer =
            static_cast<std::int64_t>(bits >> 11) - (std::int64_t{1} << 52);  // [-2^52, 2^52)
        static constexpr double kScales[8] = {0x1p-56, 0x1p-55, 0x1p-54, 0x1p-53,
                                              0x1p-52, 0x1p-51, 0x1p-50, 0x1p-49};
        return static_cast<double>(integer) * kScales[bits & 7];
    }

  private:
    std::uint64_t next_bits() {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

}  // namespace cross_target

#endif
