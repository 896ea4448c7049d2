// SoundMesh's parameter model: construction, the group tree, every label, default and range, the two
// setters and the colour schemes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soundmesh_rig.h"

using soundmesh_test::MeshRig;

namespace {

// Collects the entry names in the group's own iteration order, so each comparison below checks
// both which parameters a group holds and their order; an empty group yields an empty vector.
std::vector<std::string> namesOf(const ofParameterGroup& group) {
    std::vector<std::string> names;
    for (const auto& entry : group) names.push_back(entry->getName());
    return names;
}

}  // namespace

// A bare SoundMesh, built without the rig: no labels, no group entries, numeric values at zero and
// colours white, whereas the tests below, which go through MeshRig, find labels, defaults and
// ranges in place.
TEST(SoundMeshConstruction, EverythingStartsEmptyZeroOrWhite) {
    SoundMesh sm;
    EXPECT_EQ(inside(sm).mesh.getNumVertices(), 0u);
    EXPECT_EQ(inside(sm).mesh.getMode(), OF_PRIMITIVE_TRIANGLES);
    EXPECT_EQ(sm.parameters.size(), 0u);
    EXPECT_EQ(sm.soundParams.getName(), "");
    EXPECT_EQ(sm.maxVolume.getName(), "");
    EXPECT_EQ(sm.maxVolume.get(), 0);
    EXPECT_EQ(sm.spinRadius.get(), 0.0f);
    EXPECT_FALSE(sm.showDebug.get());
    EXPECT_FALSE(sm.translateMesh.get());
    EXPECT_EQ(sm.typeName.get(), "");
    for (const ofParameter<ofColor>* c : {&sm.peakColor, &sm.bottomColor, &sm.quietColor, &sm.loudColor})
        EXPECT_EQ(c->get(), ofColor(255, 255, 255, 255));
    // The float peak colour starts as opaque white, matching the white "Peak Color" parameter it
    // is later derived from.
    EXPECT_EQ(inside(sm).peakFloatColor, ofFloatColor(1, 1, 1, 1));
    // Zero here, while the growth tests read 32 after the first frame: the band count is recorded
    // only once a slice has grown.
    EXPECT_EQ(inside(sm).lastBandCount, 0);
    EXPECT_EQ(inside(sm).lastShapeType, 0);
    EXPECT_EQ(inside(sm).timeIndex, 0);
    EXPECT_EQ(inside(sm).progress, 0.0f);
}

// The top group lists four switches and then five named groups, in the order the panel shows them.
TEST(SoundMeshParameters, GroupTreeInPanelOrder) {
    MeshRig rig;
    const SoundMesh& sm = rig.sm;
    EXPECT_EQ(sm.parameters.getName(), "");
    EXPECT_EQ(namesOf(sm.parameters),
              (std::vector<std::string>{"Draw Bars", "Show Debug", "Show Wireframe", "Pause Mesh", "Select a shape",
                                        "Sound Params", "Shape Controls", "Cam Position Controls",
                                        "Color Controls"}));
    // The top group holds the named groups themselves, and each group its parameters themselves.
    const ofParameterGroup* groups[] = {&sm.selectShape, &sm.soundParams, &sm.shapeControls,
                                        &sm.camPositionControls, &sm.colorControls};
    // Entries 4 to 8 follow the four switches; isReferenceTo checks that each entry shares its
    // value with the member group rather than holding a separate copy, so an edit made through the
    // panel reaches the member.
    for (size_t g = 0; g < 5; ++g) EXPECT_TRUE(sm.parameters[4 + g].isReferenceTo(*groups[g])) << g;
    EXPECT_TRUE(sm.parameters[0].isReferenceTo(sm.drawBars));
    EXPECT_TRUE(sm.parameters[3].isReferenceTo(sm.pauseMesh));

    EXPECT_EQ(namesOf(sm.selectShape), (std::vector<std::string>{"Select Type", "Type"}));
    EXPECT_EQ(namesOf(sm.soundParams),
              (std::vector<std::string>{"Normalize over history", "Max Volume", "Num FFT Bins", "Percentage of FFT",
                                        "Exponent Curve", "Norm. Vol. History Length", "Sample frame skip"}));
    EXPECT_EQ(namesOf(sm.shapeControls),
              (std::vector<std::string>{"Auto reset mesh", "Space btwn time pts", "Mesh Spacing Width",
                                        "Spike Scale Factor", "Max Mesh Length", "Thickness", "Spin Radius",
                                        "Spin Speed", "Max Spike Size", "Rad To Spike"}));
    EXPECT_EQ(namesOf(sm.camPositionControls),
              (std::vector<std::string>{"Scale Mesh", "Mesh X", "Mesh Y", "Mesh Z"}));
    EXPECT_EQ(namesOf(sm.colorControls),
              (std::vector<std::string>{"Peak Color", "Quiet Color", "Loud Color", "Bottom Color"}));
    // Index 1 because "Normalize over history" comes first in "Sound Params"; "Bottom Color" is
    // the fourth and last colour.
    EXPECT_TRUE(sm.soundParams[1].isReferenceTo(sm.maxVolume));
    EXPECT_TRUE(sm.colorControls[3].isReferenceTo(sm.bottomColor));

    // The translation switch is in no group and has no name.
    EXPECT_EQ(sm.translateMesh.getName(), "");
    // Being outside every group, the switch keeps its default-constructed false value.
    EXPECT_FALSE(sm.translateMesh.get());
}

