// Numbers as text: ofToString for floats, integers, bools and strings, with and without precision.

#include <gtest/gtest.h>

#include <cstdint>

#include "ofToString.h"

// Six significant digits as a default stream gives, but exponents are padded to at least three
// digits: 0.00001 becomes "1e-005", 1234567 rounds to "1.23457e+006", and 999999.5 rounds up to
// "1e+006".
TEST(ToString, FloatsLikeADefaultStreamWithThreeDigitExponent) {
    struct Case { double v; const char* want; };
    const Case cases[] = {
        {0, "0"},           {700, "700"},         {0.5, "0.5"},          {1.0 / 3, "0.333333"},
        {0.00001, "1e-005"}, {0.0001, "0.0001"},  {123456, "123456"},    {1234567, "1.23457e+006"},
        {1510000, "1.51e+006"}, {-2.5, "-2.5"},   {0.0001234, "0.0001234"}, {-0.00001, "-1e-005"}, {999999.5, "1e+006"}, {0.2, "0.2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ofToString(c.v), c.want) << c.v;
        // The float overload must give the same text, so each listed value has to keep its
        // six-digit form after rounding to float.
        EXPECT_EQ(ofToString(static_cast<float>(c.v)), c.want) << "float " << c.v;
    }
    // Exponents that need three digits anyway (doubles only).
    EXPECT_EQ(ofToString(1e100), "1e+100");
    // Exponents that already have three digits are not padded further.
    EXPECT_EQ(ofToString(1e-300), "1e-300");
}

TEST(ToString, FloatValuesAsTheyAreStoredInFloat) {
    // A float's own value, printed with 6 significant digits.
    EXPECT_EQ(ofToString(0.1f), "0.1");
    EXPECT_EQ(ofToString(8846.9f), "8846.9");
    // The largest float prints as its six-digit rounding with a padded exponent.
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
    // With a precision, fixed notation is used: 1.5 at zero digits gives "2", 1e20 is written out
    // in full, and -0.004 keeps its sign as "-0.00".
    const Case cases[] = {
        {3.14159, 2, "3.14"}, {2.0, 3, "2.000"}, {0.5, 0, "0"}, {1.5, 0, "2"},
        {-0.004, 2, "-0.00"}, {1e20, 1, "100000000000000000000.0"}, {59.94, 1, "59.9"},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToString(c.v, c.precision), c.want) << c.v;
    // The float overload takes a precision too and pads with zeros.
    EXPECT_EQ(ofToString(60.0f, 2), "60.00");
}
