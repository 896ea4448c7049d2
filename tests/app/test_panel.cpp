// The parameter panel in a real window under Xvfb, used through the X pointer by xdotool as a user would:
// toggles, sliders, the load and save icons, collapsing groups, and the orbit camera beside it.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "gui_session.h"
#include "log_capture.h"
#include "ofEasyCam.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofTime.h"
#include "ofxGui.h"
#include "soundmesh_parameters.h"
#include "temp_folder.h"
#include "xmllint.h"

namespace {

std::string pixel(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// A point in a control's last drawn row: `fx` across it, `fy` down it.
struct Spot {
    std::function<ofRectangle()> rect;
    float fx = 0.5f, fy = 0.5f;
    float dy = 0;  // pixels further down
    float x() const { return rect().x + rect().width * fx; }
    float y() const { return rect().y + rect().height * fy + dy; }
};

Spot at(const ofxBaseGui* control, float fx = 0.5f, float fy = 0.5f) {
    return Spot{[control] { return control->getShape(); }, fx, fy};
}
// A point in a group's or the panel's header, the top row of its shape.
Spot headerOf(const ofxBaseGui* group, float fx = 0.4f) {
    return Spot{[group] { return group->getShape(); }, fx, 0.0f, 6};
}

GuiSession::Args clickAt(Spot s) {
    return [s] { return std::vector<std::string>{"mousemove", pixel(s.x()), pixel(s.y()), "click", "1"}; };
}
GuiSession::Args clickHeader(const ofxBaseGui* group) { return clickAt(headerOf(group)); }
GuiSession::Args pressAt(float x, float y) {
    return [x, y] { return std::vector<std::string>{"mousemove", pixel(x), pixel(y), "mousedown", "1"}; };
}
GuiSession::Args pressAt(Spot s) {
    return [s] { return std::vector<std::string>{"mousemove", pixel(s.x()), pixel(s.y()), "mousedown", "1"}; };
}
GuiSession::Args moveTo(float x, float y) {
    return [x, y] { return std::vector<std::string>{"mousemove", pixel(x), pixel(y)}; };
}
GuiSession::Args release() {
    return [] { return std::vector<std::string>{"mouseup", "1"}; };
}

// The program's parameter tree in a panel, set up as the program does it.
struct PanelFixture {
    SoundMeshParameters mesh;
    ofxPanel panel;
    ofxGuiGroup* top = nullptr;

    void build() {
        panel.setup("", "settings.xml", 10, 10);
        panel.setName("Parameters");
        panel.add(mesh.parameters);
        panel.minimizeAll();
        top = panel.getGroup("");
        ASSERT_NE(top, nullptr);
    }
    ofxGuiGroup* group(const std::string& name) const { return top->getGroup(name); }
    ofxBaseGui* control(const std::string& group, const std::string& name) const {
        return group.empty() ? top->getControl(name) : top->getGroup(group)->getControl(name);
    }
};

// The panel is drawn and has settled (auto-sized windows show from their second frame).
GuiSession::Condition panelShown(const PanelFixture& f) {
    return [&f] { return f.panel.getShape().height > 0 && ofGetFrameNum() >= 3; };
}

// The grey that sliders fill with and a toggle's box shows when on.
const ofColor kFill(128, 128, 128);

bool near(const ofColor& c, const ofColor& expected, int tolerance = 3) {
    return std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
           std::abs(c.b - expected.b) <= tolerance;
}

// How many pixels of a slider's top pixel row, read back from the window, are the slider's fill.
int filledPixels(const Pixels& p, const ofRectangle& r) {
    const int y = static_cast<int>(r.y) + 1;
    int count = 0;
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        if (p.inside(x, y) && near(p.at(x, y), kFill)) ++count;
    }
    return count;
}

// The middle of a toggle's box is filled while the toggle is on.
bool toggleShowsOn(const Pixels& p, const ofRectangle& r) {
    const int c = static_cast<int>(r.y + r.height / 2);
    return near(p.at(static_cast<int>(r.x + r.height / 2), c), kFill);
}

}  // namespace

