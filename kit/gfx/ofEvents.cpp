/*
 * Keeps one process-wide record of the pointer position, the held mouse buttons and the held keys.
 * Each ofNotify function updates that record before it sends its event through the single
 * ofCoreEvents instance, so listeners that query ofGetMousePressed or ofGetKeyPressed already see
 * the new state. Each ofNotify function returns what the event's notify returns. A UI may register
 * a query through which it claims the mouse.
 */
#include "ofEvents.h"
#include "ofNotify.h"

#include <algorithm>
#include <set>

namespace {
struct InputState {
    float mouseX = 0, mouseY = 0;
    float previousMouseX = 0, previousMouseY = 0;
    // These are sets, so repeated presses of one button or key count once and a single release
    // clears them.
    std::set<int> buttons;
    std::set<int> keys;
};
InputState input;
std::function<bool()> uiMouseQuery;

void moveMouse(float x, float y) {
    input.previousMouseX = input.mouseX;
    input.previousMouseY = input.mouseY;
    input.mouseX = x;
    input.mouseY = y;
}
}  // namespace

ofCoreEvents& ofEvents() {
    // This is a function-local static, built on the first call from whatever code calls first.
    static ofCoreEvents events;
    return events;
}

// The cast truncates toward zero; for example, 12.7 gives 12.
int ofGetMouseX() { return static_cast<int>(input.mouseX); }
int ofGetMouseY() { return static_cast<int>(input.mouseY); }
int ofGetPreviousMouseX() { return static_cast<int>(input.previousMouseX); }
int ofGetPreviousMouseY() { return static_cast<int>(input.previousMouseY); }

bool ofGetMousePressed(int button) {
    // A negative button asks whether any button is held at all.
    return button < 0 ? !input.buttons.empty() : input.buttons.count(button) > 0;
}

bool ofGetKeyPressed(int key) { return key < 0 ? !input.keys.empty() : input.keys.count(key) > 0; }

void ofSendMessage(const std::string& message) {
    ofMessage msg{message};
    ofEvents().messageEvent.notify(msg);
}

void ofSetUiMouseCaptureQuery(std::function<bool()> query) { uiMouseQuery = std::move(query); }
// Returns false when no query has been registered.
bool ofUiWantsMouse() { return uiMouseQuery && uiMouseQuery(); }

namespace ofNotify {

bool keyPressed(int key, bool isRepeat) {
    input.keys.insert(key);
    ofKeyEventArgs args{key, isRepeat};
    return ofEvents().keyPressed.notify(args);
}

bool keyReleased(int key) {
    input.keys.erase(key);
    ofKeyEventArgs args{key, false};
    return ofEvents().keyReleased.notify(args);
}

bool mouseMoved(float x, float y) {
    moveMouse(x, y);
    ofMouseEventArgs args{x, y, 0};
    return ofEvents().mouseMoved.notify(args);
}

bool mouseDragged(float x, float y, int button) {
    moveMouse(x, y);
    ofMouseEventArgs args{x, y, button};
    return ofEvents().mouseDragged.notify(args);
}

bool mousePressed(float x, float y, int button) {
    moveMouse(x, y);
    input.buttons.insert(button);
    ofMouseEventArgs args{x, y, button};
    return ofEvents().mousePressed.notify(args);
}

bool mouseReleased(float x, float y, int button) {
    moveMouse(x, y);
    input.buttons.erase(button);
    ofMouseEventArgs args{x, y, button};
    return ofEvents().mouseReleased.notify(args);
}

// Scrolling leaves the stored pointer position untouched.
bool mouseScrolled(float x, float y, float scrollX, float scrollY) {
    ofMouseEventArgs args{x, y, 0, scrollX, scrollY};
    return ofEvents().mouseScrolled.notify(args);
}

bool windowResized(int width, int height) {
    ofResizeEventArgs args{width, height};
    return ofEvents().windowResized.notify(args);
}

bool windowEntered(int state) {
    ofEntryEventArgs args{state};
    return ofEvents().windowEntered.notify(args);
}

bool fileDropped(const ofDragInfo& info) {
    ofDragInfo args = info;
    return ofEvents().fileDragEvent.notify(args);
}

// Empties the held buttons and keys without sending any release events; the pointer position stays
// as it is.
void resetInputState() {
    input.buttons.clear();
    input.keys.clear();
}

}  // namespace ofNotify
