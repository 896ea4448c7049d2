#pragma once
// The panel's two smallest controls, one row each:
// - ofxLabel shows a text parameter: its name on the left, its text on the right. The mouse changes nothing.
// - ofxToggle shows a bool parameter: a box, filled while the value is true, and the name. A click (press
//   and release over it) flips the value.

#include <string>

#include "ofParameter.h"
#include "ofxBaseGui.h"

class ofxLabel : public ofxBaseGui {
public:
    explicit ofxLabel(const ofParameter<std::string>& parameter) : value(parameter) {}
    ofAbstractParameter& getParameter() override { return value; }

protected:
    void drawWidgets(float width) override;

private:
    ofParameter<std::string> value;
};

class ofxToggle : public ofxBaseGui {
public:
    explicit ofxToggle(const ofParameter<bool>& parameter) : value(parameter) {}
    ofAbstractParameter& getParameter() override { return value; }

protected:
    void drawWidgets(float width) override;

private:
    ofParameter<bool> value;
};
