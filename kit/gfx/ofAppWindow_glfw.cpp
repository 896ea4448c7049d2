#include "ofAppWindow_glfw.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <map>
#include <memory>
#include <string>

#include "ofAppRunner.h"
#include "ofEvents.h"
#include "ofFileUtils.h"
#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofModalWindow.h"
#include "ofNotify.h"
#include "ofSceneLayer.h"
#include "ofSceneLayerHooks.h"

namespace {

struct WindowState {
    GLFWwindow* window = nullptr;
    int width = 0, height = 0;  // window size in screen pixels (what ofGetWidth reports)
    std::string title;
    bool verticalSync = true;
    bool cursorVisible = true;
    std::string lastGlfwError;
    // Printable keys arrive as a key event (with the scancode) followed by a character event; the pair
    // is remembered so that the release reports the character that was typed.
    int pendingScancode = -1;
    bool pendingRepeat = false;
    std::map<int, unsigned int> typedByScancode;
    int buttonHeld = -1;  // the last pressed button still held, for drags
    // The pointer as the motion events so far left it. Asking GLFW instead would query the pointer's
    // position now, which is wrong for events still in the queue behind later motion.
    double cursorX = 0, cursorY = 0;
    // Off while a modal box is shown: key, button, wheel and drop events are dropped, not delivered later.
    bool inputEnabled = true;
    bool sceneLayerEnabled = true;  // read when the window opens
    // Lives exactly as long as the window's GL context, whose objects it holds; none when turned off.
    std::unique_ptr<ofSceneLayer> sceneLayer;
};
WindowState state;

void onGlfwError(int code, const char* description) {
    state.lastGlfwError = description ? description : "unknown error";
    // While opening, the failure is reported once with what was being done; later errors as they come.
    if (state.window) ofLogError("ofAppGLFWWindow") << "GLFW error " << code << ": " << state.lastGlfwError;
}

// Keys that type no character, as kit key codes; 0 for keys that type one.
int specialKeyCode(int key) {
    switch (key) {
        case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
        case GLFW_KEY_ENTER: return OF_KEY_RETURN;
        case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
        case GLFW_KEY_TAB: return OF_KEY_TAB;
        case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
        case GLFW_KEY_DELETE: return OF_KEY_DEL;
        case GLFW_KEY_LEFT: return OF_KEY_LEFT;
        case GLFW_KEY_RIGHT: return OF_KEY_RIGHT;
        case GLFW_KEY_UP: return OF_KEY_UP;
        case GLFW_KEY_DOWN: return OF_KEY_DOWN;
        case GLFW_KEY_PAGE_UP: return OF_KEY_PAGE_UP;
        case GLFW_KEY_PAGE_DOWN: return OF_KEY_PAGE_DOWN;
        case GLFW_KEY_HOME: return OF_KEY_HOME;
        case GLFW_KEY_END: return OF_KEY_END;
        case GLFW_KEY_INSERT: return OF_KEY_INSERT;
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT: return OF_KEY_SHIFT;
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL: return OF_KEY_CONTROL;
        case GLFW_KEY_LEFT_ALT:
        case GLFW_KEY_RIGHT_ALT: return OF_KEY_ALT;
        case GLFW_KEY_LEFT_SUPER:
        case GLFW_KEY_RIGHT_SUPER: return OF_KEY_SUPER;
        default: break;
    }
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return OF_KEY_F1 + (key - GLFW_KEY_F1);
    return 0;
}

int mouseButton(int glfwButton) {
    switch (glfwButton) {
        case GLFW_MOUSE_BUTTON_LEFT: return OF_MOUSE_BUTTON_LEFT;
        case GLFW_MOUSE_BUTTON_RIGHT: return OF_MOUSE_BUTTON_RIGHT;
        case GLFW_MOUSE_BUTTON_MIDDLE: return OF_MOUSE_BUTTON_MIDDLE;
        default: return glfwButton;
    }
}

void onKey(GLFWwindow* window, int key, int scancode, int action, int /*mods*/) {
    if (!state.inputEnabled) return;
    const int special = specialKeyCode(key);
    if (action == GLFW_RELEASE) {
        if (special) {
            ofNotify::keyReleased(special);
            return;
        }
        auto typed = state.typedByScancode.find(scancode);
        if (typed != state.typedByScancode.end()) {
            const int character = static_cast<int>(typed->second);
            state.typedByScancode.erase(typed);
            ofNotify::keyReleased(character);
        }
        return;
    }
    if (special) {
        const bool consumed = ofNotify::keyPressed(special, action == GLFW_REPEAT);
        // Escape closes the window once the handlers have seen it, unless one of them claimed it.
        if (special == OF_KEY_ESC && action == GLFW_PRESS && !consumed) glfwSetWindowShouldClose(window, GLFW_TRUE);
        return;
    }
    // A printable key: its character follows in onChar.
    state.pendingScancode = scancode;
    state.pendingRepeat = action == GLFW_REPEAT;
}

void onChar(GLFWwindow* /*window*/, unsigned int codepoint) {
    if (!state.inputEnabled) return;
    if (state.pendingScancode >= 0) state.typedByScancode[state.pendingScancode] = codepoint;
    const bool repeat = state.pendingRepeat;
    state.pendingScancode = -1;
    state.pendingRepeat = false;
    ofNotify::keyPressed(static_cast<int>(codepoint), repeat);
}

void onCursorPos(GLFWwindow* /*window*/, double x, double y) {
    state.cursorX = x;
    state.cursorY = y;
    if (!state.inputEnabled) return;
    if (state.buttonHeld >= 0) {
        ofNotify::mouseDragged(static_cast<float>(x), static_cast<float>(y), state.buttonHeld);
    } else {
        ofNotify::mouseMoved(static_cast<float>(x), static_cast<float>(y));
    }
}

void onMouseButton(GLFWwindow* /*window*/, int glfwButton, int action, int /*mods*/) {
    if (!state.inputEnabled) return;
    const double x = state.cursorX, y = state.cursorY;
    const int button = mouseButton(glfwButton);
    if (action == GLFW_PRESS) {
        state.buttonHeld = button;
        ofNotify::mousePressed(static_cast<float>(x), static_cast<float>(y), button);
    } else {
        if (state.buttonHeld == button) state.buttonHeld = -1;
        ofNotify::mouseReleased(static_cast<float>(x), static_cast<float>(y), button);
        // Another button may still be held: drags continue with it.
        for (int b : {OF_MOUSE_BUTTON_LEFT, OF_MOUSE_BUTTON_RIGHT, OF_MOUSE_BUTTON_MIDDLE}) {
            if (state.buttonHeld < 0 && ofGetMousePressed(b)) state.buttonHeld = b;
        }
    }
}

void onScroll(GLFWwindow* /*window*/, double dx, double dy) {
    if (!state.inputEnabled) return;
    ofNotify::mouseScrolled(static_cast<float>(state.cursorX), static_cast<float>(state.cursorY), static_cast<float>(dx),
                            static_cast<float>(dy));
}

void onWindowSize(GLFWwindow* /*window*/, int width, int height) {
    state.width = width;
    state.height = height;
    ofNotify::windowResized(width, height);
}

void onCursorEnter(GLFWwindow* /*window*/, int entered) { ofNotify::windowEntered(entered ? 1 : 0); }

void onDrop(GLFWwindow* /*window*/, int count, const char** paths) {
    if (!state.inputEnabled) return;
    ofDragInfo info;
    for (int i = 0; i < count; ++i) info.files.emplace_back(paths[i]);
    info.position = ofVec3f(static_cast<float>(state.cursorX), static_cast<float>(state.cursorY), 0);
    ofNotify::fileDropped(info);
}

void installCallbacks(GLFWwindow* w) {
    glfwSetKeyCallback(w, onKey);
    glfwSetCharCallback(w, onChar);
    glfwSetCursorPosCallback(w, onCursorPos);
    glfwSetMouseButtonCallback(w, onMouseButton);
    glfwSetScrollCallback(w, onScroll);
    glfwSetWindowSizeCallback(w, onWindowSize);
    glfwSetCursorEnterCallback(w, onCursorEnter);
    glfwSetDropCallback(w, onDrop);
}

unsigned long nativeWindow() {
    if (!state.window) return 0;
    const Window id = glfwGetX11Window(state.window);  // None (0) when GLFW runs on no X11 display
    return static_cast<unsigned long>(id);
}

// Turning input back on first takes in, and drops, whatever reached the window meanwhile.
void setInputEnabled(bool enabled) {
    if (enabled && !state.inputEnabled && state.window) {
        if (Display* display = glfwGetX11Display()) XSync(display, False);  // every event sent so far is here
        glfwPollEvents();
    }
    state.inputEnabled = enabled;
}

}  // namespace

