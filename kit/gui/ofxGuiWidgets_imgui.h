#pragma once
// The rows the panel is made of: reserving one at the layout cursor, how the mouse uses it, and drawing
// into it. Shared by the panel's elements; only valid between ofxGuiContext::beginFrame and endFrame.

#include <string>

#include "ofColor.h"
#include "ofRectangle.h"
#include "ofxGuiValueField.h"

namespace ofxGuiWidgets {

// The panel's colours.
namespace colors {
const ofColor header(80, 80, 80);
const ofColor headerHover(100, 100, 100);
const ofColor control(40, 40, 40);
const ofColor controlHover(56, 56, 56);
const ofColor fill(128, 128, 128);
const ofColor text(255, 255, 255);
const ofColor border(160, 160, 160);
}  // namespace colors

struct Row {
    ofRectangle rect;
    bool hovered = false;  // the pointer is over it
    bool active = false;   // a press on it is held (this frame included)
    bool pressed = false;  // the press began this frame
    bool clicked = false;  // pressed and released over it: the click happened this frame
};

// Keeps the rows reserved while it lives apart from those of other elements: one per element (and one
// per repeated part of an element), nested as the elements are.
class IdScope {
public:
    explicit IdScope(const void* owner);
    explicit IdScope(int part);
    ~IdScope();
    IdScope(const IdScope&) = delete;
    IdScope& operator=(const IdScope&) = delete;
};

// Height of one row in the current font.
float rowHeight();
// The gap the layout leaves below every row.
float rowGap();
// Reserves a row at the layout cursor; `id` tells rows of one element apart.
Row row(const char* id, float width, float height);
inline Row row(const char* id, float width) { return row(id, width, rowHeight()); }
// Puts the next row to the right of the last one instead of below it.
void sameLine();
void indent(float pixels);
void unindent(float pixels);
// The layout cursor: where the next row's top-left corner goes.
ofVec3f cursor();

// Where the pointer is across a row, 0 at its left edge to 1 at its right, held to that range.
float pointerFraction(const Row& row);
// How far the pointer moved since the last frame.
ofVec3f pointerDelta();

void fillRect(const ofRectangle& rect, const ofColor& color);
void strokeRect(const ofRectangle& rect, const ofColor& color);
void triangle(float x1, float y1, float x2, float y2, float x3, float y3, const ofColor& color);

enum class Align { Left, Right };
// Text centred on the row's height, `padding` pixels in from the aligned edge, clipped to the row.
void text(const ofRectangle& row, const std::string& text, Align align, float padding, const ofColor& color = colors::text);

// A Ctrl+click began on this row in this frame.
bool ctrlClicked(const Row& row);

// The fill of a slider: `fraction` (held to 0..1; not a number counts as 0) of the row from its left.
void sliderFill(const ofRectangle& row, double fraction, const ofColor& color);

}  // namespace ofxGuiWidgets
