/*
 * Wraps ImGui calls in the panel's row model. Each row is an invisible button whose state is read
 * back into a Row, and drawing goes straight to the current window's draw list in screen pixels.
 * ValueField keeps a text field open across frames until it loses the keyboard, then parses what
 * was typed. Every call needs the panel's ImGui frame to be under way.
 */
#include "ofxGuiWidgets_imgui.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ofxGuiWidgets {

namespace {

ImU32 toImGui(const ofColor& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

ImVec2 point(float x, float y) { return ImVec2(x, y); }

float textWidth(const std::string& text) { return ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size()).x; }

}  // namespace

IdScope::IdScope(const void* owner) { ImGui::PushID(owner); }
IdScope::IdScope(int part) { ImGui::PushID(part); }
IdScope::~IdScope() { ImGui::PopID(); }

// The font size plus 6, rounded: a 13 px font gives 19 px rows.
float rowHeight() { return std::round(ImGui::GetFontSize() + 6); }
float rowGap() { return ImGui::GetStyle().ItemSpacing.y; }

Row row(const char* id, float width, float height) {
    // ImGui refuses empty items: a row is at least a pixel each way.
    const ImVec2 size(std::max(1.0f, std::round(width)), std::max(1.0f, std::round(height)));
    Row r;
    // InvisibleButton reports a click on the frame the release lands over the row that was
    // pressed.
    r.clicked = ImGui::InvisibleButton(id, size);
    r.hovered = ImGui::IsItemHovered();
    r.active = ImGui::IsItemActive();
    r.pressed = ImGui::IsItemActivated();
    const ImVec2 min = ImGui::GetItemRectMin();
    // The rectangle uses the rounded size, so rows sit on whole pixels.
    r.rect = ofRectangle(min.x, min.y, size.x, size.y);
    return r;
}

void sameLine() { ImGui::SameLine(0, 0); }
void indent(float pixels) { ImGui::Indent(pixels); }
void unindent(float pixels) { ImGui::Unindent(pixels); }

ofVec3f cursor() {
    const ImVec2 c = ImGui::GetCursorScreenPos();
    return ofVec3f(c.x, c.y, 0);
}

float pointerFraction(const Row& row) {
    // A zero-width row gives 0 rather than a division by zero. For example, the pointer at x = 150
    // over a row from x = 100 that is 200 wide gives 0.25.
    if (row.rect.width <= 0) return 0;
    const float f = (ImGui::GetIO().MousePos.x - row.rect.x) / row.rect.width;
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

ofVec3f pointerDelta() {
    const ImVec2 d = ImGui::GetIO().MouseDelta;
    return ofVec3f(d.x, d.y, 0);
}

void fillRect(const ofRectangle& r, const ofColor& color) {
    ImGui::GetWindowDrawList()->AddRectFilled(point(r.x, r.y), point(r.x + r.width, r.y + r.height), toImGui(color));
}

void strokeRect(const ofRectangle& r, const ofColor& color) {
    // Half-pixel inset so the one-pixel outline covers whole pixels.
    ImGui::GetWindowDrawList()->AddRect(point(r.x + 0.5f, r.y + 0.5f), point(r.x + r.width - 0.5f, r.y + r.height - 0.5f),
                                        toImGui(color));
}

void triangle(float x1, float y1, float x2, float y2, float x3, float y3, const ofColor& color) {
    ImGui::GetWindowDrawList()->AddTriangleFilled(point(x1, y1), point(x2, y2), point(x3, y3), toImGui(color));
}

void text(const ofRectangle& r, const std::string& text, Align align, float padding, const ofColor& color) {
    if (text.empty()) return;
    const float fontSize = ImGui::GetFontSize();
    // Vertical centring is rounded: a 13 px font in a 19 px row starts 3 px down.
    const float y = std::round(r.y + (r.height - fontSize) / 2);
    // Right-aligned text is measured so that its end sits `padding` pixels in from the right edge.
    const float x = align == Align::Left ? r.x + padding : r.x + r.width - padding - textWidth(text);
    const ImVec4 clip(r.x, r.y, r.x + r.width, r.y + r.height);
    ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), fontSize, point(std::round(x), y), toImGui(color),
                                        text.c_str(), text.c_str() + text.size(), 0, &clip);
}

// Needs all three at once: the press began on this row this frame, Ctrl is held, and the left
// button was clicked.
bool ctrlClicked(const Row& row) { return row.pressed && ImGui::GetIO().KeyCtrl && ImGui::IsMouseClicked(0); }

void ValueField::start(const std::string& value, bool wholeNumber) {
    open = true;
    focus = true;
    integer = wholeNumber;
    initial = value;
    // snprintf cuts the value to the buffer's size and always ends it with a terminator; `initial`
    // is kept so draw can tell whether anything changed.
    std::snprintf(text, sizeof text, "%s", value.c_str());
}

namespace {

// The whole text as one number (blanks around it allowed); false for anything else.
bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    // strtod skips leading blanks itself. Trailing blanks are skipped below, then the text must
    // end: "12 " parses, "12a" does not, and NaN is refused.
    const double v = std::strtod(text, &end);
    if (end == text) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0' || std::isnan(v)) return false;
    value = v;
    return true;
}

}  // namespace

ValueField::Result ValueField::draw(const char* id, float width, ofRectangle& rect, double& typed) {
    const ImGuiInputTextFlags flags =
        ImGuiInputTextFlags_AutoSelectAll | (integer ? ImGuiInputTextFlags_CharsDecimal : ImGuiInputTextFlags_CharsScientific);
    ImGui::SetNextItemWidth(std::max(1.0f, std::round(width)));
    // Keyboard focus is requested only on the first draw after start.
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::InputText(id, text, sizeof text, flags);
    const ImVec2 min = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
    rect = ofRectangle(min.x, min.y, size.x, size.y);
    const bool justFocused = focus;
    focus = false;
    // Closed by Enter, Escape (which puts the first text back) or a click elsewhere; or it never got the
    // keyboard at all.
    if (justFocused || ImGui::IsItemActive()) return Result::Open;
    open = false;
    double v = 0;
    // Text left as it was, or text that is not a number, cancels, so pressing Enter without an
    // edit never sets the value again.
    if (initial == text || !parseNumber(text, v)) return Result::Cancelled;
    typed = v;
    return Result::Typed;
}

void sliderFill(const ofRectangle& r, double fraction, const ofColor& color) {
    if (!std::isfinite(fraction)) fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The fill width is rounded: half of a 101 px row gives 51 px, and a width of 0 draws nothing.
    const float width = std::round(static_cast<float>(fraction * r.width));
    if (width > 0) fillRect(ofRectangle(r.x, r.y, width, r.height), color);
}

}  // namespace ofxGuiWidgets
