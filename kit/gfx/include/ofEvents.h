#pragma once
// The kit's core events (set-up, update, draw, exit, keys, mouse, window) and the input state they leave
// behind (mouse position, buttons and keys held).
//
// Listeners run in priority order: OF_EVENT_ORDER_BEFORE_APP, then the application's own handlers
// (OF_EVENT_ORDER_APP), then OF_EVENT_ORDER_AFTER_APP, which is where kit objects such as ofEasyCam listen.
// A listener that returns true consumes the event: listeners after it do not see it. An overlay UI drawn
// over the scene (the parameter panel) listens before the app and consumes the input it uses.

#include <functional>
#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofVec3f.h"

// Key codes: printable keys give the typed character (Unicode code point); these name the others.
enum {
    OF_KEY_BACKSPACE = 8,
    OF_KEY_TAB = 9,
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,
    OF_KEY_DEL = 127,
    OF_KEY_MODIFIER = 0x0100,
    OF_KEY_F1 = 1 | OF_KEY_MODIFIER,
    OF_KEY_F2, OF_KEY_F3, OF_KEY_F4, OF_KEY_F5, OF_KEY_F6, OF_KEY_F7, OF_KEY_F8, OF_KEY_F9, OF_KEY_F10,
    OF_KEY_F11, OF_KEY_F12,
    OF_KEY_LEFT = 100 | OF_KEY_MODIFIER,
    OF_KEY_UP,
    OF_KEY_RIGHT,
    OF_KEY_DOWN,
    OF_KEY_PAGE_UP,
    OF_KEY_PAGE_DOWN,
    OF_KEY_HOME,
    OF_KEY_END,
    OF_KEY_INSERT,
    OF_KEY_CONTROL = 0x0200,
    OF_KEY_ALT = 0x0300,
    OF_KEY_SHIFT = 0x0400,
    OF_KEY_SUPER = 0x1000,
};

enum { OF_MOUSE_BUTTON_LEFT = 0, OF_MOUSE_BUTTON_MIDDLE = 1, OF_MOUSE_BUTTON_RIGHT = 2 };

struct ofEventArgs {};
struct ofKeyEventArgs {
    int key = 0;         // typed character or OF_KEY_* code
    bool isRepeat = false;  // delivered by the keyboard's auto-repeat
};
struct ofMouseEventArgs {
    float x = 0, y = 0;  // window pixels, top-left origin
    int button = 0;      // OF_MOUSE_BUTTON_*; for moves, the button held (0 when none)
    float scrollX = 0, scrollY = 0;  // wheel turns: positive up and right (scroll events only)
};
struct ofResizeEventArgs {
    int width = 0, height = 0;
};
struct ofEntryEventArgs {
    int state = 0;  // 1 entered, 0 left
};
struct ofDragInfo {
    std::vector<std::string> files;
    ofVec3f position;
};
struct ofMessage {
    std::string message;
};

struct ofCoreEvents {
    ofEvent<ofEventArgs> setup, update, draw, exit;
    ofEvent<ofKeyEventArgs> keyPressed, keyReleased;
    ofEvent<ofMouseEventArgs> mouseMoved, mouseDragged, mousePressed, mouseReleased, mouseScrolled;
    ofEvent<ofResizeEventArgs> windowResized;
    ofEvent<ofEntryEventArgs> windowEntered;
    ofEvent<ofDragInfo> fileDragEvent;
    ofEvent<ofMessage> messageEvent;
};

ofCoreEvents& ofEvents();

// Input state, as the events left it.
int ofGetMouseX();
int ofGetMouseY();
int ofGetPreviousMouseX();
int ofGetPreviousMouseY();
bool ofGetMousePressed(int button = -1);  // -1: any button
bool ofGetKeyPressed(int key = -1);       // -1: any key

// Delivers a message to the app's gotMessage and the message event's listeners.
void ofSendMessage(const std::string& message);

// An overlay UI reports here whether it is using the mouse (the pointer is over it or it is dragging one
// of its controls). Kit objects that react to mouse drags (ofEasyCam) do not start a drag while it does.
// Pass an empty function to remove the query.
void ofSetUiMouseCaptureQuery(std::function<bool()> query);
bool ofUiWantsMouse();
