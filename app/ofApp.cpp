#include "ofApp.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "ofAppRunner.h"
#include "ofBitmapFont.h"
#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofTime.h"
#include "ofToString.h"

namespace {

const char* const kSettingsFile = "settings.xml";

// The media player's commands (AppleScript for iTunes): handed to the shell as they stand.
const char* const kPauseCommand = "osascript -e 'tell application \"iTunes\"' -e \"pause\" -e \"end tell\"";
const char* const kPlayCommand = "osascript -e 'tell application \"iTunes\"' -e \"play\" -e \"end tell\"";

// Runs a shell command and waits for it. The shell reports a command it can't run on the console; the
// log says which of ours failed, and the program carries on.
void runShellCommand(const char* what, const char* command) {
    const int status = std::system(command);
    if (status == -1) {
        ofLogWarning("ofApp") << "couldn't start a shell for the media player's " << what << " command";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ofLogWarning("ofApp") << "the media player's " << what << " command failed (exit status "
                              << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "): " << command;
    }
}

}  // namespace

void ofApp::setup() {
    ofSetWindowTitle("Vellomar - 's' to save - 'd' for debug");
    ofSetVerticalSync(true);
    ofSetFrameRate(60);

    material.setShininess(120);
    material.setSpecularColor(ofFloatColor(ofColor(255, 255, 255, 255)));
    ofSetSmoothLighting(true);
    light.setDiffuseColor(ofFloatColor(ofColor(0, 255, 0, 255)));
    light.setSpecularColor(ofFloatColor(ofColor(255, 255, 0, 255)));
    light.setPointLight();

    soundMesh.setup();

    panel.setup("", kSettingsFile, 10, 10);
    panel.setName("Parameters");
    ofxGuiSetFont("Avenir Light.otf", 10, true, false, 0);
    {
        // A group copy shares its entries and their values: the controls follow soundMesh's parameters.
        ofParameterGroup shown = soundMesh.parameters;
        panel.add(shown);
    }
    panel.minimizeAll();
    panel.loadFromFile(kSettingsFile);
}

void ofApp::update() { soundMesh.update(); }

void ofApp::draw() {
    ofBackgroundGradient(ofColor(100, 255), ofColor(255, 255), OF_GRADIENT_CIRCULAR);

    ofPushMatrix();
    ofSetColor(255);
    soundMesh.draw();
    ofPopMatrix();

    panel.draw();

    ofSetColor(255);
    const int fps = static_cast<int>(ofGetFrameRate());  // truncated: 59.99 shows as 59
    ofDrawBitmapString(ofToString(fps) + " fps", static_cast<float>(ofGetWidth() - 80),
                       static_cast<float>(ofGetHeight() - 20));

    ofShowCursor();
    ofCircle(static_cast<float>(ofGetMouseX()), static_cast<float>(ofGetMouseY()), 5);
}

// Keys are compared exactly: upper-case letters are no commands. Escape is left to the kit, which
// closes the window after this handler has seen it.
void ofApp::keyPressed(int key) {
    if (key == 'r') {
        soundMesh.reset();
    } else if (key == 's') {
        soundMesh.saveMesh();
    } else if (key == 'p') {
        soundMesh.setPauseMesh(!soundMesh.pauseMesh.get());
    } else if (key == 'd') {
        soundMesh.setShowDebug(!soundMesh.showDebug.get());
    } else if (key == 'c') {
        soundMesh.setColorScheme(static_cast<int>(ofRandom(0, 6)));
    } else if (key == 'j') {
        panel.saveToFile(kSettingsFile);
    } else if (key == 'l') {
        panel.loadFromFile(kSettingsFile);
    } else if (key == '1') {
        runShellCommand("pause", kPauseCommand);
    } else if (key == '2') {
        runShellCommand("play", kPlayCommand);
    }
}
