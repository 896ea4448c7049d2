/*
 * Draws an int or float parameter as a drag slider; a ctrl-click opens a text field for typing the
 * value instead. hasRange gates all editing: without finite ends where max > min, the slider
 * neither drags nor takes text, and its fill stays empty. valueAt maps a pointer fraction and
 * typedValue maps a typed number into the range, both working in double and clamping to the ends.
 */
#include "ofxSlider.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "ofToString.h"
#include "ofxGuiWidgets_imgui.h"

namespace {

constexpr float kTextPadding = 4;

template <typename T>
bool hasRange(T min, T max) {
    if constexpr (std::is_floating_point<T>::value) {
        if (!std::isfinite(min) || !std::isfinite(max)) return false;
    }
    return max > min;
}

template <typename T>
double fractionOf(T value, T min, T max) {
    if (!hasRange(min, max)) return 0;
    return (static_cast<double>(value) - static_cast<double>(min)) / (static_cast<double>(max) - static_cast<double>(min));
}

std::string valueText(int v) { return std::to_string(v); }
std::string valueText(float v) { return ofToString(v); }

}  // namespace

template <typename T>
T ofxSlider<T>::valueAt(double fraction, T min, T max) {
    if (!hasRange(min, max)) return min;
    // A NaN or infinite fraction counts as 0, which gives min.
    if (!std::isfinite(fraction)) fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // In double, so that even the widest int or float range neither overflows nor loses the ends.
    double v = static_cast<double>(min) + fraction * (static_cast<double>(max) - static_cast<double>(min));
    // Integers round to the nearest value: for a range of 0..10, fraction 0.34 gives 3.4, which is
    // stored as 3.
    if constexpr (std::is_integral<T>::value) v = std::round(v);
    v = std::clamp(v, static_cast<double>(min), static_cast<double>(max));
    return std::clamp(static_cast<T>(v), min, max);
}

template <typename T>
T ofxSlider<T>::typedValue(double typed, T min, T max) {
    if (!hasRange(min, max)) return min;
    // NaN would pass through the clamp unchanged, so it maps to min; infinities clamp to the ends,
    // so 1e30 typed into 0..100 gives 100.
    if (std::isnan(typed)) return min;
    double v = std::clamp(typed, static_cast<double>(min), static_cast<double>(max));
    if constexpr (std::is_integral<T>::value) v = std::round(v);
    return std::clamp(static_cast<T>(v), min, max);
}

template <typename T>
void ofxSlider<T>::drawWidgets(float width) {
    using namespace ofxGuiWidgets;
    const IdScope id(this);
    const T min = value.getMin(), max = value.getMax();
    // While the typing field is open, it is drawn in place of the slider and the method returns
    // early.
    if (field.isOpen()) {
        double typed = 0;
        if (field.draw("##typed", width, shape, typed) == ValueField::Result::Typed && hasRange(min, max)) {
            const T v = typedValue(typed, min, max);
            // The value is set only when it changes, so listeners hear nothing for a repeated
            // value.
            if (v != value.get()) value.set(v);
        }
        return;
    }
    const Row r = row("slider", width);
    if (ctrlClicked(r) && hasRange(min, max)) {
        // The field starts from the current value's text, told whether the type is integral.
        field.start(valueText(value.get()), std::is_integral<T>::value);
    } else if (r.active && hasRange(min, max)) {
        const T picked = valueAt(pointerFraction(r), min, max);
        if (picked != value.get()) value.set(picked);
    }
    fillRect(r.rect, r.hovered || r.active ? colors::controlHover : colors::control);
    sliderFill(r.rect, fractionOf(value.get(), min, max), colors::fill);
    text(r.rect, value.getName(), Align::Left, kTextPadding);
    text(r.rect, valueText(value.get()), Align::Right, kTextPadding);
    shape = r.rect;
}

template class ofxSlider<int>;
template class ofxSlider<float>;
