#pragma once
// Immediate drawing over OpenGL: the drawing style and its stack, the model-view matrix stack, the screen
// view and the basic shapes. Everything here needs the window's OpenGL context (ofSetupOpenGL).
//
// The screen view puts the origin at the window's top-left corner with y growing downward, one unit per
// pixel on the plane z = 0. Depth testing is left to the caller (glEnable / glDisable GL_DEPTH_TEST):
// the kit never caches it and restores it wherever it changes it.

#include "ofColor.h"
#include "ofRectangle.h"
#include "ofVec3f.h"

enum ofRectMode { OF_RECTMODE_CORNER = 0, OF_RECTMODE_CENTER = 1 };
enum ofFillFlag { OF_OUTLINE = 0, OF_FILLED = 1 };
enum ofBlendMode { OF_BLENDMODE_DISABLED = 0, OF_BLENDMODE_ALPHA = 1, OF_BLENDMODE_ADD = 2 };
enum ofGradientMode { OF_GRADIENT_LINEAR = 0, OF_GRADIENT_CIRCULAR = 1, OF_GRADIENT_BAR = 2 };

// What ofPushStyle saves and ofPopStyle restores.
struct ofStyle {
    ofColor color{255, 255, 255, 255};
    ofFillFlag fill = OF_FILLED;
    ofRectMode rectMode = OF_RECTMODE_CORNER;
    ofBlendMode blendingMode = OF_BLENDMODE_ALPHA;
    float lineWidth = 1;
    int circleResolution = 0;  // segments per circle; 0 picks enough for a smooth outline at its size
};

ofStyle ofGetStyle();
void ofSetStyle(const ofStyle& style);
void ofPushStyle();
void ofPopStyle();  // a pop without a push is logged and ignored

// Current colour; the grey and three-channel forms give alpha 255.
void ofSetColor(int gray);
void ofSetColor(int r, int g, int b);
void ofSetColor(int r, int g, int b, int a);
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);
void ofSetHexColor(int hexColor);  // 0xRRGGBB

void ofFill();
void ofNoFill();
bool ofGetFill();
void ofSetRectMode(ofRectMode mode);
void ofSetRectMode(int mode);  // 0 corner, 1 centre
ofRectMode ofGetRectMode();
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();
void ofEnableBlendMode(ofBlendMode mode);
void ofSetLineWidth(float width);
void ofSetCircleResolution(int segments);

// Model-view matrix stack. Translations and scales multiply onto the current matrix.
void ofPushMatrix();
void ofPopMatrix();  // a pop without a push is logged and ignored
void ofTranslate(float x, float y, float z = 0);
void ofTranslate(const ofVec3f& v);
void ofScale(float x, float y, float z = 1);

// The screen view over the current viewport (the run loop sets it up before every draw).
void ofSetupScreen();
// The current OpenGL viewport in window pixels, top-left origin.
ofRectangle ofGetCurrentViewport();
// The distance at which a perspective view `viewportHeight` pixels high, with a vertical field of view of
// `fovDegrees`, spans as many units as it has pixels (the screen view's plane z = 0, a camera's default
// viewing distance).
float ofGetPixelScaleDistance(float viewportHeight, float fovDegrees);

// Fills the whole window behind everything: from `start` at the centre (circular), the top (linear) or the
// middle row (bar) to `end`, leaving the depth buffer untouched.
void ofBackgroundGradient(const ofColor& start, const ofColor& end, ofGradientMode mode = OF_GRADIENT_CIRCULAR);

// Shapes in the current colour, filled or outlined by the fill flag.
void ofRect(float x, float y, float w, float h);  // placed by the rectangle mode; negative sizes extend left/up
void ofRect(const ofRectangle& r);
void ofLine(float x1, float y1, float x2, float y2);
void ofLine(const ofVec3f& a, const ofVec3f& b);
void ofCircle(float x, float y, float radius);
void ofCircle(const ofVec3f& centre, float radius);

// A polygon given point by point. Filled polygons may be concave or cross themselves (odd winding:
// a point is inside when a ray from it crosses the outline an odd number of times).
void ofBeginShape();
void ofVertex(float x, float y, float z = 0);
void ofVertex(const ofVec3f& v);
void ofEndShape(bool close = false);

// Smooth (interpolated) or flat shading of lit and coloured primitives.
void ofSetSmoothLighting(bool smooth);

// Code that draws into the window or reads it with OpenGL directly (a GUI's renderer, a read-back) calls
// this first, so that the window holds what the kit has drawn (the kit keeps the scene offscreen and puts
// off the window's clear). `depthToo` false: only the colour is used, not the depth or stencil buffers.
void ofPrepareExternalDrawing(bool depthToo = true);
