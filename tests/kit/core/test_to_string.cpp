// Numbers as text: ofToString for floats, integers, bools and strings, with and without precision.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "ofToString.h"
#include "printf_float_text.h"

namespace {
float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string written(float value) {
    char buf[OF_FLOAT_TEXT_MAX];
    return std::string(buf, ofWriteFloatText(buf, value));
}
}  // namespace

TEST(ToString, FloatsLikeADefaultStreamWithThreeDigitExponent) {
    struct Case { double v; const char* want; };
    const Case cases[] = {
        {0, "0"},           {700, "700"},         {0.5, "0.5"},          {1.0 / 3, "0.333333"},
        {0.00001, "1e-005"}, {0.0001, "0.0001"},  {123456, "123456"},    {1234567, "1.23457e+006"},
        {1510000, "1.51e+006"}, {-2.5, "-2.5"},   {0.0001234, "0.0001234"}, {-0.00001, "-1e-005"}, {999999.5, "1e+006"}, {0.2, "0.2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ofToString(c.v), c.want) << c.v;
        EXPECT_EQ(ofToString(static_cast<float>(c.v)), c.want) << "float " << c.v;
    }
    // Exponents that need three digits anyway (doubles only).
    EXPECT_EQ(ofToString(1e100), "1e+100");
    EXPECT_EQ(ofToString(1e-300), "1e-300");
}

TEST(ToString, FloatValuesAsTheyAreStoredInFloat) {
    // A float's own value, printed with 6 significant digits.
    EXPECT_EQ(ofToString(0.1f), "0.1");
    EXPECT_EQ(ofToString(8846.9f), "8846.9");
    EXPECT_EQ(ofToString(3.4028235e38f), "3.40282e+038");
}

TEST(ToString, IntegersBoolsAndStrings) {
    EXPECT_EQ(ofToString(42), "42");
    EXPECT_EQ(ofToString(-7), "-7");
    EXPECT_EQ(ofToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(ofToString(4294967295u), "4294967295");
    EXPECT_EQ(ofToString(true), "1");
    EXPECT_EQ(ofToString(false), "0");
    EXPECT_EQ(ofToString(std::string("a b")), "a b");
}

TEST(ToString, FixedPrecision) {
    struct Case { double v; int precision; const char* want; };
    const Case cases[] = {
        {3.14159, 2, "3.14"}, {2.0, 3, "2.000"}, {0.5, 0, "0"}, {1.5, 0, "2"},
        {-0.004, 2, "-0.00"}, {1e20, 1, "100000000000000000000.0"}, {59.94, 1, "59.9"},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToString(c.v, c.precision), c.want) << c.v;
    EXPECT_EQ(ofToString(60.0f, 2), "60.00");
}

// Mesh files hold millions of these texts: the writer's own formatting must give C's text to the byte,
// at every place where the form or the rounding changes.
TEST(ToString, FloatTextIsCsGeneralFormToTheByte) {
    const float tricky[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 1.0f / 3, 2.0f / 3, 700.0f, -12.5f,
        fromBits(1), fromBits(0x007fffff), FLT_MIN, -fromBits(1),   // denormals and the smallest normal
        1e-5f, std::nextafter(1e-5f, 0.0f), std::nextafter(1e-5f, 1.0f), 1e-4f, std::nextafter(1e-4f, 0.0f),
        9.999995e-5f, 0.000099999f,                                  // fixed form from 1e-4, exponent below
        1e5f, 99999.95f, 999999.4f, 999999.5f, 999999.6f, std::nextafter(1e6f, 0.0f), 1e6f, 1510000.0f,
        123456.5f, 1234565.0f, 1234575.0f, 8.5e-5f, 2.5e-7f, 0.000123456789f, 123456.7f, -8.742278e-8f,
        1e38f, FLT_MAX, -FLT_MAX, 3.4e38f, 16777216.0f, 16777217.0f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
    };
    for (float v : tricky) {
        EXPECT_EQ(written(v), printfFloatText(v)) << printfFloatText(v);
        EXPECT_EQ(ofToString(v), printfFloatText(v));
    }
    // Spot checks of the form itself.
    EXPECT_EQ(written(-0.0f), "-0");
    EXPECT_EQ(written(1e-5f), "1e-005");
    EXPECT_EQ(written(999999.5f), "1e+006");
    EXPECT_EQ(written(FLT_MAX), "3.40282e+038");
    EXPECT_EQ(written(fromBits(1)), "1.4013e-045");

    // Every exponent and sign, at random.
    std::mt19937 random(20261214);
    for (int i = 0; i < 300000; i++) {
        const float v = fromBits(static_cast<uint32_t>(random()));
        const std::string want = printfFloatText(v);
        ASSERT_EQ(written(v), want) << "bits " << std::hex << random();
        ASSERT_LE(want.size(), OF_FLOAT_TEXT_MAX);
    }
}
