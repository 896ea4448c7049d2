// ofWriteFloatText: a float as %g writes it with six significant digits, the exponent widened to three
// digits. Mesh files hold millions of these, so the digits are worked out directly in integer arithmetic
// rather than by a general-purpose conversion: the float is m * 2^e exactly, and m * 2^e * 10^s, scaled
// to six or seven digits before the point, is computed exactly in 128 bits, so rounding to six digits
// (halfway cases to even, as C's conversion rounds the exact value) needs no approximation.

#include <cstdint>
#include <cstring>

#include "ofToString.h"

namespace {

using u128 = unsigned __int128;

constexpr u128 pow5(int n) {
    u128 p = 1;
    for (int i = 0; i < n; ++i) p *= 5;
    return p;
}

// 5^0 .. 5^50: scaling runs from 10^-33 (the largest floats) to 10^50 (the smallest denormal).
struct Pow5Table {
    u128 p[51];
    constexpr Pow5Table() : p() {
        for (int i = 0; i <= 50; ++i) p[i] = pow5(i);
    }
};
constexpr Pow5Table kPow5;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void twoDigits(char* out, unsigned n) { std::memcpy(out, kDigitPairs + 2 * n, 2); }

inline int bitLength(uint32_t m) { return 32 - __builtin_clz(m); }

// Where the exact scaled value's fraction lies against one half.
enum class Half { below, exact, above };

// value * 10^s = q + f exactly, 0 <= f < 1; `fractionZero` says whether f is 0 and `half` how f compares
// with 1/2.
struct Scaled {
    uint64_t q;
    bool fractionZero;
    Half half;
};

// m * 2^e * 10^s, for the s that puts six or seven digits before the point. For s >= 0 that is
// (m * 5^s) * 2^(e + s): the product stays under 2^126 for every float, and e + s is negative (a float
// under 10^7 has bits below the point once scaled). For s < 0 it is (m * 2^e) / (5^-s * 2^-s), a
// quotient of numbers under 2^96.
Scaled scale(uint32_t m, int e, int s) {
    if (s >= 0) {
        const int shift = -(e + s);
        if (s <= 16 && shift < 64) {  // the usual sizes, from about 10^-11 up to 10^6: 64 bits suffice
            const uint64_t product = static_cast<uint64_t>(kPow5.p[s]) * m;
            const uint64_t rest = product & ((uint64_t(1) << shift) - 1);
            const uint64_t half = uint64_t(1) << (shift - 1);
            return {product >> shift, rest == 0, rest < half ? Half::below : rest == half ? Half::exact : Half::above};
        }
        const u128 product = kPow5.p[s] * m;
        const u128 rest = product & ((u128(1) << shift) - 1);
        const u128 half = u128(1) << (shift - 1);
        return {static_cast<uint64_t>(product >> shift), rest == 0,
                rest < half ? Half::below : rest == half ? Half::exact : Half::above};
    }
    const int t = -s;
    u128 numerator = m, denominator = kPow5.p[t];
    if (e >= t)
        numerator <<= (e - t);
    else
        denominator <<= (t - e);
    const u128 rest = numerator % denominator;
    const u128 twice = rest * 2;
    return {static_cast<uint64_t>(numerator / denominator), rest == 0,
            twice < denominator ? Half::below : twice == denominator ? Half::exact : Half::above};
}

// Rounds to the nearest integer, halfway cases to the even one.
uint64_t rounded(uint64_t q, Half half) {
    return q + (half == Half::above || (half == Half::exact && (q & 1) != 0) ? 1 : 0);
}

}  // namespace

char* ofWriteFloatText(char* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits >> 31) *out++ = '-';
    bits &= 0x7fffffffu;
    if (bits >= 0x7f800000u) {
        std::memcpy(out, bits == 0x7f800000u ? "inf" : "nan", 3);
        return out + 3;
    }
    if (bits == 0) {
        *out = '0';
        return out + 1;
    }

    const uint32_t biased = bits >> 23;
    const uint32_t m = biased == 0 ? bits : (bits & 0x7fffffu) | 0x800000u;
    const int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;
    // floor(log10(value)) is this or one more: value lies in [2^L, 2^(L+1)).
    const int L = e + bitLength(m) - 1;
    int exponent = (L * 78913) >> 18;  // floor(L * log10(2)) for |L| < 2^10

    // Six digits before the point, or seven when the estimate was one low.
    const Scaled sc = scale(m, e, 5 - exponent);
    uint64_t q;
    if (sc.q >= 1000000) {
        ++exponent;
        const unsigned dropped = static_cast<unsigned>(sc.q % 10);
        const Half half = dropped > 5 || (dropped == 5 && !sc.fractionZero) ? Half::above
                          : dropped == 5                                     ? Half::exact
                                                                             : Half::below;
        q = rounded(sc.q / 10, half);
    } else {
        q = rounded(sc.q, sc.half);
    }
    if (q == 1000000) {  // 999999.5 and the like round up to the next power of ten
        q = 100000;
        ++exponent;
    }

    // The six digits and zeros after them: the copies below are all of eight bytes, so they compile to
    // single moves, and what they write past the text is overwritten or left beyond its end.
    char digits[16];
    const auto q32 = static_cast<unsigned>(q);
    twoDigits(digits, q32 / 10000);
    twoDigits(digits + 2, q32 / 100 % 100);
    twoDigits(digits + 4, q32 % 100);
    std::memcpy(digits + 6, "0000000000", 10);
    // Trailing zeros are dropped; counted without branches, as they come and go from one value to the next.
    const int used = 6 - (q32 % 10 == 0) - (q32 % 100 == 0) - (q32 % 1000 == 0) - (q32 % 10000 == 0) -
                     (q32 % 100000 == 0);

    if (exponent >= -4 && exponent <= 5) {
        if (exponent >= 0) {
            const int whole = exponent + 1;
            std::memcpy(out, digits, 8);
            if (used <= whole) return out + whole;
            out[whole] = '.';
            std::memcpy(out + whole + 1, digits + whole, 8);
            return out + used + 1;
        }
        std::memcpy(out, "0.000000", 8);
        std::memcpy(out + 1 - exponent, digits, 8);
        return out + 1 - exponent + used;
    }
    out[0] = digits[0];
    out[1] = '.';
    std::memcpy(out + 2, digits + 1, 8);
    out += used > 1 ? used + 1 : 1;
    out[0] = 'e';
    out[1] = exponent < 0 ? '-' : '+';
    out[2] = '0';  // a float's exponent has two digits at most
    twoDigits(out + 3, static_cast<unsigned>(exponent < 0 ? -exponent : exponent));
    return out + 5;
}
