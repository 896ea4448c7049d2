// Parameters and parameter groups: values, ranges, listeners, the tree, and values as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "ofParameter.h"
#include "soundmesh_parameters.h"

// A default parameter starts at zero, false or the empty string, with an empty name; a colour
// starts white, and its range spans every channel from 0 to 255.
TEST(Parameter, FreshParametersHoldZeroFalseEmptyAndWhite) {
    ofParameter<int> i;
    ofParameter<float> f;
    ofParameter<bool> b;
    ofParameter<std::string> s;
    ofParameter<ofColor> c;
    EXPECT_EQ(i.get(), 0);
    EXPECT_EQ(f.get(), 0.0f);
    EXPECT_FALSE(b.get());
    EXPECT_EQ(s.get(), "");
    EXPECT_EQ(c.get(), ofColor(255, 255, 255, 255));
    EXPECT_EQ(i.getName(), "");
    EXPECT_EQ(c.getMin(), ofColor(0, 0, 0, 0));
    EXPECT_EQ(c.getMax(), ofColor(255, 255, 255, 255));
}

TEST(Parameter, SetTakesNameThenValueThenRangeAndReturnsItself) {
    ofParameter<int> p;
    std::vector<std::string> seen;
    // The listener reads the name while it is being notified, so the one entry "Max Volume=80"
    // shows that the four-argument set applies the name before it notifies, and that it notifies
    // once rather than once per part.
    auto listener = p.newListener([&](const int& v) { seen.push_back(p.getName() + "=" + std::to_string(v)); });
    ofParameter<int>& same = p.set("Max Volume", 80, 1, 500);
    EXPECT_EQ(&same, &p);
    EXPECT_EQ(seen, std::vector<std::string>{"Max Volume=80"});
    EXPECT_EQ(p.getMin(), 1);
    EXPECT_EQ(p.getMax(), 500);

    ofParameter<std::string> text;
    EXPECT_EQ(&text.set("Type", "Disc"), &text);
    EXPECT_EQ(text.get(), "Disc");
}

// set stores 8 even though the range ends at 7. Setting the same value again still notifies, and
// assignment notifies too, which gives three calls in all.
TEST(Parameter, SetStoresWithoutClampingAndNotifiesEveryTime) {
    ofParameter<int> p;
    p.set("Select Type", 0, 0, 7);
    int calls = 0, last = -1;
    auto listener = p.newListener([&](const int& v) { ++calls, last = v; });
    p.set(8);
    EXPECT_EQ(p.get(), 8);
    p.set(8);
    p = -3;
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(last, -3);
    EXPECT_EQ(int(p), -3);
}

TEST(Parameter, CopiesAndGroupEntriesShareOneValue) {
    SoundMeshParameters m;
    // A copied parameter is a second handle on the same value, so a write through the copy shows
    // in the original.
    ofParameter<float> copy = m.spinRadius;
    copy.set(1234.5f);
    EXPECT_EQ(m.spinRadius.get(), 1234.5f);
    EXPECT_TRUE(copy.isReferenceTo(m.spinRadius));

    // Through the groups: the panel holds a copy of the top group, which shares everything below it.
    ofParameterGroup panelCopy = m.parameters;
    // Index 7 depends on the order in which SoundMeshParameters adds its groups; the ASSERT on the
    // name makes a reordering fail here instead of writing into the wrong entry.
    auto& shape = panelCopy.get(7).castGroup();  // "Cam Position Controls"
    ASSERT_EQ(shape.getName(), "Cam Position Controls");
    EXPECT_TRUE(panelCopy.get(7).isGroup());
    EXPECT_FALSE(shape.get(1).isGroup());
    // isOfType matches the exact type, so the int entry meshX is not reported as a float.
    EXPECT_FALSE(shape.get(1).isOfType<float>());
    ASSERT_TRUE(shape.get(1).isOfType<int>());
    shape.get(1).cast<int>().set(-99);
    EXPECT_EQ(m.meshX.get(), -99);

    // A group renamed after it was added is renamed everywhere.
    m.colorControls.setName("Colours");
    // The name is read from the shared group, so a rename after the copy is seen at index 8 of the
    // copy.
    EXPECT_EQ(panelCopy.get(8).getName(), "Colours");

    // A value lives as long as any handle on it does.
    ofParameter<int> survivor;
    {
        ofParameter<int> original;
        original.set("x", 5);
        // Assignment shares the value, so it and its name survive the scope that created them.
        survivor = original;
    }
    EXPECT_EQ(survivor.get(), 5);
    EXPECT_EQ(survivor.getName(), "x");
}

