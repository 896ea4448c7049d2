// Colours (ofColor, ofFloatColor) and their conversions, and ofVec3f's arithmetic.

#include <gtest/gtest.h>

#include "ofColor.h"
#include "ofVec3f.h"

// Checks how ofColor fills its 8-bit channels from floats and whole numbers, how it converts to
// and from the 0..1 ofFloatColor, and ofVec3f's arithmetic.
TEST(Color, FromFloatsTruncatesToSixteenBitsAndKeepsTheLowByte) {
    struct Case { float in; int want; };
    // From the table: 300 truncates to 300 and keeps 300 − 256 = 44, and −200.5 truncates to −200,
    // whose sixteen-bit pattern 0xFF38 keeps 0x38 = 56. Values past the sixteen-bit range, such as
    // 32768 or 1e9, give 0.
    const Case cases[] = {
        {0, 0},      {255, 255},   {127.9f, 127}, {300, 44},       {-1, 255},     {-0.9f, 0},
        {256, 0},    {511, 255},   {-256, 0},     {32767, 255},    {-32768, 0},   {32767.9f, 255},
        {32768, 0},  {-32769, 0},  {1e9f, 0},     {-1e9f, 0},      {-200.5f, 56},
    };
    for (const Case& c : cases) {
        const ofColor col(c.in, 0, 0, c.in);
        EXPECT_EQ(col.r, c.want) << c.in;
        EXPECT_EQ(col.a, c.want) << c.in;
    }
}

TEST(Color, FromWholeNumbersKeepsThemAndDefaultsAreOpaque) {
    const ofColor c(10, 20, 30, 40);
    EXPECT_EQ(c, ofColor(10.0f, 20.0f, 30.0f, 40.0f));
    EXPECT_EQ((int)c.r, 10);
    EXPECT_EQ((int)c.a, 40);
    EXPECT_EQ((int)ofColor(1, 2, 3).a, 255);
    EXPECT_EQ(ofColor(100), ofColor(100, 100, 100, 255));
    EXPECT_EQ(ofFloatColor(0.5f).a, 1.0f);
}

TEST(Color, ConversionsBetweenScales) {
    // Every 8-bit value survives the trip to float and back.
    for (int v = 0; v < 256; ++v) {
        const ofFloatColor f = ofColor(v, v, v, v);
        EXPECT_FLOAT_EQ(f.r, v / 255.0f);
        const ofColor back = f;
        ASSERT_EQ(back.r, v);
        ASSERT_EQ(back.a, v);
    }
    // Float to 8-bit clamps to 0..1 first.
    const ofColor clamped = ofFloatColor(1.5f, -0.5f, 0.5f, 1.0f);
    // The blue channel's 0.5 gives 127, so 0.5 × 255 = 127.5 is cut down rather than rounded.
    EXPECT_EQ(clamped, ofColor(255, 0, 127, 255));
}

TEST(Vec3f, Arithmetic) {
    const ofVec3f a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, ofVec3f(5, 7, 9));
    EXPECT_EQ(b - a, ofVec3f(3, 3, 3));
    EXPECT_EQ(a * 2, ofVec3f(2, 4, 6));
    // 1·4 + 2·5 + 3·6 = 32.
    EXPECT_FLOAT_EQ(a.dot(b), 32);
    EXPECT_EQ(ofVec3f(1, 0, 0).getCrossed(ofVec3f(0, 1, 0)), ofVec3f(0, 0, 1));
    EXPECT_FLOAT_EQ(ofVec3f(3, 4, 0).length(), 5);
    EXPECT_EQ(ofVec3f(1, 2).z, 0);
}
