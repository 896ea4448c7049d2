/*
 * Implements what every panel element shares. draw() makes the GUI context on first use, runs one
 * frame around the element's drawWidgets, keeps the drawn area in shape, then calls afterDraw once
 * the frame has ended. Save and load hand the element's parameter to the settings helpers through
 * one XML object made on first use.
 */
#include "ofxBaseGui.h"

#include "ofParameter.h"
#include "ofXml.h"
#include "ofxGuiContext_imgui.h"
#include "ofxGuiSettings.h"

ofxBaseGui::ofxBaseGui() = default;
ofxBaseGui::~ofxBaseGui() = default;

void ofxBaseGui::draw() {
    if (!context) context = std::make_unique<ofxGuiContext>();
    // Without a GL context or a working renderer the frame is skipped: shape keeps its last value
    // and afterDraw does not run.
    if (!context->beginFrame()) return;
    const ofRectangle area = context->drawElement(x, y, width, [this](float contentWidth) { drawWidgets(contentWidth); });
    context->endFrame(area);
    shape = area;
    // Runs only after endFrame, so work such as a panel's load or save never happens mid-frame.
    afterDraw();
}

std::string ofxBaseGui::getName() const { return getParameter().getName(); }
void ofxBaseGui::setName(const std::string& name) { getParameter().setName(name); }

// shape moves too, so getShape and getPosition report the new place before the next draw.
void ofxBaseGui::setPosition(float px, float py) {
    x = px;
    y = py;
    shape.x = px;
    shape.y = py;
}

ofVec3f ofxBaseGui::getPosition() const { return ofVec3f(shape.x, shape.y, 0); }

void ofxBaseGui::saveToFile(const std::string& filename) {
    if (!serializer) serializer = std::make_unique<ofXml>();
    ofxGuiSaveToFile(*serializer, getParameter(), filename);
}

void ofxBaseGui::loadFromFile(const std::string& filename) {
    if (!serializer) serializer = std::make_unique<ofXml>();
    ofxGuiLoadFromFile(*serializer, getParameter(), filename);
}
