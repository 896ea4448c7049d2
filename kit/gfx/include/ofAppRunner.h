#pragma once
// Opening the window and running the application's loop.
//
//   int main() {
//       ofSetupOpenGL(1280, 800, OF_WINDOW);
//       ofRunApp(std::make_shared<ofApp>());
//   }
//
// Every frame: the update event (the app's update), the window cleared and set to the screen view, the
// draw event (the app's draw), the buffer swap, a sleep that holds the frame rate set by ofSetFrameRate,
// then the window's pending input, which reaches the key and mouse handlers between frames.

#include <memory>
#include <string>

#include "ofBaseApp.h"

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

// Opens the window with its OpenGL context, after ofGuardStandardStreams (closed standard streams opened on
// /dev/null, SIGPIPE ignored unless the program handles it). Without a display (or without OpenGL) it logs why and ends
// the program with exit status 1: nothing can run without a window.
void ofSetupOpenGL(int width, int height, ofWindowMode mode);
void ofSetupOpenGL(int width, int height, int mode);

// Runs the app in the window opened by ofSetupOpenGL: set-up once, then frames until the window is closed
// (its close button, or Escape after the key handlers have seen it). Then the exit event, the app is
// destroyed (when the caller keeps no other reference), the window closes, and it returns 0.
// Returns 1 without running anything when no window is open.
int ofRunApp(std::shared_ptr<ofBaseApp> app);
int ofRunApp(ofBaseApp* app);  // takes ownership

void ofSetWindowTitle(const std::string& title);
// Whether the window keeps the scene between frames (its background gradient and growing mesh in offscreen
// images, so that a frame draws only what changed): on unless turned off here before the window opens; read
// when it opens. The pictures are the same either way.
void ofSetSceneLayerEnabled(bool enabled);
// Swaps wait for the display's refresh. The loop's own pacing (ofSetFrameRate) works either way.
void ofSetVerticalSync(bool sync);
// Frames per second the loop holds by sleeping off the rest of each frame; 0 or less runs unpaced.
void ofSetFrameRate(int targetRate);
float ofGetTargetFrameRate();

// The window's size in pixels now (0 without a window).
int ofGetWidth();
int ofGetHeight();

void ofShowCursor();
void ofHideCursor();
