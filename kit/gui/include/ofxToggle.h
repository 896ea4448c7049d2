#pragma once
// A row of the panel that shows a bool parameter: a box, filled while the value is true, and the name. A
// click (press and release over it) flips the value.

#include "ofParameter.h"
#include "ofxBaseGui.h"

class ofxToggle : public ofxBaseGui {
public:
    explicit ofxToggle(const ofParameter<bool>& parameter) : value(parameter) {}
    ofAbstractParameter& getParameter() override { return value; }

protected:
    void drawWidgets(float width) override;

private:
    ofParameter<bool> value;
};
