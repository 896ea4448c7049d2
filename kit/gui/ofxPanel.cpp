/*
 * Draws a panel's header bar with load and save buttons and lets the header drag the panel. Clicks
 * in drawHeader only set loadClicked or saveClicked. afterDraw reads and clears these flags, calls
 * loadFromFile or saveToFile with filename, and then fires the matching event.
 */
#include "ofxPanel.h"

#include <cmath>

#include "ofxGuiWidgets_imgui.h"

namespace {

constexpr float kTextPadding = 4;

// A floppy disk: the body, its shutter at the top and its label at the bottom.
void drawSaveIcon(const ofRectangle& r, const ofColor& color) {
    using namespace ofxGuiWidgets;
    // The icon is a square with margin m = round(0.22h) above and below, side s = h − 2m, and
    // centred across; for example h = 20 gives m = 4 and s = 12.
    const float m = std::round(r.height * 0.22f), s = r.height - 2 * m;
    const float x = r.x + std::round((r.width - s) / 2), y = r.y + m;
    strokeRect(ofRectangle(x, y, s, s), color);
    fillRect(ofRectangle(x + std::round(s * 0.25f), y, std::round(s * 0.5f), std::round(s * 0.35f)), color);
    // The label runs from 0.55s down to the body's bottom edge; for s = 12 it starts 7 down and is
    // 5 high.
    strokeRect(ofRectangle(x + std::round(s * 0.2f), y + std::round(s * 0.55f), std::round(s * 0.6f), s - std::round(s * 0.55f)), color);
}

// A folder: a tab over the body.
void drawLoadIcon(const ofRectangle& r, const ofColor& color) {
    using namespace ofxGuiWidgets;
    const float m = std::round(r.height * 0.22f), s = r.height - 2 * m;
    const float x = r.x + std::round((r.width - s) / 2), y = r.y + m;
    fillRect(ofRectangle(x, y + 1, std::round(s * 0.45f), 2), color);
    // The body starts 3 below the top, so the tab (rows y+1 and y+2) sits on it, and the body ends
    // at y + s.
    strokeRect(ofRectangle(x, y + 3, s, s - 3), color);
}

}  // namespace

ofxPanel::ofxPanel() = default;
ofxPanel::~ofxPanel() = default;

ofxPanel* ofxPanel::setup(const std::string& collectionName, const std::string& file, float px, float py) {
    ofxGuiGroup::setup(collectionName, file, px, py);
    return this;
}

void ofxPanel::drawHeader(float width) {
    using namespace ofxGuiWidgets;
    const float h = rowHeight();
    const float iconWidth = h;
    // The bar leaves room for two square icon rows of the row height, which sameLine places to its
    // right.
    const Row bar = row("header", width - 2 * iconWidth, h);
    // Dragging the header moves the panel (from the next frame on).
    if (bar.active && !bar.pressed) {
        const ofVec3f d = pointerDelta();
        if (d.x != 0 || d.y != 0) setPosition(x + d.x, y + d.y);
    }
    sameLine();
    const Row load = row("load", iconWidth, h);
    sameLine();
    const Row save = row("save", iconWidth, h);
    if (load.clicked) loadClicked = true;
    if (save.clicked) saveClicked = true;

    // The background spans the whole width, icons included, and is drawn before the hover fills
    // and icons so that they stay on top.
    fillRect(ofRectangle(bar.rect.x, bar.rect.y, width, h), colors::header);
    if (load.hovered || load.active) fillRect(load.rect, colors::headerHover);
    if (save.hovered || save.active) fillRect(save.rect, colors::headerHover);
    text(bar.rect, getName(), Align::Left, kTextPadding);
    drawLoadIcon(load.rect, colors::text);
    drawSaveIcon(save.rect, colors::text);
    loadIcon = load.rect;
    saveIcon = save.rect;
}

void ofxPanel::afterDraw() {
    ofEventArgs args;
    // Each flag is cleared before the file call, so a click acts once; the event fires after the
    // call whatever it did.
    if (loadClicked) {
        loadClicked = false;
        loadFromFile(filename);
        loadPressedE.notify(args);
    }
    if (saveClicked) {
        saveClicked = false;
        saveToFile(filename);
        savePressedE.notify(args);
    }
}
