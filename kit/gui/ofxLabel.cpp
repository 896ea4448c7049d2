/*
 * Draws a read-only row with the name at the left and the value at the right, and keeps the row's
 * rectangle in shape.
 */
#include "ofxLabel.h"

#include "ofxGuiWidgets_imgui.h"

void ofxLabel::drawWidgets(float width) {
    using namespace ofxGuiWidgets;
    const IdScope id(this);
    const Row r = row("label", width);
    fillRect(r.rect, colors::control);
    const float padding = 4;
    text(r.rect, value.getName(), Align::Left, padding);
    text(r.rect, value.get(), Align::Right, padding);
    shape = r.rect;
}