TEST(Parameter, ListenerEndsWithItsSubscriptionEvenDuringNotification) {
    ofParameter<bool> p;
    int a = 0, b = 0;
    ofParameterListener second;
    auto first = p.newListener([&](const bool&) {
        ++a;
        // Unsubscribing from inside a notification takes effect within that same notification, so
        // the second listener is skipped and b stays 0.
        second.unsubscribe();  // removes the next listener before it runs
    });
    second = p.newListener([&](const bool&) { ++b; });
    p.set(true);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    first.unsubscribe();
    p.set(false);
    EXPECT_EQ(a, 1);

    // A subscription may outlive the parameter.
    ofParameterListener orphan;
    {
        ofParameter<int> shortLived;
        orphan = shortLived.newListener([](const int&) {});
    }
    // This must not fail although the parameter is already gone; the test only checks that the
    // call completes.
    orphan.unsubscribe();
}

TEST(Parameter, EscapedNames) {
    struct Case {
        std::string name, escaped;
    } cases[] = {
        {"Draw Bars", "Draw_Bars"},
        {"Select a shape", "Select_a_shape"},
        {"Norm. Vol. History Length", "Norm._Vol._History_Length"},
        {"Space btwn time pts", "Space_btwn_time_pts"},
        {"a<b>c{d}e[f]g,h(i)j/k\\l", "a_b_c_d_e_f_g_h_i_j_k_l"},
        {"keep-these.:_&;\"'!?*", "keep-these.:_&;\"'!?*"},
        {"", ""},
    };
    for (const auto& c : cases) {
        ofParameter<int> p;
        p.setName(c.name);
        EXPECT_EQ(p.getEscapedName(), c.escaped) << c.name;
        ofParameterGroup g(c.name);
        EXPECT_EQ(g.getEscapedName(), c.name.empty() ? "group" : c.escaped) << c.name;
    }
}

TEST(Parameter, GroupRefusesToHoldItself) {
    ofParameterGroup outer("outer"), inner("inner");
    outer.add(inner);
    LogCapture cap;
    // Adding outer into inner would form a cycle, because outer already holds inner; adding outer
    // into itself is refused the same way. Each refusal writes one line to stderr and leaves both
    // sizes unchanged.
    inner.add(outer);
    outer.add(outer);
    EXPECT_EQ(inner.size(), 0u);
    EXPECT_EQ(outer.size(), 1u);
    EXPECT_EQ(cap.stderrText(),
              "[error  ] ofParameterGroup: add(): group \"outer\" holds \"inner\" already; not added\n"
              "[error  ] ofParameterGroup: add(): group \"outer\" holds \"outer\" already; not added\n");
    // The same group twice side by side is no cycle.
    ofParameterGroup twice("twice");
    // The same child twice is accepted because neither entry contains the other.
    twice.add(inner, inner);
    EXPECT_EQ(twice.size(), 2u);
}

// A bool is written as 1 or 0, and a colour as four channels separated by a comma and a space.
// Floats are written in their shortest form, so 700.0f becomes "700" and 0.00001f becomes
// "1e-005".
TEST(ParameterText, ValuesToText) {
    EXPECT_EQ(ofParameterValueToText(80), "80");
    EXPECT_EQ(ofParameterValueToText(-1280), "-1280");
    EXPECT_EQ(ofParameterValueToText(true), "1");
    EXPECT_EQ(ofParameterValueToText(false), "0");
    EXPECT_EQ(ofParameterValueToText(std::string("Wavy Disc")), "Wavy Disc");
    EXPECT_EQ(ofParameterValueToText(ofColor(244, 244, 244, 255)), "244, 244, 244, 255");
    const struct {
        float value;
        const char* text;
    } floats[] = {{0.14f, "0.14"}, {1.6f, "1.6"}, {700.0f, "700"}, {0.008f, "0.008"},
                  {0.1f, "0.1"},   {1.0f, "1"},   {-3.0f, "-3"},   {0.00001f, "1e-005"}};
    for (const auto& f : floats) EXPECT_EQ(ofParameterValueToText(f.value), f.text) << f.text;
}