TEST(GuiPanel, ClickingAToggleFlipsItsParameter) {
    PanelFixture f;
    GuiSession s;
    f.build();
    f.top->maximize();
    // The kit draws on after the panel (the program's frame-rate text and cursor dot): the panel leaves
    // OpenGL as it found it.
    GLenum glError = GL_NO_ERROR;
    s.onDraw = [&] {
        f.panel.draw();
        if (glError == GL_NO_ERROR) glError = glGetError();
        ofSetColor(255, 0, 0);
        ofRect(500, 500, 20, 20);
    };
    s.capturePixels(true);
    s.waitFor("panel shown", panelShown(f));
    s.waitFor("a square drawn after the panel shows", [&] { return s.lastPixels().width > 0 && near(s.lastPixels().at(510, 510), ofColor(255, 0, 0)); });
    s.xdo("click Show Debug", [&] { return clickAt(at(f.control("", "Show Debug")))(); },
          [&] { return !f.mesh.showDebug.get(); });
    s.xdo("click Show Debug again", [&] { return clickAt(at(f.control("", "Show Debug")))(); },
          [&] { return f.mesh.showDebug.get(); });
    s.xdo("click Pause Mesh", [&] { return clickAt(at(f.control("", "Pause Mesh"), 0.9f))(); },
          [&] { return f.mesh.pauseMesh.get(); });
    ASSERT_EQ(s.run(), "");
    EXPECT_TRUE(f.mesh.drawBars.get());
    EXPECT_FALSE(f.mesh.showWireframe.get());
    EXPECT_EQ(s.appPresses, 0) << "the panel's clicks reached the app";
    EXPECT_EQ(glError, static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GuiPanel, DraggingASliderKeepsItsValueInRange) {
    PanelFixture f;
    GuiSession s;
    // Every frame, every value the sliders produce lies in its range.
    std::string outOfRange;
    f.build();
    f.top->maximize();
    for (const char* g : {"Select a shape", "Shape Controls", "Cam Position Controls"}) f.group(g)->minimize();
    s.onUpdate = [&] {
        const int v = f.mesh.maxVolume;
        const float p = f.mesh.fftPercentage;
        if (v < 1 || v > 500) outOfRange = "Max Volume " + std::to_string(v);
        if (p < 0.01f || p > 0.5f) outOfRange = "Percentage of FFT " + std::to_string(p);
    };
    s.onDraw = [&] { f.panel.draw(); };
    s.waitFor("panel shown", panelShown(f));

    const ofxBaseGui* volume = f.control("Sound Params", "Max Volume");
    s.xdo("press in the middle of Max Volume", [&] { return pressAt(at(volume))(); }, [&] {
        // Half way along 1..500, give or take what one pixel is worth.
        return std::abs(f.mesh.maxVolume - 250.5) <= 499.0 / volume->getShape().width + 1;
    });
    s.xdo("drag far right, out of the panel", moveTo(700, 100), [&] { return f.mesh.maxVolume == 500; });
    s.xdo("drag far left, out of the window's panel area", moveTo(2, 100), [&] { return f.mesh.maxVolume == 1; });
    s.xdo("release", release(), [] { return !ofUiWantsMouse(); });

    const ofxBaseGui* percent = f.control("Sound Params", "Percentage of FFT");
    s.xdo("press at the right end of Percentage of FFT", [&] { return pressAt(at(percent, 0.995f))(); },
          [&] { return f.mesh.fftPercentage > 0.49f; });
    s.xdo("drag past the left end", moveTo(0, 200), [&] { return f.mesh.fftPercentage == 0.01f; });
    s.xdo("release", release(), [] { return !ofUiWantsMouse(); });

    // One channel of a colour: only that channel moves, the colour is set whole through the parameter.
    int colourSets = 0;
    ofParameterListener listener = f.mesh.peakColor.newListener([&](const ofColor&) { ++colourSets; });
    const auto* peak = dynamic_cast<const ofxColorSlider*>(f.control("Color Controls", "Peak Color"));
    ASSERT_NE(peak, nullptr);
    const Spot green{[peak] { return peak->getChannelShape(1); }, 0.5f, 0.5f};
    s.xdo("press in the middle of Peak Color's green", pressAt(green),
          [&] { return std::abs(f.mesh.peakColor->g - 127.5) <= 255.0 / green.rect().width + 1; });
    s.xdo("drag past the right end", moveTo(790, 300), [&] { return f.mesh.peakColor->g == 255; });
    s.xdo("release", release(), [] { return !ofUiWantsMouse(); });

    ASSERT_EQ(s.run(900, 800), "");
    EXPECT_EQ(outOfRange, "");
    EXPECT_EQ(f.mesh.peakColor.get(), ofColor(255, 255, 0, 255));
    EXPECT_GE(colourSets, 2);
    EXPECT_EQ(s.appPresses, 0);
    EXPECT_EQ(s.appDrags, 0) << "drags that began on the panel reached the app";
}

TEST(GuiPanel, LoadIconLoadsTheFileAndTheControlsFollow) {
    TempFolder data;
    ofSetDataPathRoot(data.root.string());
    const std::string file = data.path("settings.xml");
    writeBytes(file,
               "<Parameters>\r\n"
               "\t<group>\r\n"
               "\t\t<Show_Debug>0</Show_Debug>\r\n"
               "\t\t<!-- kept by hand -->\r\n"
               "\t\t<Sound_Params>\r\n"
               "\t\t\t<Max_Volume>400</Max_Volume>\r\n"
               "\t\t</Sound_Params>\r\n"
               "\t\t<Color_Controls>\r\n"
               "\t\t\t<Peak_Color>10, 20, 30, 40</Peak_Color>\r\n"
               "\t\t</Color_Controls>\r\n"
               "\t</group>\r\n"
               "</Parameters>\r\n");

    PanelFixture f;
    GuiSession s;
    LogCapture log;
    f.build();
    ofxGuiSetFont("Avenir Light.otf", 10, true, false, 0);  // not installed: the fallback font draws
    f.top->maximize();
    s.onDraw = [&] { f.panel.draw(); };
    s.capturePixels(true);
    s.waitFor("panel shown", panelShown(f));

    const ofxBaseGui* volume = f.control("Sound Params", "Max Volume");
    const ofxBaseGui* debug = f.control("", "Show Debug");
    int fillBefore = 0, fillAfter = 0;
    bool debugBefore = false, debugAfter = true, headerHasText = false;
    s.call("read the controls back", [&] {
        const Pixels& p = s.lastPixels();
        fillBefore = filledPixels(p, volume->getShape());
        debugBefore = toggleShowsOn(p, debug->getShape());
        // The header's name is drawn in white in the fallback font.
        const ofRectangle header = f.panel.getShape();
        for (int y = static_cast<int>(header.y); y < static_cast<int>(header.y) + 18; ++y) {
            for (int x = static_cast<int>(header.x) + 2; x < static_cast<int>(header.x) + 80; ++x) {
                if (near(p.at(x, y), ofColor(255, 255, 255), 40)) headerHasText = true;
            }
        }
    });
    int loadEvents = 0;
    ofEventListener onLoad = f.panel.loadPressedE.newListener([&](ofEventArgs&) { ++loadEvents; });
    s.xdo("click the load icon", [&] {
        const ofRectangle icon = f.panel.getLoadIconShape();
        return std::vector<std::string>{"mousemove", pixel(icon.x + icon.width / 2), pixel(icon.y + icon.height / 2), "click", "1"};
    }, [&] { return f.mesh.maxVolume == 400; });
    s.waitFrames("let the controls redraw", 2);
    s.call("read the controls back again", [&] {
        const Pixels& p = s.lastPixels();
        fillAfter = filledPixels(p, volume->getShape());
        debugAfter = toggleShowsOn(p, debug->getShape());
    });

    // The save icon writes what the program set meanwhile, keeping the hand-made comment.
    s.call("set a value from the program", [&] { f.mesh.maxVolume.set(123); });
    s.xdo("click the save icon", [&] {
        const ofRectangle icon = f.panel.getSaveIconShape();
        return std::vector<std::string>{"mousemove", pixel(icon.x + icon.width / 2), pixel(icon.y + icon.height / 2), "click", "1"};
    }, [&] { return readBytes(file).find("<Max_Volume>123</Max_Volume>") != std::string::npos; });

    const std::string outcome = s.run();
    ofSetDataPathRoot(ofFilePath::getCurrentExeDir() + "data/");
    ASSERT_EQ(outcome, "");

    EXPECT_FALSE(f.mesh.showDebug.get());
    EXPECT_EQ(f.mesh.peakColor.get(), ofColor(10, 20, 30, 40));
    EXPECT_EQ(f.mesh.numFftBins.get(), 32) << "a value the file doesn't hold is kept";
    EXPECT_EQ(loadEvents, 1);

    // The controls drew the values: the fill follows 80 and then 400 on 1..500, the toggle went off.
    const float width = volume->getShape().width;
    EXPECT_NEAR(fillBefore, (80 - 1) / 499.0 * width, 1.5);
    EXPECT_NEAR(fillAfter, (400 - 1) / 499.0 * width, 1.5);
    EXPECT_TRUE(debugBefore);
    EXPECT_FALSE(debugAfter);
    EXPECT_TRUE(headerHasText);

    const std::string saved = readBytes(file);
    EXPECT_TRUE(xmllintAccepts(file));
    EXPECT_NE(saved.find("\t\t<!-- kept by hand -->\r\n"), std::string::npos);
    EXPECT_NE(saved.find("<Peak_Color>10, 20, 30, 40</Peak_Color>"), std::string::npos);
    EXPECT_NE(saved.find("<Num_FFT_Bins>32</Num_FFT_Bins>"), std::string::npos);

    // The missing font was reported once, as an error.
    const std::string errors = log.stderrText();
    EXPECT_NE(errors.find("[error  ] ofxGui: couldn't load font \"Avenir Light.otf\""), std::string::npos) << errors;
}

TEST(GuiPanel, CollapsingAndExpandingGroups) {
    PanelFixture f;
    GuiSession s;
    f.build();
    // Two nested groups start collapsed, three open (and the panel then fits the window).
    f.group("Shape Controls")->minimize();
    f.group("Color Controls")->minimize();
    s.onDraw = [&] { f.panel.draw(); };
    float collapsedHeight = 0, expandedHeight = 0, rowPitch = 0;
    s.waitFor("panel shown", panelShown(f));
    s.call("the panel starts as its header and one collapsed group", [&] {
        collapsedHeight = f.panel.getHeight();
        rowPitch = f.top->getShape().height + 1;
    });
    s.xdo("expand the top group", [&] { return clickHeader(f.top)(); }, [&] {
        // The four toggles and the five nested group headers, and the open groups' 2 + 7 + 4 controls.
        return !f.top->isMinimized() && std::abs(f.panel.getHeight() - (collapsedHeight + 22 * rowPitch)) < 1;
    });
    s.call("measure", [&] { expandedHeight = f.panel.getHeight(); });
    s.xdo("collapse Sound Params", [&] { return clickHeader(f.group("Sound Params"))(); }, [&] {
        return f.group("Sound Params")->isMinimized() && std::abs(f.panel.getHeight() - (expandedHeight - 7 * rowPitch)) < 1;
    });
    s.xdo("expand Sound Params", [&] { return clickHeader(f.group("Sound Params"))(); }, [&] {
        return !f.group("Sound Params")->isMinimized() && std::abs(f.panel.getHeight() - expandedHeight) < 1;
    });
    s.xdo("collapse the top group", [&] { return clickHeader(f.top)(); }, [&] {
        return f.top->isMinimized() && std::abs(f.panel.getHeight() - collapsedHeight) < 1;
    });
    ASSERT_EQ(s.run(900, 800), "");
    // minimizeAll collapsed only the panel's own child group; the groups inside it kept their state.
    for (const char* g : {"Select a shape", "Sound Params", "Cam Position Controls"}) EXPECT_FALSE(f.group(g)->isMinimized()) << g;
    for (const char* g : {"Shape Controls", "Color Controls"}) EXPECT_TRUE(f.group(g)->isMinimized()) << g;
    EXPECT_NEAR(collapsedHeight, 2 * rowPitch + 1, 1.5) << "header and one collapsed group";
    EXPECT_EQ(s.appPresses, 0);
}

TEST(GuiPanel, ADragStartingOverThePanelLeavesTheCameraAlone) {
    PanelFixture f;
    GuiSession s;
    ofEasyCam cam;
    f.build();
    s.onDraw = [&] {
        cam.begin();
        cam.end();
        f.panel.draw();
    };
    const ofVec3f startAxis = cam.getZAxis();
    s.waitFor("panel shown", panelShown(f));
    // From the collapsed group's header out over the scene and back, released outside the panel.
    s.xdo("press on the group header", [&] { return pressAt(headerOf(f.top))(); }, [] { return ofUiWantsMouse(); });
    s.xdo("drag over the scene", moveTo(400, 300));
    s.xdo("drag on", moveTo(600, 450));
    s.xdo("release over the scene", release());
    // A click on the panel: once it shows, every event before it has been handled.
    s.xdo("click the group header", [&] { return clickHeader(f.top)(); }, [&] { return !f.top->isMinimized(); });
    ofVec3f afterPanelDrag;
    s.call("note the camera", [&] { afterPanelDrag = cam.getZAxis(); });

    // Dragging the panel's header moves the panel, and the camera still stays.
    const Spot panelHeader = headerOf(&f.panel, 0.3f);
    s.xdo("press on the panel's header", pressAt(panelHeader), [] { return ofUiWantsMouse(); });
    s.xdo("drag the panel", [&] { return moveTo(panelHeader.x() + 100, panelHeader.y() + 50)(); },
          [&] { return f.panel.getPosition().x >= 105; });
    s.xdo("release", release());
    s.xdo("click the group header", [&] { return clickHeader(f.top)(); }, [&] { return f.top->isMinimized(); });
    ofVec3f afterHeaderDrag;
    s.call("note the camera", [&] { afterHeaderDrag = cam.getZAxis(); });

    // The same drag beside the panel orbits the camera: the check above can fail. Crossing the panel, the
    // drag stays the scene's.
    int sceneDragsOverPanel = 0;
    s.onMouseDragged = [&](int x, int y, int) {
        if (f.panel.getShape().inside(static_cast<float>(x), static_cast<float>(y))) ++sceneDragsOverPanel;
    };
    s.xdo("press beside the panel", pressAt(600, 400));
    s.xdo("drag over the scene", moveTo(700, 450), [&] { return cam.getZAxis() != startAxis; });
    s.xdo("drag across the panel", [&] {
        const ofRectangle r = f.panel.getShape();
        return moveTo(r.x + r.width / 2, r.y + r.height / 2)();
    }, [&] { return sceneDragsOverPanel > 0; });
    s.xdo("release", release(), [] { return !ofGetMousePressed(); });
    ASSERT_EQ(s.run(), "");

    EXPECT_EQ(afterPanelDrag, startAxis);
    EXPECT_EQ(afterHeaderDrag, startAxis);
    EXPECT_NEAR(f.panel.getPosition().x, 110, 1);
    EXPECT_NEAR(f.panel.getPosition().y, 60, 1);
    EXPECT_EQ(s.appPresses, 1) << "only the press beside the panel reaches the app";
}

namespace {

GuiSession::Args wheelAt(Spot s, const char* button, int turns) {
    return [s, button, turns] {
        return std::vector<std::string>{"mousemove", pixel(s.x()), pixel(s.y()), "click", "--repeat", std::to_string(turns),
                                        "--delay", "30", button};
    };
}
GuiSession::Args ctrlClickAt(Spot s) {
    return [s] {
        return std::vector<std::string>{"mousemove", pixel(s.x()), pixel(s.y()), "keydown", "ctrl", "click", "1", "keyup", "ctrl"};
    };
}
// Presses the keys that type `text` (digits, letters, '.', '-' and blanks), then the key named `then`.
GuiSession::Args typeKeys(const std::string& text, const std::string& then) {
    return [text, then] {
        std::vector<std::string> args{"key", "--delay", "40"};
        for (char c : text) {
            args.push_back(c == '.' ? "period" : c == '-' ? "minus" : c == ' ' ? "space" : std::string(1, c));
        }
        if (!then.empty()) args.push_back(then);
        return args;
    };
}

// Wheel turns that reach the scene (where the orbit camera and the app listen).
struct SceneWheel {
    int turns = 0;
    ofEventListener listener = ofEvents().mouseScrolled.newListener([this](ofMouseEventArgs&) { ++turns; },
                                                                     OF_EVENT_ORDER_AFTER_APP);
};

}  // namespace

TEST(GuiPanel, ATallPanelScrollsWithTheWheelToItsLastControl) {
    PanelFixture f;
    GuiSession s;
    ofEasyCam cam;
    SceneWheel wheel;
    f.build();
    s.onDraw = [&] {
        cam.begin();
        cam.end();
        f.panel.draw();
    };
    s.capturePixels(true);
    s.waitFor("panel shown", panelShown(f));
    float fittingWidth = 0, fittingTop = 0, startDistance = 0;
    s.call("collapsed, the panel fits: no scroll bar", [&] {
        fittingWidth = f.panel.getWidth();
        fittingTop = f.top->getShape().y;
        startDistance = cam.getDistance();
    });
    const Spot overPanel = headerOf(&f.panel, 0.5f);
    s.xdo("the wheel over a panel that fits", wheelAt(overPanel, "5", 3), [&] { return wheel.turns == 0; });
    s.xdo("the wheel beside the panel reaches the scene", wheelAt(Spot{[] { return ofRectangle(600, 400, 1, 1); }}, "5", 1),
          [&] { return wheel.turns == 1; });
    float fittingTopAfterWheel = 0;
    s.call("the panel did not scroll", [&] { fittingTopAfterWheel = f.top->getShape().y; });

    s.call("open every group", [&] {
        f.top->maximize();
        for (const char* g : {"Select a shape", "Sound Params", "Shape Controls", "Cam Position Controls", "Color Controls"})
            f.group(g)->maximize();
    }, [&] { return f.panel.getWidth() > fittingWidth; });
    const auto* bottom = dynamic_cast<const ofxColorSlider*>(f.control("Color Controls", "Bottom Color"));
    ASSERT_NE(bottom, nullptr);
    const Spot lastAlpha{[bottom] { return bottom->getChannelShape(3); }, 0.5f, 0.5f};
    float before = 0;
    s.call("the last control is below the window's edge", [&] { before = lastAlpha.rect().y; },
           [&] { return lastAlpha.rect().y > ofGetHeight(); });
    int scrollBarPixels = 0;
    s.call("a scroll bar shows at the panel's right edge", [&] {
        const ofRectangle p = f.panel.getShape();
        const int x = static_cast<int>(p.x + p.width - 7);
        for (int y = static_cast<int>(p.y); y < static_cast<int>(p.y + p.height); ++y) {
            if (s.lastPixels().inside(x, y) && !near(s.lastPixels().at(x, y), ofColor(0, 0, 0))) ++scrollBarPixels;
        }
    });
    s.xdo("the wheel over the panel", wheelAt(Spot{[&] { return f.panel.getShape(); }, 0.5f, 0.5f}, "5", 40),
          [&] { return lastAlpha.rect().y + lastAlpha.rect().height <= ofGetHeight(); });
    s.xdo("change the last control: Bottom Color's alpha", pressAt(lastAlpha),
          [&] { return std::abs(f.mesh.bottomColor->a - 127.5) <= 255.0 / lastAlpha.rect().width + 1; });
    s.xdo("release", release(), [] { return !ofGetMousePressed(); });
    s.xdo("the wheel back up", wheelAt(Spot{[&] { return f.panel.getShape(); }, 0.5f, 0.5f}, "4", 40),
          [&] { return std::abs(lastAlpha.rect().y - before) < 1; });
    ASSERT_EQ(s.run(900, 800), "");

    EXPECT_NEAR(fittingWidth, ofxBaseGui::defaultWidth, 0.5) << "no room taken for a scroll bar while it fits";
    EXPECT_EQ(fittingTopAfterWheel, fittingTop);
    EXPECT_GT(scrollBarPixels, 20);
    EXPECT_LE(f.panel.getShape().y + f.panel.getShape().height, 800) << "the panel ends at the window's edge";
    EXPECT_EQ(wheel.turns, 1) << "only the turn beside the panel reaches the scene";
    EXPECT_EQ(cam.getDistance(), startDistance);
    EXPECT_EQ(s.appPresses, 0);
}

TEST(GuiPanel, CtrlClickTypesASliderValueHeldToItsRange) {
    PanelFixture f;
    GuiSession s;
    f.build();
    f.top->maximize();
    for (const char* g : {"Select a shape", "Cam Position Controls"}) f.group(g)->minimize();
    f.group("Shape Controls")->minimize();
    std::string appKeys;
    s.onKeyPressed = [&](int key) {
        if (key < 128) appKeys += static_cast<char>(key);
    };
    s.onDraw = [&] { f.panel.draw(); };
    s.waitFor("panel shown", panelShown(f));
    const ofxBaseGui* volume = f.control("Sound Params", "Max Volume");
    const ofxBaseGui* percent = f.control("Sound Params", "Percentage of FFT");
    const ofxBaseGui* bins = f.control("Sound Params", "Num FFT Bins");

    s.xdo("Ctrl+click Max Volume", ctrlClickAt(at(volume, 0.9f)));
    s.waitFrames("the field opens", 3);
    s.xdo("type far above the range, and Enter", typeKeys("1234", "Return"), [&] { return f.mesh.maxVolume == 500; });
    s.xdo("Ctrl+click Max Volume again", ctrlClickAt(at(volume, 0.1f)));
    s.waitFrames("the field opens", 3);
    s.xdo("type below the range", typeKeys("-7", "Return"), [&] { return f.mesh.maxVolume == 1; });

    s.xdo("Ctrl+click Percentage of FFT", ctrlClickAt(at(percent)));
    s.waitFrames("the field opens", 3);
    s.xdo("type a fraction", typeKeys("0.25", "Return"), [&] { return f.mesh.fftPercentage == 0.25f; });

    // While a value is typed, the keys are the field's: 'r' (the app's reset) and Escape (which would close
    // the window) never reach the app; Escape leaves the value as it was.
    s.xdo("Ctrl+click Num FFT Bins", ctrlClickAt(at(bins)));
    s.waitFrames("the field opens", 3);
    s.xdo("type r and 40, then Escape", typeKeys("r40", "Escape"));
    s.waitFrames("the keys land", 10);
    s.xdo("a key after the field closed reaches the app", typeKeys("x", "space"), [&] { return appKeys == "x "; });

    // Typing into a colour channel; a click on the scene ends the typing and takes the number.
    const auto* peak = dynamic_cast<const ofxColorSlider*>(f.control("Color Controls", "Peak Color"));
    ASSERT_NE(peak, nullptr);
    const Spot green{[peak] { return peak->getChannelShape(1); }, 0.5f, 0.5f};
    s.xdo("Ctrl+click Peak Color's green", ctrlClickAt(green));
    s.waitFrames("the field opens", 3);
    s.xdo("type 300", typeKeys("300", ""));
    s.xdo("click the scene", [] { return std::vector<std::string>{"mousemove", "700", "500", "click", "1"}; },
          [&] { return f.mesh.peakColor->g == 255; });
    ASSERT_EQ(s.run(900, 800), "");

    EXPECT_EQ(f.mesh.maxVolume, 1);
    EXPECT_EQ(f.mesh.numFftBins, 32) << "Escape keeps the value";
    EXPECT_EQ(appKeys, "x ") << "keys typed into the field reached the app";
    EXPECT_EQ(f.mesh.peakColor.get(), ofColor(255, 255, 0, 255));
    EXPECT_EQ(s.appPresses, 1) << "only the click on the scene";
}
