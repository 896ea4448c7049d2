#pragma once
// The state of the field a slider's value is typed into, kept by each slider (and each channel of a
// colour slider). Drawn by the panel's widget code (ofxGuiWidgets_imgui.cpp); apps never use it.

#include <string>

#include "ofRectangle.h"

namespace ofxGuiWidgets {

// A slider's value typed in: Ctrl+click on the slider opens a text field over its row holding the value,
// all of it selected; Enter, or a click anywhere else, takes the typed number; Escape, or leaving the text
// as it was, changes nothing. While the field is open the keys are its own (see ofxGuiContext_imgui.h).
class ValueField {
public:
    bool isOpen() const { return open; }
    // Opens the field on the next frame with `text`; `integer` limits typing to what makes a whole number.
    void start(const std::string& text, bool integer);

    enum class Result { Open, Cancelled, Typed };
    // Draws the open field as a row at the layout cursor, `width` wide, and sets `rect` to it. Typed: the
    // field closed with a new number in `typed` (what to do with it, such as holding it to a range, is the
    // caller's); otherwise `typed` is left alone.
    Result draw(const char* id, float width, ofRectangle& rect, double& typed);

private:
    bool open = false;
    bool focus = false;  // the field takes the keyboard in its first frame
    bool integer = false;
    std::string initial;
    char text[64] = {};
};

}  // namespace ofxGuiWidgets
