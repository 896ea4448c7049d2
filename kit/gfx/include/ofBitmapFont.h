#pragma once
// Text in the kit's built-in bitmap font: a fixed cell of 8 x 13 pixels per character, drawn through the
// current model-view matrix (one unit per pixel in the screen view).
//
// (x, y) is the start of the first line's baseline: capitals fill the 7 rows above y, descenders the 2
// rows from y down. A line break starts a new line 13 pixels lower at x; a tab moves to the next multiple
// of 4 columns. Characters outside printable ASCII show as '?'.

#include <string>

#include "ofColor.h"
#include "ofRectangle.h"
#include "ofVec3f.h"

constexpr int kBitmapCharWidth = 8;
constexpr int kBitmapLineHeight = 13;

// In the current colour.
void ofDrawBitmapString(const std::string& text, float x, float y);
void ofDrawBitmapString(const std::string& text, const ofVec3f& position);

// The text in `foreground` on a filled box of `background` with a 4 pixel margin; the style (colour,
// fill, rectangle mode) is what it was before the call.
void ofDrawBitmapStringHighlight(const std::string& text, float x, float y,
                                 const ofColor& background = ofColor::black,
                                 const ofColor& foreground = ofColor::white);
void ofDrawBitmapStringHighlight(const std::string& text, const ofVec3f& position,
                                 const ofColor& background = ofColor::black,
                                 const ofColor& foreground = ofColor::white);

// Between these two, ofDrawBitmapString and ofDrawBitmapStringHighlight only gather their glyphs and
// boxes, each in the colour it would have had; the end draws them all in one draw call, in the order they
// came, so overlapping texts cover each other as before. The matrices, blending and viewport in force at
// the end apply to all of them: change none of them inside a batch. Highlights in a batch draw their
// box only where its colour has some alpha.
void ofBeginBitmapStringBatch();
void ofEndBitmapStringBatch();

// The area the glyph cells of the text cover when drawn at (x, y).
ofRectangle ofGetBitmapStringBoundingBox(const std::string& text, float x, float y);
