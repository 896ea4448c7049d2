#include "ofxBaseGui.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ofParameter.h"
#include "ofXml.h"
#include "ofxGuiContext_imgui.h"
#include "ofxGuiSettings.h"

namespace {
// An element moved (nearly) below the window still shows a strip to drag it back by.
constexpr float kMinimumHeight = 24;
}  // namespace

ofxBaseGui::ofxBaseGui() = default;
ofxBaseGui::~ofxBaseGui() = default;

void ofxBaseGui::draw() {
    if (!context) context = std::make_unique<ofxGuiContext>();
    if (!context->beginFrame()) return;
    // Sized to its content, but never past the window's bottom edge: taller content scrolls (wheel and
    // scroll bar), and the scroll bar widens the element by its own width.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoFocusOnAppearing;
    const float top = std::round(y);
    const float room = ImGui::GetIO().DisplaySize.y - top;
    ImGui::SetNextWindowPos(ImVec2(std::round(x), top), ImGuiCond_Always);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, std::max(room, kMinimumHeight)));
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
