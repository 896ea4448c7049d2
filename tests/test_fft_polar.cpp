// The amplitude-and-phase pass: every path this machine can run against the C library's sqrtf and atan2f.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fftPolarPass.h"

namespace {

// Distance in units in the last place between two floats of the same sign (or both zero).
int64_t ulpDistance(float a, float b) {
    auto ordered = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    return std::llabs(ordered(a) - ordered(b));
}

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// glibc's vector maths functions promise at most 4 ulp; measured here they stay within 3 of the
// correctly rounded result and of atan2f.
constexpr int64_t kPhaseUlps = 4;

struct Inputs {
    std::vector<float> re, im;
    void add(float r, float i) {
        re.push_back(r);
        im.push_back(i);
    }
};

// Ordinary values over a wide range of magnitudes and all four quadrants, plus the edges of atan2: signed
// zeros, infinities, subnormals, the axes and the diagonals. The count is not a multiple of any vector width,
// so the scalar tail runs too.
Inputs testInputs() {
    Inputs in;
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 200003; i++) {
        const float r = std::ldexp(unit(rng), i % 3 ? 0 : exponent(rng));
        const float m = std::ldexp(unit(rng), i % 5 ? 0 : exponent(rng));
        in.add(r, m);
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float sub = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, sub, -sub, 1e-38f, -3e-39f, big, -big, 1e19f, 5e-20f};
    for (float r : edges)
        for (float m : edges) in.add(r, m);
    return in;
}

}  // namespace

TEST(FftPolarPass, EveryPathMatchesTheCLibrary) {
    const Inputs in = testInputs();
    const int n = int(in.re.size());
    for (const FftPolarPath& path : fftPolarPaths()) {
        SCOPED_TRACE(path.name);
        std::vector<float> amp(n), ph(n);
        path.run(in.re.data(), in.im.data(), amp.data(), ph.data(), n);
        int failures = 0;
        for (int i = 0; i < n && failures < 10; i++) {
            const float r = in.re[i], m = in.im[i];
            const float wantAmp = std::sqrt(r * r + m * m);
            const float wantPhase = std::atan2(m, r);
            // The amplitude is an IEEE square root of the same float sum: identical to the bit.
            const bool ampOk = bits(amp[i]) == bits(wantAmp);
            bool phaseOk;
            if (wantPhase == 0) {
                phaseOk = ph[i] == 0 && std::signbit(ph[i]) == std::signbit(wantPhase);
            } else {
                phaseOk = std::signbit(ph[i]) == std::signbit(wantPhase) &&
                          ulpDistance(ph[i], wantPhase) <= kPhaseUlps;
            }
            if (!ampOk || !phaseOk) {
                failures++;
                ADD_FAILURE() << "re " << r << " im " << m << ": amplitude " << amp[i] << " want " << wantAmp
                              << ", phase " << ph[i] << " want " << wantPhase;
            }
        }
    }
}

TEST(FftPolarPass, PhaseOfExactAnglesAndNaN) {
    const float pi = 3.14159265f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float re, im, phase; };
    const Case cases[] = {
        {1, 0, 0},           {-1, 0, pi},         {-1, -0.0f, -pi},       {0, 1, pi / 2},
        {0, -1, -pi / 2},    {1, 1, pi / 4},      {-1, -1, -3 * pi / 4},  {inf, inf, pi / 4},
        {-inf, inf, 3 * pi / 4}, {-inf, 0, pi},   {0, -inf, -pi / 2},     {-0.0f, 0, pi},
    };
    std::vector<float> re, im;
    for (const Case& c : cases) {
        re.push_back(c.re);
        im.push_back(c.im);
    }
    re.push_back(nan);
    im.push_back(1);
    re.push_back(1);
    im.push_back(nan);
    const int n = int(re.size());
    for (const FftPolarPath& path : fftPolarPaths()) {
        SCOPED_TRACE(path.name);
        std::vector<float> amp(n), ph(n);
        path.run(re.data(), im.data(), amp.data(), ph.data(), n);
        for (size_t i = 0; i < std::size(cases); i++) {
            EXPECT_LE(ulpDistance(ph[i], cases[i].phase), 1) << cases[i].re << ", " << cases[i].im;
        }
        EXPECT_TRUE(std::isnan(ph[n - 2]) && std::isnan(amp[n - 2]));
        EXPECT_TRUE(std::isnan(ph[n - 1]) && std::isnan(amp[n - 1]));
    }
}

TEST(FftPolarPass, ShortRunsAndTheChosenPath) {
    // Counts below and around the vector widths go through the tail alone or in part.
    const std::vector<float> re = {3, -4, 0.5f, 1e-3f, -2, 7, 8, -9, 10, 11, -12, 13};
    const std::vector<float> im = {4, 3, -0.5f, 2e-3f, 0, -7, 1, 9, -10, 0.1f, 12, -13};
    for (int n = 0; n <= int(re.size()); n++) {
        std::vector<float> amp(n + 1, -1), ph(n + 1, -1);
        fftPolarPass(re.data(), im.data(), amp.data(), ph.data(), n);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(amp[i], std::sqrt(re[i] * re[i] + im[i] * im[i])) << n << " " << i;
            EXPECT_LE(ulpDistance(ph[i], std::atan2(im[i], re[i])), kPhaseUlps) << n << " " << i;
        }
        EXPECT_EQ(amp[n], -1) << "wrote past the end for count " << n;
        EXPECT_EQ(ph[n], -1) << "wrote past the end for count " << n;
    }
    EXPECT_EQ(std::string(fftPolarPassName()), fftPolarPaths().front().name);
    EXPECT_EQ(std::string(fftPolarPaths().back().name), "scalar");
}
