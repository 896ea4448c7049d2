// The application's own parameter tree in the settings file: the file the panel writes for a fresh
// SoundMesh is the hand-written default file, and a saved file brings every panel value back.

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "log_capture.h"
#include "ofxGuiSettings.h"
#include "settings_default_file.h"
#include "soundmesh_probe.h"
#include "temp_folder.h"
#include "xmllint.h"

namespace {
// As the panel holds it: its own group "Parameters" around SoundMesh's top group.
struct App {
    SoundMesh sm;
    ofParameterGroup panel{"Parameters"};
    App() {
        inside(sm).setupParameters();
        inside(sm).updateShapeType();  // what the first frame does: "Type" shows the shape's name
        panel.add(sm.parameters);
    }
};
}  // namespace

TEST(SettingsSoundMesh, FreshFileIsTheDefaultFile) {
    TempFolder temp;
    App app;
    const std::string file = temp.path("data/settings.xml");
    LogCapture cap;
    ASSERT_TRUE(ofxGuiSaveToFile(app.panel, file));
    EXPECT_EQ(readBytes(file), kDefaultFile);
    EXPECT_TRUE(xmllintAccepts(file));
}

TEST(SettingsSoundMesh, SchemeAndSwitchesComeBackFromTheFile) {
    TempFolder temp;
    const std::string file = temp.path("settings.xml");
    App saved;
    saved.sm.setColorScheme(3);
    saved.sm.setShowDebug(false);
    saved.sm.selectType.set(8);
    saved.sm.fftPercentage.set(0.25f);
    {
        LogCapture quiet;  // the first save finds no file to read
        ASSERT_TRUE(ofxGuiSaveToFile(saved.panel, file));
    }

    App loaded;
    LogCapture cap;
    ASSERT_TRUE(ofxGuiLoadFromFile(loaded.panel, file));
    EXPECT_EQ(loaded.sm.peakColor.get(), ofColor(255, 165, 0, 255));
    EXPECT_EQ(loaded.sm.quietColor.get(), ofColor(116, 9, 178, 255));
    EXPECT_EQ(loaded.sm.loudColor.get(), ofColor(25, 255, 132, 255));
    EXPECT_FALSE(loaded.sm.showDebug.get());
    EXPECT_EQ(loaded.sm.selectType.get(), 8);
    EXPECT_EQ(loaded.sm.fftPercentage.get(), 0.25f);
    EXPECT_EQ(cap.all(), "");
}
