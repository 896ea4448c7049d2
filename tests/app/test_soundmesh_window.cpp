// SoundMesh set up inside a real window: the translation sliders take their ranges from the window's size
// at that moment.

#include <gtest/gtest.h>

#include <memory>

#include "ofAppRunner.h"
#include "scripted_window.h"
#include "soundmesh_rig.h"

// Builds a window at each size, sets up a SoundMesh inside the app's setup callback, and records
// the size the window reports there. It closes after the first drawn frame, then checks the
// translation sliders' ranges against that size.
TEST(SoundMeshWindow, TranslationRangesFollowTheWindowSizeAtSetUp) {
    hideAudioDevices();
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1280, 800}, Case{1000, 600}}) {
        ofSetupOpenGL(c.width, c.height, OF_WINDOW);
        auto sm = std::make_unique<SoundMesh>();
        int seenWidth = 0, seenHeight = 0;
        auto app = std::make_shared<ScriptedApp>();
        app->onSetup = [&] {
            LogCapture quiet;
            sm->setup();
            seenWidth = ofGetWidth();
            seenHeight = ofGetHeight();
        };
        // Closing after the first frame lets ofRunApp return, so the checks below run; sm outlives
        // the run because it was made outside it.
        app->onDraw = [] { closeWindowAfterThisFrame(); };
        ofRunApp(app);

        ASSERT_EQ(seenWidth, c.width);
        ASSERT_EQ(seenHeight, c.height);
        EXPECT_EQ(sm->meshX.getMin(), -c.width);
        EXPECT_EQ(sm->meshX.getMax(), c.width);
        EXPECT_EQ(sm->meshY.getMin(), -c.height);
        EXPECT_EQ(sm->meshY.getMax(), c.height);
        EXPECT_EQ(sm->meshZ.getMin(), -c.width);
        // Only meshZ's upper bound stays 4000 for both sizes, while every other bound follows the
        // width or height.
        EXPECT_EQ(sm->meshZ.getMax(), 4000);
        EXPECT_EQ(sm->meshX.get(), 0);
    }
}