// An int takes the leading whole number after whitespace, a float takes the leading number
// including any exponent, and a bool is the int read, compared with zero. For example, "0.14"
// reads as 0 and so false, and "2.5e2x" reads as 2 and so true. Overflow saturates: "1e999" gives
// FLT_MAX. The texts "nan" and "inf" give 0.
TEST(ParameterText, NumbersAreReadFromTheStartOfTheText) {
    const struct {
        const char* text;
        int i;
        float f;
        bool b;
    } cases[] = {
        {"80", 80, 80.0f, true},
        {"  \t\n-12abc", -12, -12.0f, true},
        {"+7", 7, 7.0f, true},
        {"1000", 1000, 1000.0f, true},
        {"0.14", 0, 0.14f, false},
        {".5", 0, 0.5f, false},
        {"2.5e2x", 2, 250.0f, true},
        {"1e", 1, 1.0f, true},
        {"3.7.1", 3, 3.7f, true},
        {"0", 0, 0.0f, false},
        {"1", 1, 1.0f, true},
        {"2", 2, 2.0f, true},
        {"", 0, 0.0f, false},
        {"abc", 0, 0.0f, false},
        {"true", 0, 0.0f, false},
        {"-", 0, 0.0f, false},
        {"nan", 0, 0.0f, false},
        {"inf", 0, 0.0f, false},
        {"99999999999", 2147483647, 99999999999.0f, true},
        {"-99999999999", -2147483647 - 1, -99999999999.0f, true},
        {"1e999", 1, 3.40282347e38f, true},
    };
    for (const auto& c : cases) {
        // Starting from 42 and true shows that every case overwrites the target, including
        // unreadable text, which gives 0.
        int i = 42;
        float f = 42.0f;
        bool b = true;
        ofParameterValueFromText(c.text, i);
        ofParameterValueFromText(c.text, f);
        ofParameterValueFromText(c.text, b);
        EXPECT_EQ(i, c.i) << '"' << c.text << '"';
        EXPECT_EQ(f, c.f) << '"' << c.text << '"';
        EXPECT_EQ(b, c.b) << '"' << c.text << '"';
    }
}

// The reader takes a number, skips exactly two characters, then takes the next number, keeping the
// low eight bits of each: 300 gives 44, -1 gives 255, and 256 gives 0. It stops at the first place
// where no number follows.
TEST(ParameterText, ColourReadsFourNumbersTwoCharactersApart) {
    const struct {
        const char* text;
        ofColor expected;
    } cases[] = {
        {"10, 20, 30, 40", ofColor(10, 20, 30, 40)},
        {"255, 0, 0, 255", ofColor(255, 0, 0, 255)},
        {" 300, -1, 256, 511", ofColor(44, 255, 0, 255)},  // low eight bits
        {"1;;2::3..4", ofColor(1, 2, 3, 4)},               // any two characters between the numbers
        {"1,2,3,4", ofColor(1, 9, 9, 9)},                  // ",2" skipped, "," is no number: the rest stays
        {"10, 20", ofColor(10, 20, 9, 9)},                 // channels not reached keep their value
        {"x", ofColor(9, 9, 9, 9)},
        {"", ofColor(9, 9, 9, 9)},
    };
    for (const auto& c : cases) {
        // Starting every channel at 9 shows which channels the reader never reached.
        ofColor value(9, 9, 9, 9);
        ofParameterValueFromText(c.text, value);
        EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    }
}

TEST(ParameterText, FromStringSetsThroughTheParameter) {
    ofParameter<ofColor> c;
    c.set("Peak Color", ofColor(255, 0, 0, 255));
    int calls = 0;
    auto l = c.newListener([&](const ofColor&) { ++calls; });
    // fromString goes through set, so it notifies exactly once, and toString gives back the same
    // text.
    c.fromString("10, 20, 30, 40");
    EXPECT_EQ(c.get(), ofColor(10, 20, 30, 40));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c.toString(), "10, 20, 30, 40");
}
