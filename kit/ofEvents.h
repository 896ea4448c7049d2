#pragma once
// The kit's core events (set-up, update, draw, exit, keys, mouse, window) and the input state they leave
// behind (mouse position, buttons and keys held).
//
// Listeners run in priority order: OF_EVENT_ORDER_BEFORE_APP, then the application's own handlers
// (OF_EVENT_ORDER_APP), then OF_EVENT_ORDER_AFTER_APP, which is where kit objects such as ofEasyCam listen.
// A listener that returns true consumes the event: listeners after it do not see it. An overlay UI drawn
// over the scene (the parameter panel) listens before the app and consumes the input it uses.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ofVec3f.h"

enum ofEventOrder { OF_EVENT_ORDER_BEFORE_APP = 0, OF_EVENT_ORDER_APP = 100, OF_EVENT_ORDER_AFTER_APP = 200 };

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

class ofEventListener;

namespace of_detail {
// Listeners of one event, shared with the tokens that remove them.
template <typename Args>
struct ListenerList {
    struct Entry {
        int priority;
        uint64_t id;
        std::function<bool(Args&)> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    uint64_t nextId = 1;
};
}  // namespace of_detail

// Removes its listener when destroyed (or on unsubscribe()). Movable, not copyable.
class ofEventListener {
public:
    ofEventListener() = default;
    explicit ofEventListener(std::function<void()> remover) : remove(std::move(remover)) {}
    ofEventListener(ofEventListener&& o) noexcept : remove(std::move(o.remove)) { o.remove = nullptr; }
    ofEventListener& operator=(ofEventListener&& o) noexcept {
        if (this != &o) {
            unsubscribe();
            remove = std::move(o.remove);
            o.remove = nullptr;
        }
        return *this;
    }
    ofEventListener(const ofEventListener&) = delete;
    ofEventListener& operator=(const ofEventListener&) = delete;
    ~ofEventListener() { unsubscribe(); }

    void unsubscribe() {
        if (remove) remove();
        remove = nullptr;
    }

private:
    std::function<void()> remove;
};

template <typename Args>
class ofEvent {
public:
    ofEvent() : list(std::make_shared<of_detail::ListenerList<Args>>()) {}

    // Adds a listener taking Args&. It may return bool (true consumes the event) or nothing.
    template <typename F>
    [[nodiscard]] ofEventListener newListener(F&& f, int priority = OF_EVENT_ORDER_AFTER_APP) {
        std::function<bool(Args&)> fn;
        if constexpr (std::is_void<std::invoke_result_t<F&, Args&>>::value) {
            fn = [g = std::forward<F>(f)](Args& a) mutable {
                g(a);
                return false;
            };
        } else {
            fn = std::forward<F>(f);
        }
        auto entry = std::make_shared<typename of_detail::ListenerList<Args>::Entry>();
        entry->priority = priority;
        entry->id = list->nextId++;
        entry->fn = std::move(fn);
        // Stable order: after every listener of the same or a lower priority.
        auto it = list->entries.begin();
        while (it != list->entries.end() && (*it)->priority <= priority) ++it;
        list->entries.insert(it, entry);
        std::weak_ptr<of_detail::ListenerList<Args>> weak = list;
        return ofEventListener([weak, entry]() {
            entry->removed = true;
            if (auto l = weak.lock()) {
                auto& es = l->entries;
                for (auto e = es.begin(); e != es.end(); ++e) {
                    if (*e == entry) {
                        es.erase(e);
                        break;
                    }
                }
            }
        });
    }

    // Calls the listeners in order until one consumes the event; true when one did. Listeners may add or
    // remove listeners (themselves included) while it runs.
    bool notify(Args& args) {
        const auto snapshot = list->entries;
        for (const auto& e : snapshot) {
            if (e->removed) continue;
            if (e->fn(args)) return true;
        }
        return false;
    }

    std::size_t size() const { return list->entries.size(); }

private:
    std::shared_ptr<of_detail::ListenerList<Args>> list;
};

struct ofCoreEvents {
    ofEvent<ofEventArgs> setup, update, draw, exit;
    ofEvent<ofKeyEventArgs> keyPressed, keyReleased;
    ofEvent<ofMouseEventArgs> mouseMoved, mouseDragged, mousePressed, mouseReleased;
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

// The window module's side: update the input state, then notify. Each returns true when a listener
// consumed the event. Tests may call them to feed input without a real pointer or keyboard.
namespace ofNotify {
bool keyPressed(int key, bool isRepeat = false);
bool keyReleased(int key);
bool mouseMoved(float x, float y);
bool mouseDragged(float x, float y, int button);
bool mousePressed(float x, float y, int button);
bool mouseReleased(float x, float y, int button);
bool windowResized(int width, int height);
bool windowEntered(int state);
bool fileDropped(const ofDragInfo& info);
// Forgets held keys and buttons (a run ends, or the window loses them).
void resetInputState();
}  // namespace ofNotify
