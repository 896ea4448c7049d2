/*
 * A collapsible section of a panel: it shares a parameter group and owns one child control per
 * supported parameter. The add methods register parameters and build controls by the value's type,
 * with nested groups becoming child sections recursively. drawWidgets draws a header row whose
 * click toggles minimized, then the children indented by 6 px unless minimized, and records the
 * area covered as shape.
 */
#include "ofxGuiGroup.h"

#include <cmath>

#include "ofLog.h"
#include "ofxColorSlider.h"
#include "ofxGuiWidgets_imgui.h"
#include "ofxLabel.h"
#include "ofxSlider.h"
#include "ofxToggle.h"

namespace {

constexpr float kIndent = 6;
constexpr float kTextPadding = 4;

}  // namespace

ofxGuiGroup::ofxGuiGroup() = default;
ofxGuiGroup::~ofxGuiGroup() = default;

ofxGuiGroup* ofxGuiGroup::setup(const std::string& collectionName, const std::string& file, float px, float py) {
    parameters.setName(collectionName);
    filename = file;
    setPosition(px, py);
    return this;
}

// Here a group joins parameters before its control is built, while a single parameter joins only
// if a control can be made for it.
void ofxGuiGroup::add(const ofParameterGroup& group) {
    ofParameterGroup shared = group;  // a handle on the caller's group, not a copy of it
    parameters.add(shared);
    addControl(shared);
}

void ofxGuiGroup::add(ofAbstractParameter& parameter) {
    if (parameter.isGroup()) {
        add(parameter.castGroup());
        return;
    }
    // A parameter of a type with no control is left out of parameters as well as collection.
    if (addControl(parameter)) parameters.add(parameter);
}

bool ofxGuiGroup::addControl(ofAbstractParameter& p) {
    std::unique_ptr<ofxBaseGui> control;
    if (p.isGroup()) {
        auto child = std::make_unique<ofxGuiGroup>();
        child->parameters = p.castGroup();
        // The whole group is assigned at once, so children of unsupported types stay in the
        // child's parameters without a control. Nested groups recurse through this same method.
        for (const auto& entry : child->parameters) child->addControl(*entry);
        control = std::move(child);
    } else if (p.isOfType<int>()) {
        control = std::make_unique<ofxIntSlider>(p.cast<int>());
    } else if (p.isOfType<float>()) {
        control = std::make_unique<ofxFloatSlider>(p.cast<float>());
    } else if (p.isOfType<bool>()) {
        control = std::make_unique<ofxToggle>(p.cast<bool>());
    } else if (p.isOfType<std::string>()) {
        control = std::make_unique<ofxLabel>(p.cast<std::string>());
    } else if (p.isOfType<ofColor>()) {
        control = std::make_unique<ofxColorSlider>(p.cast<ofColor>());
    } else {
        ofLogWarning("ofxGui") << "no control for parameter \"" << p.getName() << "\" of this type: it is not shown";
        return false;
    }
    collection.push_back(std::move(control));
    return true;
}

void ofxGuiGroup::minimize() { minimized = true; }
void ofxGuiGroup::maximize() { minimized = false; }

// Only direct child groups collapse; this group and groups deeper down keep their state, since
// minimize sets one flag.
void ofxGuiGroup::minimizeAll() {
    for (auto& control : collection) {
        if (auto* group = dynamic_cast<ofxGuiGroup*>(control.get())) group->minimize();
    }
}

// The index counts controls in collection, which skips unsupported parameters, so it can differ
// from the parameter's position in the group.
ofxBaseGui* ofxGuiGroup::getControl(std::size_t index) { return index < collection.size() ? collection[index].get() : nullptr; }

// Returns the first control with that name, so later controls with the same name can't be reached
// this way; nullptr when none matches.
ofxBaseGui* ofxGuiGroup::getControl(const std::string& name) {
    for (auto& control : collection) {
        if (control->getName() == name) return control.get();
    }
    return nullptr;
}

ofxGuiGroup* ofxGuiGroup::getGroup(const std::string& name) {
    for (auto& control : collection) {
        auto* group = dynamic_cast<ofxGuiGroup*>(control.get());
        if (group && group->getName() == name) return group;
    }
    return nullptr;
}

float ofxGuiGroup::childIndent() const { return kIndent; }

void ofxGuiGroup::drawHeader(float width) {
    using namespace ofxGuiWidgets;
    const Row r = row("header", width);
    if (r.clicked) minimized = !minimized;
    fillRect(r.rect, r.hovered || r.active ? colors::headerHover : colors::header);
    text(r.rect, getName(), Align::Left, kTextPadding);
    // A triangle at the right: pointing down while open, right while collapsed.
    const float s = std::floor(r.rect.height * 0.35f);
    const float cx = r.rect.x + r.rect.width - kTextPadding - s, cy = r.rect.y + r.rect.height / 2;
    if (minimized) {
        triangle(cx - s / 2, cy - s, cx - s / 2, cy + s, cx + s / 2 + 1, cy, colors::text);
    } else {
        triangle(cx - s, cy - s / 2, cx + s, cy - s / 2, cx, cy + s / 2 + 1, colors::text);
    }
}

void ofxGuiGroup::drawWidgets(float width) {
    using namespace ofxGuiWidgets;
    // Pushing this object's address keeps the "header" rows of nested groups from clashing.
    const IdScope id(this);
    const ofVec3f top = cursor();
    drawHeader(width);
    if (!minimized) {
        const float in = childIndent();
        if (in > 0) indent(in);
        for (auto& control : collection) control->drawWidgets(width - in);
        if (in > 0) unindent(in);
    }
    const ofVec3f bottom = cursor();
    // The shape runs from the cursor before the header to the cursor after the last child, less
    // the gap left under the last row. Its width is the full width, not the indented width of the
    // children.
    shape = ofRectangle(top.x, top.y, width, bottom.y - top.y - rowGap());
}
