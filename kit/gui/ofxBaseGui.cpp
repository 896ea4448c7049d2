#include "ofxBaseGui.h"

#include <imgui.h>

#include <cmath>

#include "ofParameter.h"
#include "ofXml.h"
#include "ofxGuiContext_imgui.h"
#include "ofxGuiSettings.h"

ofxBaseGui::ofxBaseGui() = default;
ofxBaseGui::~ofxBaseGui() = default;

void ofxBaseGui::draw() {
    if (!context) context = std::make_unique<ofxGuiContext>();
    if (!context->beginFrame()) return;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;
    ImGui::SetNextWindowPos(ImVec2(std::round(x), std::round(y)), ImGuiCond_Always);
    ImGui::Begin("##ofxBaseGui", nullptr, flags);
    const float padding = ImGui::GetStyle().WindowPadding.x;
    drawWidgets(width - 2 * padding);
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImGui::End();
    const ofRectangle area(pos.x, pos.y, size.x, size.y);
    context->endFrame(area);
    shape = area;
    afterDraw();
}

std::string ofxBaseGui::getName() const { return getParameter().getName(); }
void ofxBaseGui::setName(const std::string& name) { getParameter().setName(name); }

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
