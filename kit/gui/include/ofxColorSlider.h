#pragma once
// A colour parameter: a row with its name and the colour, then one slider per channel (r, g, b, a), each
// over that channel of the parameter's minimum..maximum. Moving a channel sets the whole colour through
// the parameter. Ctrl+click on a channel types its value, as on a slider.

#include "ofColor.h"
#include "ofParameter.h"
#include "ofxBaseGui.h"
#include "ofxGuiValueField.h"

class ofxColorSlider : public ofxBaseGui {
public:
    explicit ofxColorSlider(const ofParameter<ofColor>& parameter) : value(parameter) {}
    ofAbstractParameter& getParameter() override { return value; }

    // Where channel 0..3 (r, g, b, a) was drawn last.
    ofRectangle getChannelShape(int channel) const;

protected:
    void drawWidgets(float width) override;

private:
    void setChannel(int channel, int value);

    ofParameter<ofColor> value;
    ofRectangle channelShapes[4];
    ofxGuiWidgets::ValueField fields[4];
};
