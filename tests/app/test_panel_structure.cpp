// What the panel builds from a parameter tree, without a window: its own group, one control per
// parameter of the right kind, groups that share the caller's values, and what minimizeAll collapses.

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <cfloat>
#include <string>
#include <vector>

#include "log_capture.h"
#include "ofxGui.h"
#include "soundmesh_parameters.h"

namespace {

// A parameter of a kind the panel has no control for.
class PointParameter : public ofAbstractParameter {
public:
    std::string getName() const override { return name; }
    void setName(const std::string& n) override { name = n; }
    std::string toString() const override { return "0, 0"; }
    void fromString(const std::string&) override {}
    std::shared_ptr<ofAbstractParameter> newReference() const override { return std::make_shared<PointParameter>(*this); }

protected:
    const void* sharedObject() const override { return this; }

private:
    std::string name = "Ratio";
};

}  // namespace

TEST(GuiStructure, ThePanelHoldsTheAddedGroupAndAControlPerParameter) {
    SoundMeshParameters mesh;
    ofxPanel panel;
    panel.setup("", "settings.xml", 10, 10);
    panel.setName("Parameters");
    {
        ofParameterGroup copy = mesh.parameters;
        panel.add(copy);
    }
    panel.minimizeAll();

    // The panel's own group is the settings file's root: named, holding the program's group as its one entry.
    const ofParameterGroup& own = panel.getParameter().castGroup();
    EXPECT_EQ(own.getName(), "Parameters");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_TRUE(own[0].isReferenceTo(mesh.parameters));
    EXPECT_EQ(panel.getPosition(), ofVec3f(10, 10, 0));

    ofxGuiGroup* top = panel.getGroup("");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(panel.getNumControls(), 1u);
    ASSERT_EQ(top->getNumControls(), mesh.parameters.size());

    // Each entry in order, with the control its type calls for.
    struct Expected {
        const char* group;
        const char* name;
        const char* kind;
    };
    const std::vector<Expected> expected = {
        {"", "Draw Bars", "toggle"},
        {"", "Pause Mesh", "toggle"},
        {"", "Select a shape", "group"},
        {"Select a shape", "Select Type", "int slider"},
        {"Select a shape", "Type", "label"},
        {"Sound Params", "Max Volume", "int slider"},
        {"Sound Params", "Percentage of FFT", "float slider"},
        {"Sound Params", "Normalize over history", "toggle"},
        {"Color Controls", "Bottom Color", "colour slider"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ofxGuiGroup* group = std::string(e.group).empty() ? top : top->getGroup(e.group);
        ASSERT_NE(group, nullptr);
        ofxBaseGui* control = group->getControl(e.name);
        ASSERT_NE(control, nullptr);
        const std::string kind = dynamic_cast<ofxGuiGroup*>(control)      ? "group"
                                 : dynamic_cast<ofxToggle*>(control)      ? "toggle"
                                 : dynamic_cast<ofxIntSlider*>(control)   ? "int slider"
                                 : dynamic_cast<ofxFloatSlider*>(control) ? "float slider"
                                 : dynamic_cast<ofxLabel*>(control)       ? "label"
                                 : dynamic_cast<ofxColorSlider*>(control) ? "colour slider"
                                                                          : "?";
        EXPECT_EQ(kind, e.kind);
    }
    for (std::size_t i = 0; i < mesh.parameters.size(); ++i) {
        EXPECT_EQ(top->getControl(i)->getName(), mesh.parameters[i].getName());
    }
    EXPECT_EQ(top->getControl(mesh.parameters.size()), nullptr);
    EXPECT_EQ(top->getControl("No Such Control"), nullptr);
    EXPECT_EQ(top->getGroup("Draw Bars"), nullptr) << "a toggle is no group";

    // minimizeAll collapsed the panel's child group only.
    EXPECT_TRUE(top->isMinimized());
    for (const char* g : {"Select a shape", "Sound Params", "Shape Controls", "Cam Position Controls", "Color Controls"}) {
        EXPECT_FALSE(top->getGroup(g)->isMinimized()) << g;
    }

    // The controls share the values: a change on either side is the other's value.
    auto& volume = dynamic_cast<ofxIntSlider&>(*top->getGroup("Sound Params")->getControl("Max Volume"));
    mesh.maxVolume.set(321);
    EXPECT_EQ(volume.getParameter().cast<int>().get(), 321);
    volume.getParameter().cast<int>().set(12);
    EXPECT_EQ(mesh.maxVolume.get(), 12);
    // Renaming through a control renames the parameter.
    volume.setName("Loudest");
    EXPECT_EQ(mesh.maxVolume.getName(), "Loudest");
}

TEST(GuiStructure, AParameterOfAnotherTypeIsLoggedAndLeftOut) {
    PointParameter unsupported;
    ofParameter<int> count("Count", 3, 0, 10);
    ofParameterGroup group("Mixed");
    group.add(unsupported);
    group.add(count);

    ofxPanel panel;
    panel.setup("Panel");
    LogCapture log;
    panel.add(group);
    panel.add(unsupported);
    ofxGuiGroup* shown = panel.getGroup("Mixed");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getNumControls(), 1u);
    EXPECT_NE(shown->getControl("Count"), nullptr);
    EXPECT_EQ(panel.getNumControls(), 1u);
    // Left out of the panel's group too, but still in the caller's group (which is shared, not changed).
    EXPECT_EQ(panel.getParameter().castGroup().size(), 1u);
    EXPECT_EQ(group.size(), 2u);
    ofFlushLog();  // the second warning repeats the first: the logger holds it back until another line comes
    const std::string expected = "[warning] ofxGui: no control for parameter \"Ratio\" of this type: it is not shown\n";
    EXPECT_EQ(log.stdoutText(), expected + expected);
}