// Each table row pairs a member with its label, default and range. The other tests assign values
// outside these ranges directly, as a settings file could (for example "Max Mesh Length" 0 or "Num
// FFT Bins" 2000000000), so the code must cope with more than these bounds allow.
TEST(SoundMeshParameters, DefaultsAndRanges) {
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    struct IntCase {
        ofParameter<int>* p;
        const char* label;
        int value, min, max;
    };
    // The range 0 to 7 covers the eight named shapes; the growth tests also set 8, 9 and -1
    // directly, all of which come out labelled "Staff".
    const IntCase ints[] = {
        {&sm.selectType, "Select Type", 0, 0, 7},
        {&sm.maxVolume, "Max Volume", 80, 1, 500},
        {&sm.numFftBins, "Num FFT Bins", 32, 8, 96},
        {&sm.normVolHistoryLength, "Norm. Vol. History Length", 600, 5, 800},
        {&sm.sampleFrameSkip, "Sample frame skip", 2, 1, 30},
        {&sm.timePointSpacing, "Space btwn time pts", 10, 1, 50},
        {&sm.meshSpacingWidth, "Mesh Spacing Width", 20, 1, 300},
        {&sm.maxMeshLength, "Max Mesh Length", 10000, 200, 15000},
        {&sm.thickness, "Thickness", 30, -100, 100},
        {&sm.maxSpikeSize, "Max Spike Size", 40, 1, 100},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(c.p->getName(), c.label);
        EXPECT_EQ(c.p->get(), c.value) << c.label;
        EXPECT_EQ(c.p->getMin(), c.min) << c.label;
        EXPECT_EQ(c.p->getMax(), c.max) << c.label;
    }
    struct FloatCase {
        ofParameter<float>* p;
        const char* label;
        float value, min, max;
    };
    const FloatCase floats[] = {
        {&sm.fftPercentage, "Percentage of FFT", 0.14f, 0.01f, 0.5f},
        {&sm.exponentCurve, "Exponent Curve", 1.6f, 1.0f, 3.0f},
        {&sm.spikeScaleFactor, "Spike Scale Factor", 1.0f, -3.0f, 3.0f},
        {&sm.spinRadius, "Spin Radius", 700.0f, 0.0f, 5000.0f},
        {&sm.spinSpeed, "Spin Speed", 1.0f, -10.0f, 10.0f},
        {&sm.radToSpike, "Rad To Spike", 0.008f, 0.0f, 0.1f},
        {&sm.scaleMesh, "Scale Mesh", 0.1f, 0.01f, 0.4f},
    };
    // "Spike Scale Factor" and "Spin Speed" are the float ranges that reach below zero;
    // "Thickness" is the only such int range.
    for (const FloatCase& c : floats) {
        EXPECT_EQ(c.p->getName(), c.label);
        EXPECT_EQ(c.p->get(), c.value) << c.label;
        EXPECT_EQ(c.p->getMin(), c.min) << c.label;
        EXPECT_EQ(c.p->getMax(), c.max) << c.label;
    }
    struct BoolCase {
        ofParameter<bool>* p;
        const char* label;
        bool value;
    };
    const BoolCase bools[] = {
        {&sm.drawBars, "Draw Bars", true},          {&sm.showDebug, "Show Debug", true},
        {&sm.showWireframe, "Show Wireframe", false}, {&sm.pauseMesh, "Pause Mesh", false},
        {&sm.normalizeOverHistory, "Normalize over history", false},
        {&sm.autoResetMesh, "Auto reset mesh", false},
    };
    for (const BoolCase& c : bools) {
        EXPECT_EQ(c.p->getName(), c.label);
        EXPECT_EQ(c.p->get(), c.value) << c.label;
    }
    struct ColorCase {
        ofParameter<ofColor>* p;
        const char* label;
        ofColor value;
    };
    const ColorCase colors[] = {
        {&sm.peakColor, "Peak Color", {255, 0, 0, 255}},
        {&sm.quietColor, "Quiet Color", {0, 0, 0, 255}},
        {&sm.loudColor, "Loud Color", {255, 255, 255, 255}},
        {&sm.bottomColor, "Bottom Color", {244, 244, 244, 255}},
    };
    // Every colour range runs from all-zero, transparent included, up to opaque white.
    for (const ColorCase& c : colors) {
        EXPECT_EQ(c.p->getName(), c.label);
        EXPECT_EQ(c.p->get(), c.value) << c.label;
        EXPECT_EQ(c.p->getMin(), ofColor(0, 0, 0, 0)) << c.label;
        EXPECT_EQ(c.p->getMax(), ofColor(255, 255, 255, 255)) << c.label;
    }
    // The label is "Type", but its text stays empty until a frame writes the shape name into it.
    EXPECT_EQ(sm.typeName.getName(), "Type");
    EXPECT_EQ(sm.typeName.get(), "");
    EXPECT_EQ(inside(sm).timeIndex, 0);
}

