// The float text of mesh and settings files, checked against C's %g for every one of the 2^32 bit patterns.
//
// Calling C for every float would take the better part of an hour, so C is asked only where the kit's text
// changes. C's text is the value rounded to six significant digits, written one way per rounded value, so
// among floats of one sign it can only change in one direction as the magnitude grows: where it is the
// same for two floats it is the same for every float between them. Floats are walked in order of bit
// pattern (for each sign, the order of magnitude), and at both ends of every run of floats that get the
// same text from the kit, C must give that text too; then C gives it for the whole run. Infinities and
// NaNs are compared one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofToString.h"
#include "printf_float_text.h"

namespace {

constexpr int kBlockBits = 22;  // the walk is split into blocks of 2^22 patterns, shared among threads
constexpr uint32_t kBlocks = uint32_t(1) << (32 - kBlockBits);
constexpr std::size_t kLongestText = 13;  // "-1.23457e-045"

struct Text {
    char chars[OF_FLOAT_TEXT_MAX];
    std::size_t length = 0;
    bool operator==(const Text& o) const { return length == o.length && std::memcmp(chars, o.chars, length) == 0; }
};

float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Text kitText(uint32_t bits) {
    Text t;
    t.length = static_cast<std::size_t>(ofWriteFloatText(t.chars, fromBits(bits)) - t.chars);
    return t;
}

class Walk {
public:
    // The first difference from C, if any: "bits: kit text / C text".
    std::string firstDifference;
    std::atomic<uint64_t> differences{0}, askedC{0}, tooLong{0};

    void run() {
        for (uint32_t block; (block = nextBlock++) < kBlocks;) walkBlock(block);
    }

private:
    void walkBlock(uint32_t block) {
        const uint32_t first = block << kBlockBits, last = first + ((uint32_t(1) << kBlockBits) - 1);
        Text previous;
        bool inRun = false;
        uint64_t asked = 0;
        for (uint32_t bits = first;; ++bits) {
            const Text text = kitText(bits);
            if (text.length > kLongestText) ++tooLong;
            if ((bits & 0x7fffffffu) >= 0x7f800000u) {  // infinity or NaN: no order, each compared
                compareWithC(bits, text, asked);
                inRun = false;
            } else if (!inRun) {
                compareWithC(bits, text, asked);
                inRun = true;
            } else if (!(text == previous)) {
                compareWithC(bits - 1, previous, asked);
                compareWithC(bits, text, asked);
            }
            previous = text;
            if (bits == last) break;
        }
        if (inRun) compareWithC(last, previous, asked);
        askedC += asked;
    }

    void compareWithC(uint32_t bits, const Text& text, uint64_t& asked) {
        ++asked;
        char c[32];
        const std::size_t n = printfFloatText(fromBits(bits), c);
        if (n == text.length && std::memcmp(c, text.chars, n) == 0) return;
        std::lock_guard<std::mutex> lock(mutex);
        if (differences++ == 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", bits);
            firstDifference = std::string(hex) + ": " + std::string(text.chars, text.length) + " / " + std::string(c, n);
        }
    }

    std::atomic<uint32_t> nextBlock{0};
    std::mutex mutex;
};

}  // namespace

TEST(FloatTextAll, EveryBitPatternGivesCsText) {
    Walk walk;
    std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread& t : threads) t = std::thread([&walk] { walk.run(); });
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(walk.differences.load(), 0u) << "first: " << walk.firstDifference;
    EXPECT_EQ(walk.tooLong.load(), 0u) << "texts longer than " << kLongestText << " characters";
    // Every run has two ends, and the runs are at least as many as the six-digit texts a float can have.
    EXPECT_GT(walk.askedC.load(), 2 * 76 * 900000ull);
}