TEST(GuiStructure, SliderValuesStayInTheirRange) {
    struct IntCase {
        double fraction;
        int min, max, expected;
    };
    const std::vector<IntCase> ints = {
        {0.0, 1, 500, 1},        {1.0, 1, 500, 500},       {0.5, 1, 500, 251},  // 250.5 rounds up
        {-3.0, 1, 500, 1},       {7.0, 1, 500, 500},       {0.5, -1280, 1280, 0},
        {0.5, 5, 5, 5},          {0.5, 9, 2, 9},  // no range: the minimum, never anything outside
        {1.0, INT_MIN, INT_MAX, INT_MAX},  {0.0, INT_MIN, INT_MAX, INT_MIN},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(ofxIntSlider::valueAt(c.fraction, c.min, c.max), c.expected)
            << c.fraction << " of " << c.min << ".." << c.max;
    }
    struct FloatCase {
        double fraction;
        float min, max, expected;
    };
    const std::vector<FloatCase> floats = {
        {0.0, 0.01f, 0.5f, 0.01f},
        {1.0, 0.01f, 0.5f, 0.5f},
        {0.5, -3.0f, 3.0f, 0.0f},
        {1.0, -FLT_MAX, FLT_MAX, FLT_MAX},
        {0.25, 0.0f, 0.1f, 0.025f},
    };
    for (const FloatCase& c : floats) {
        EXPECT_FLOAT_EQ(ofxFloatSlider::valueAt(c.fraction, c.min, c.max), c.expected)
            << c.fraction << " of " << c.min << ".." << c.max;
    }
}

// A number typed into a slider (Ctrl+click) is held to the slider's range; ints take the nearest whole number.
TEST(GuiStructure, TypedValuesAreHeldToTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    struct IntCase {
        double typed;
        int min, max, expected;
    };
    const std::vector<IntCase> ints = {
        {1234, 1, 500, 500}, {-7, 1, 500, 1},   {12.5, 1, 500, 13},   {12.4, 1, 500, 12},
        {0.6, 1, 500, 1},    {1e300, 8, 96, 96}, {-inf, 8, 96, 8},    {3e9, INT_MIN, INT_MAX, INT_MAX},
        {40, 5, 5, 5},  // no range: the minimum
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(ofxIntSlider::typedValue(c.typed, c.min, c.max), c.expected) << c.typed << " in " << c.min << ".." << c.max;
    }
    struct FloatCase {
        double typed;
        float min, max, expected;
    };
    const std::vector<FloatCase> floats = {
        {0.25, 0.01f, 0.5f, 0.25f}, {1e-9, 0.01f, 0.5f, 0.01f}, {-5, -3.0f, 3.0f, -3.0f}, {inf, 0.0f, 5000.0f, 5000.0f},
        {1e300, -FLT_MAX, FLT_MAX, FLT_MAX},
    };
    for (const FloatCase& c : floats) {
        EXPECT_FLOAT_EQ(ofxFloatSlider::typedValue(c.typed, c.min, c.max), c.expected) << c.typed << " in " << c.min << ".." << c.max;
    }
}
