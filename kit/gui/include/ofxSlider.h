#pragma once
// A slider for an int or float parameter over the parameter's minimum..maximum: the fill shows where the
// value lies, the name sits on the left and the value on the right. A press on it sets the value under the
// pointer and a drag follows it, always within the range (ints to the nearest whole number). A value
// outside the range, set by the program or loaded from a file, is kept and shown as it is. A slider whose
// range is empty (maximum not above minimum) shows its value and does not move.
//
// Ctrl+click opens a field for typing the value (see ofxGuiWidgets::ValueField); the typed number is held
// to the range (ints rounded to the nearest whole number).

#include "ofParameter.h"
#include "ofxBaseGui.h"
#include "ofxGuiValueField.h"

template <typename T>
class ofxSlider : public ofxBaseGui {
public:
    explicit ofxSlider(const ofParameter<T>& parameter) : value(parameter) {}
    ofAbstractParameter& getParameter() override { return value; }

    // The value a press at `fraction` (0 left edge .. 1 right edge) of the slider gives.
    static T valueAt(double fraction, T min, T max);
    // The value a typed number gives: held to min..max, ints rounded.
    static T typedValue(double typed, T min, T max);

protected:
    void drawWidgets(float width) override;

private:
    ofParameter<T> value;  // shares the value object of the parameter shown
    ofxGuiWidgets::ValueField field;
};

using ofxIntSlider = ofxSlider<int>;
using ofxFloatSlider = ofxSlider<float>;

extern template class ofxSlider<int>;
extern template class ofxSlider<float>;