GLFWwindow* ofGetGLFWWindow() { return state.window; }

namespace ofWindowControl {

bool open(int width, int height, int mode) {
    if (state.window) {
        ofLogWarning("ofAppGLFWWindow") << "a window is already open";
        return true;
    }
    glfwSetErrorCallback(onGlfwError);
    if (!glfwInit()) {
        ofLogError("ofAppGLFWWindow") << "couldn't open a window: " << state.lastGlfwError;
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    GLFWmonitor* monitor = nullptr;
    if (mode == OF_FULLSCREEN || mode == OF_GAME_MODE) {
        monitor = glfwGetPrimaryMonitor();
        if (const GLFWvidmode* vm = monitor ? glfwGetVideoMode(monitor) : nullptr) {
            if (mode == OF_FULLSCREEN) {
                width = vm->width;
                height = vm->height;
            }
        }
    }
    const std::string title = state.title.empty() ? ofFilePath::getCurrentExeName() : state.title;
    GLFWwindow* w = glfwCreateWindow(width, height, title.c_str(), monitor, nullptr);
    if (!w) {
        ofLogError("ofAppGLFWWindow") << "couldn't open a " << width << " x " << height
                                      << " window with an OpenGL context: " << state.lastGlfwError;
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(w);
    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        ofLogError("ofAppGLFWWindow") << "couldn't load OpenGL: "
                                      << reinterpret_cast<const char*>(glewGetErrorString(glewStatus));
        glfwDestroyWindow(w);
        glfwTerminate();
        return false;
    }
    glGetError();  // GLEW may leave an error behind on some drivers
    state.window = w;
    glfwGetWindowSize(w, &state.width, &state.height);
    glfwGetCursorPos(w, &state.cursorX, &state.cursorY);
    glfwSwapInterval(state.verticalSync ? 1 : 0);
    glfwSetInputMode(w, GLFW_CURSOR, state.cursorVisible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
    installCallbacks(w);
    state.inputEnabled = true;
    ofSetModalWindowHooks({nativeWindow, setInputEnabled});
    ofGLContextMadeCurrent();
    ofSetStyle(ofGetStyle());  // the new context starts with the kit's current style
    ofLogVerbose("ofAppGLFWWindow") << "OpenGL " << reinterpret_cast<const char*>(glGetString(GL_VERSION)) << ", "
                                    << reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (state.sceneLayerEnabled) {
        state.sceneLayer = std::make_unique<ofSceneLayer>();
        ofSceneLayerHooks::attach(state.sceneLayer.get());
    }
    return true;
}

void close() {
    if (!state.window) return;
    ofSetModalWindowHooks({});
    ofSceneLayerHooks::attach(nullptr);
    state.sceneLayer.reset();  // its images go while their context is current
    ofGLContextReleased();
    glfwDestroyWindow(state.window);
    glfwTerminate();
    state.window = nullptr;
    state.width = state.height = 0;
    state.typedByScancode.clear();
    state.pendingScancode = -1;
    state.buttonHeld = -1;
    ofNotify::resetInputState();
}

bool isOpen() { return state.window != nullptr; }
bool shouldClose() { return !state.window || glfwWindowShouldClose(state.window); }
void requestClose() {
    if (state.window) glfwSetWindowShouldClose(state.window, GLFW_TRUE);
}

void prepareFrame() {
    int fbWidth = 0, fbHeight = 0;
    glfwGetFramebufferSize(state.window, &fbWidth, &fbHeight);
    glViewport(0, 0, fbWidth, fbHeight);
    glClearColor(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f);
    glDepthMask(GL_TRUE);
    const bool clearPutOff = state.sceneLayer && state.sceneLayer->frameStarted(fbWidth, fbHeight);
    if (!clearPutOff) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ofSetupScreen();
}

void swapBuffers() {
    if (state.sceneLayer) state.sceneLayer->frameEnding();
    glfwSwapBuffers(state.window);
}
void pollEvents() { glfwPollEvents(); }

}  // namespace ofWindowControl

void ofSetWindowTitle(const std::string& title) {
    state.title = title;
    if (state.window) glfwSetWindowTitle(state.window, title.c_str());
}

void ofSetSceneLayerEnabled(bool enabled) { state.sceneLayerEnabled = enabled; }

void ofSetVerticalSync(bool sync) {
    state.verticalSync = sync;
    if (state.window) glfwSwapInterval(sync ? 1 : 0);
}

int ofGetWidth() { return state.width; }
int ofGetHeight() { return state.height; }

void ofShowCursor() {
    // Called every frame by some apps: only a change reaches the window system.
    if (state.cursorVisible) return;
    state.cursorVisible = true;
    if (state.window) glfwSetInputMode(state.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void ofHideCursor() {
    if (!state.cursorVisible) return;
    state.cursorVisible = false;
    if (state.window) glfwSetInputMode(state.window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}
