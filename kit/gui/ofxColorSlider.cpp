/*
 * Draws a colour parameter as a header row (name and swatch) and four indented channel rows. Each
 * channel row is a slider, or after Ctrl+click a typing field drawn in its place. Channel edits
 * reuse ofxSlider<int>'s mapping and are written back as a whole colour through setChannel.
 */
#include "ofxColorSlider.h"

#include <cmath>
#include <string>

#include "ofxGuiWidgets_imgui.h"
#include "ofxSlider.h"

namespace {

constexpr float kIndent = 6;
constexpr float kTextPadding = 4;
const char* const kChannelNames[4] = {"r", "g", "b", "a"};
const ofColor kChannelFill[4] = {ofColor(170, 60, 60), ofColor(60, 150, 60), ofColor(60, 90, 200), ofColor(128, 128, 128)};

// Index 0..2 gives r, g, b; any other index falls to alpha.
unsigned char& channel(ofColor& c, int i) {
    switch (i) {
        case 0: return c.r;
        case 1: return c.g;
        case 2: return c.b;
        default: return c.a;
    }
}

// Reuses the mutable overload only to read the channel.
unsigned char channel(const ofColor& c, int i) { return channel(const_cast<ofColor&>(c), i); }

}  // namespace

// An index outside 0..3 gives an empty rectangle.
ofRectangle ofxColorSlider::getChannelShape(int i) const { return i >= 0 && i < 4 ? channelShapes[i] : ofRectangle(); }

// The colour is set whole, through the parameter, and only when the channel changes.
void ofxColorSlider::setChannel(int i, int v) {
    ofColor c = value.get();
    if (v == channel(c, i)) return;
    channel(c, i) = static_cast<unsigned char>(v);
    value.set(c);
}

void ofxColorSlider::drawWidgets(float width) {
    using namespace ofxGuiWidgets;
    const IdScope id(this);
    const ofVec3f top = cursor();
    const Row head = row("name", width);
    fillRect(head.rect, colors::control);
    // The swatch takes the right 40% of the header, inset by 2 pixels: a 238-pixel row gives
    // floor(95.2) = 95, drawn 93 wide.
    const float swatchWidth = std::floor(head.rect.width * 0.4f);
    const ofRectangle swatch(head.rect.x + head.rect.width - swatchWidth, head.rect.y + 2, swatchWidth - 2, head.rect.height - 4);
    const ofColor shown = value.get();
    fillRect(swatch, shown);
    text(head.rect, value.getName(), Align::Left, kTextPadding);

    indent(kIndent);
    for (int i = 0; i < 4; ++i) {
        const IdScope part(i);
        // min and max are this channel of the parameter's minimum and maximum colours; when max is
        // not above min, the channel opens no field, ignores the pointer and shows no fill.
        const int min = channel(value.getMin(), i), max = channel(value.getMax(), i);
        if (fields[i].isOpen()) {
            double typed = 0;
            if (fields[i].draw("##typed", width - kIndent, channelShapes[i], typed) == ValueField::Result::Typed &&
                max > min) {
                setChannel(i, ofxSlider<int>::typedValue(typed, min, max));
            }
            // The slider row is skipped while the field stands in its place; the field's draw has
            // already set channelShapes[i].
            continue;
        }
        const Row r = row("channel", width - kIndent);
        if (ctrlClicked(r) && max > min) {
            fields[i].start(std::to_string(channel(value.get(), i)), true);
        } else if (r.active && max > min) {
            setChannel(i, ofxSlider<int>::valueAt(pointerFraction(r), min, max));
        }
        const int v = channel(value.get(), i);
        fillRect(r.rect, r.hovered || r.active ? colors::controlHover : colors::control);
        // The fill fraction is (v - min) / (max - min): v 64 over 0..255 fills about 0.25 of the
        // row.
        if (max > min) sliderFill(r.rect, static_cast<double>(v - min) / (max - min), kChannelFill[i]);
        text(r.rect, kChannelNames[i], Align::Left, kTextPadding);
        text(r.rect, std::to_string(v), Align::Right, kTextPadding);
        channelShapes[i] = r.rect;
    }
    unindent(kIndent);
    const ofVec3f bottom = cursor();
    // The height leaves out the rowGap() after the last row.
    shape = ofRectangle(top.x, top.y, width, bottom.y - top.y - rowGap());
}