// Both setters write through the ofParameter, so its listeners fire just as they would for an edit
// from the panel.
TEST(SoundMeshSetters, ShowDebugAndPauseGoThroughTheParameterAndNotifyItsListeners) {
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    std::vector<bool> debugSeen, pauseSeen;
    auto debugListener = sm.showDebug.newListener([&](const bool& v) { debugSeen.push_back(v); });
    auto pauseListener = sm.pauseMesh.newListener([&](const bool& v) { pauseSeen.push_back(v); });

    // Debug starts true, so the first toggle records false and the second records true again.
    sm.setShowDebug(!sm.showDebug);
    sm.setShowDebug(!sm.showDebug);
    sm.setPauseMesh(true);
    EXPECT_EQ(debugSeen, (std::vector<bool>{false, true}));
    EXPECT_EQ(pauseSeen, (std::vector<bool>{true}));
    EXPECT_TRUE(sm.showDebug.get());
    EXPECT_TRUE(sm.pauseMesh.get());
}

TEST(SoundMeshSetters, ColorSchemesSetPeakQuietAndLoudOnly) {
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    struct Scheme {
        ofColor peak, quiet, loud;
    };
    const Scheme schemes[] = {
        {{255, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {{255, 255, 0, 255}, {0, 0, 0, 255}, {0, 255, 0, 255}},
        {{255, 148, 112, 255}, {0, 61, 245, 255}, {245, 184, 0, 255}},
        {{255, 165, 0, 255}, {116, 9, 178, 255}, {25, 255, 132, 255}},
        {{255, 165, 0, 255}, {0, 0, 0, 255}, {255, 68, 0, 255}},
        {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 0, 255}},
    };
    // An unusual "Bottom Color" makes any scheme that overwrote it fail at once.
    sm.bottomColor.set(ofColor(1, 2, 3, 4));
    int notified = 0;
    auto l1 = sm.peakColor.newListener([&](const ofColor&) { ++notified; });
    auto l2 = sm.quietColor.newListener([&](const ofColor&) { ++notified; });
    auto l3 = sm.loudColor.newListener([&](const ofColor&) { ++notified; });
    // Six schemes, three colours each: 18 notifications, even where a colour keeps its value, for
    // example "Quiet Color" staying black.
    for (int i = 5; i >= 0; --i) {
        sm.setColorScheme(i);
        EXPECT_EQ(sm.peakColor.get(), schemes[i].peak) << i;
        EXPECT_EQ(sm.quietColor.get(), schemes[i].quiet) << i;
        EXPECT_EQ(sm.loudColor.get(), schemes[i].loud) << i;
        EXPECT_EQ(sm.bottomColor.get(), ofColor(1, 2, 3, 4)) << i;
    }
    EXPECT_EQ(notified, 18);

    // This call adds three notifications (18 + 3 = 21); the indices 6, -1 and 1000 that follow
    // change no colour and notify no listener.
    sm.setColorScheme(1);
    for (int outside : {6, -1, 1000}) {
        sm.setColorScheme(outside);
        EXPECT_EQ(sm.peakColor.get(), schemes[1].peak) << outside;
        EXPECT_EQ(sm.quietColor.get(), schemes[1].quiet) << outside;
        EXPECT_EQ(sm.loudColor.get(), schemes[1].loud) << outside;
    }
    EXPECT_EQ(notified, 21);
}
