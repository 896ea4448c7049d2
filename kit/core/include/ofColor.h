#pragma once
// RGBA colours: ofColor (8-bit channels, 0..255) and ofFloatColor (float channels, 0..1).

#include <cmath>
#include <cstdint>
#include <type_traits>

template <typename PixelType>
struct ofColor_ {
    PixelType r, g, b, a;

    // The full-scale value of a channel: 255 for 8-bit colours, 1 for float colours.
    static constexpr float limit() { return std::is_floating_point<PixelType>::value ? 1.0f : 255.0f; }

    // Opaque white.
    ofColor_() : r(full()), g(full()), b(full()), a(full()) {}

    // From four numbers on the colour's own scale. For 8-bit colours each value is truncated toward zero
    // into a 16-bit signed integer whose low byte becomes the channel: no clamping, so 300 gives 44 and
    // -1 gives 255; values outside the 16-bit range give -32768's low byte (0).
    ofColor_(float red, float green, float blue, float alpha = limit())
        : r(channel(red)), g(channel(green)), b(channel(blue)), a(channel(alpha)) {}

    // Grey with an alpha.
    explicit ofColor_(float gray, float alpha = limit()) : ofColor_(gray, gray, gray, alpha) {}

    // Between scales: 8-bit to float divides by 255; float to 8-bit clamps to 0..1, scales by 255 and truncates.
    template <typename Other, typename = std::enable_if_t<!std::is_same<Other, PixelType>::value>>
    ofColor_(const ofColor_<Other>& other)
        : r(convert<Other>(other.r)), g(convert<Other>(other.g)), b(convert<Other>(other.b)),
          a(convert<Other>(other.a)) {}

    // Named colours, opaque.
    static const ofColor_ black;
    static const ofColor_ white;

    bool operator==(const ofColor_& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ofColor_& o) const { return !(*this == o); }

private:
    static constexpr PixelType full() { return static_cast<PixelType>(limit()); }

    static PixelType channel(float v) {
        if constexpr (std::is_floating_point<PixelType>::value) {
            return static_cast<PixelType>(v);
        } else {
            // Truncate into 16 bits, out-of-range and NaN giving the "integer indefinite" -32768.
            int16_t wide = INT16_MIN;
            if (v > -32769.0f && v < 32768.0f) wide = static_cast<int16_t>(v);
            return static_cast<PixelType>(static_cast<uint16_t>(wide) & 0xff);
        }
    }

    template <typename Other>
    static PixelType convert(Other v) {
        if constexpr (std::is_floating_point<PixelType>::value) {
            return static_cast<PixelType>(v) / static_cast<PixelType>(ofColor_<Other>::limit());
        } else {
            float f = static_cast<float>(v);
            f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
            return static_cast<PixelType>(f * limit());
        }
    }
};

template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::black(0, 0, 0, ofColor_<PixelType>::limit());
template <typename PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::white(ofColor_<PixelType>::limit(), ofColor_<PixelType>::limit(),
                                                     ofColor_<PixelType>::limit(), ofColor_<PixelType>::limit());

using ofColor = ofColor_<unsigned char>;
using ofFloatColor = ofColor_<float>;
