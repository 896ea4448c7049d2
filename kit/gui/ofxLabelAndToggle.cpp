/*
 * Draws label and toggle rows. A label shows its name and value; a toggle flips its boolean on
 * click and draws a box before its name.
 */
#include "ofxLabelAndToggle.h"

#include <imgui.h>

#include "ofxGuiWidgets_imgui.h"

void ofxLabel::drawWidgets(float width) {
    using namespace ofxGuiWidgets;
    // PushID(this) keeps the fixed ids "label" and "toggle" distinct between objects; the PopID at
    // the end must match it.
    ImGui::PushID(this);
    const Row r = row("label", width);
    fillRect(r.rect, colors::control);
    const float padding = 4;
    text(r.rect, value.getName(), Align::Left, padding);
    text(r.rect, value.get(), Align::Right, padding);
    shape = r.rect;
    ImGui::PopID();
}

void ofxToggle::drawWidgets(float width) {
    using namespace ofxGuiWidgets;
    ImGui::PushID(this);
    const Row r = row("toggle", width);
    // The click is applied before drawing, so the box shows the new state in the same frame.
    if (r.clicked) value.set(!value.get());
    fillRect(r.rect, r.hovered || r.active ? colors::controlHover : colors::control);
    const float inset = 3;
    const float side = r.rect.height - 2 * inset;
    const ofRectangle box(r.rect.x + inset, r.rect.y + inset, side, side);
    if (value.get()) {
        fillRect(box, colors::fill);
    }
    strokeRect(box, colors::border);
    text(r.rect, value.getName(), Align::Left, side + 2 * inset + 3);
    shape = r.rect;
    ImGui::PopID();
}
