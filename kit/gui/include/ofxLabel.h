#pragma once
// A row of the panel that shows a text parameter: its name on the left, its text on the right. The mouse
// changes nothing.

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
