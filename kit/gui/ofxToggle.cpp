/*
 * Draws a boolean as a clickable row: a click flips the value, and a square box, filled when true,
 * sits before the name.
 */
#include "ofxToggle.h"

#include "ofxGuiWidgets_imgui.h"

void ofxToggle::drawWidgets(float width) {
    using namespace ofxGuiWidgets;
    const IdScope id(this);
    const Row r = row("toggle", width);
    if (r.clicked) value.set(!value.get());
    fillRect(r.rect, r.hovered || r.active ? colors::controlHover : colors::control);
    const float inset = 3;
    // The box is inset 3 on each side; a 20-pixel row gives side 14, and the name starts 14 + 6 +
    // 3 = 23 from the left.
    const float side = r.rect.height - 2 * inset;
    const ofRectangle box(r.rect.x + inset, r.rect.y + inset, side, side);
    if (value.get()) {
        fillRect(box, colors::fill);
    }
    strokeRect(box, colors::border);
    text(r.rect, value.getName(), Align::Left, side + 2 * inset + 3);
    shape = r.rect;
}
