#include "ofxGuiContext_imgui.h"

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdio>
#include <deque>
#include <vector>

#include "ofAppWindow_glfw.h"
#include "ofAppRunner.h"
#include "ofEvents.h"
#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofTime.h"
#include "ofxGuiFont_freetype.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kButtons = 8;             // GLFW's mouse buttons
constexpr std::size_t kMaxQueued = 64;  // input events kept for frames not yet drawn
constexpr const char* kGlslVersion = "#version 130";

// Glyphs the panel's font is built with.
const ImWchar kAsciiRange[] = {0x0020, 0x007E, 0};
const ImWchar kLatin1Range[] = {0x0020, 0x00FF, 0};

struct InputEvent {
    enum Kind { Move, Button, Wheel, Key, Char } kind = Move;
    float x = 0, y = 0;  // moves: the pointer; wheels: the turns sideways (x) and up (y)
    int code = 0;        // buttons: the kit's button number; keys: the kit's key code; chars: the character
    bool down = false;   // buttons and keys
};

// Where the keys a text field uses sit in ImGui's key array (our own numbering).
enum PanelKey { kKeyNone, kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyHome, kKeyEnd, kKeyDelete, kKeyBackspace, kKeyEnter, kKeyEscape };

int panelKey(int key) {
    switch (key) {
        case OF_KEY_LEFT: return kKeyLeft;
        case OF_KEY_RIGHT: return kKeyRight;
        case OF_KEY_UP: return kKeyUp;
        case OF_KEY_DOWN: return kKeyDown;
        case OF_KEY_HOME: return kKeyHome;
        case OF_KEY_END: return kKeyEnd;
        case OF_KEY_DEL: return kKeyDelete;
        case OF_KEY_BACKSPACE: return kKeyBackspace;
        case OF_KEY_RETURN: return kKeyEnter;
        case OF_KEY_ESC: return kKeyEscape;
        default: return kKeyNone;
    }
}

void mapKeys(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_LeftArrow] = kKeyLeft;
    io.KeyMap[ImGuiKey_RightArrow] = kKeyRight;
    io.KeyMap[ImGuiKey_UpArrow] = kKeyUp;
    io.KeyMap[ImGuiKey_DownArrow] = kKeyDown;
    io.KeyMap[ImGuiKey_Home] = kKeyHome;
    io.KeyMap[ImGuiKey_End] = kKeyEnd;
    io.KeyMap[ImGuiKey_Delete] = kKeyDelete;
    io.KeyMap[ImGuiKey_Backspace] = kKeyBackspace;
    io.KeyMap[ImGuiKey_Enter] = kKeyEnter;
    io.KeyMap[ImGuiKey_KeyPadEnter] = kKeyEnter;
    io.KeyMap[ImGuiKey_Escape] = kKeyEscape;
}

bool isModifier(int key) {
    return key == OF_KEY_CONTROL || key == OF_KEY_SHIFT || key == OF_KEY_ALT || key == OF_KEY_SUPER;
}

// The characters a number is typed with: the kit's printable ASCII (its codes above 255 name other keys).
bool isTypedCharacter(int key) { return key >= 32 && key < 127; }

// The kit numbers buttons left 0, middle 1, right 2; ImGui left 0, right 1, middle 2.
int imguiButton(int button) {
    switch (button) {
        case OF_MOUSE_BUTTON_LEFT: return 0;
        case OF_MOUSE_BUTTON_RIGHT: return 1;
        case OF_MOUSE_BUTTON_MIDDLE: return 2;
        default: return button < 5 ? button : -1;
    }
}

bool glVersionAtLeast3() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    return version && std::sscanf(version, "%d", &major) == 1 && major >= 3;
}

// Reads a whole file into memory ImGui's allocator owns (the font atlas frees it).
void* readForAtlas(const std::string& path, int& size) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    void* data = nullptr;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long length = std::ftell(f);
        if (length > 0 && length < INT_MAX && std::fseek(f, 0, SEEK_SET) == 0) {
            data = ImGui::MemAlloc(static_cast<std::size_t>(length));
            if (std::fread(data, 1, static_cast<std::size_t>(length), f) == static_cast<std::size_t>(length)) {
                size = static_cast<int>(length);
            } else {
                ImGui::MemFree(data);
                data = nullptr;
            }
        }
    }
    std::fclose(f);
    return data;
}

}  // namespace

struct ofxGuiContext::Impl {
    ImGuiContext* imgui = nullptr;
    unsigned long rendererContext = 0;  // the GL context the renderer's objects live in; 0: none yet
    bool deviceObjects = false;         // the renderer has made its shader, buffers and font texture
    bool rendererFailed = false;
    unsigned long fontGeneration = ULONG_MAX;

    // The panel queues its own mouse input and hands ImGui at most one button change per frame: the
    // Dear ImGui packaged by Debian (1.86) predates the input-queue API of 1.87 (io.AddMouseButtonEvent
    // and friends), and with the bare io.MouseDown state a click that starts and ends between two frames
    // would never be seen.
    std::deque<InputEvent> queue;
    bool captured[kButtons] = {};  // buttons pressed over the panel and not yet released
    bool resetInput = false;
    // A text field of the panel had the keyboard at the end of the last frame: every key is its own
    // (as long as the panel is still drawn: one the app stopped drawing takes no keys).
    bool typing = false;
    bool typingNow() const { return typing && visible(); }

    ofRectangle area;
    bool hasArea = false;
    uint64_t areaFrame = 0;
    Clock::time_point lastFrameTime{};
    bool hasFrameTime = false;

    std::vector<ofEventListener> listeners;

    // Only a panel drawn in the last frame claims the mouse: one the app stopped drawing is gone.
    bool visible() const { return hasArea && areaFrame + 1 >= ofGetFrameNum(); }
    bool over(float x, float y) const { return visible() && area.inside(x, y); }
    bool anyCaptured() const { return std::any_of(std::begin(captured), std::end(captured), [](bool c) { return c; }); }
    // The pointer is over the panel as last drawn, or a press on it is still held.
    bool wantsMouse() const {
        return anyCaptured() || over(static_cast<float>(ofGetMouseX()), static_cast<float>(ofGetMouseY()));
    }

    void queueEvent(const InputEvent& e) {
        // Successive moves only matter by their last position.
        if (e.kind == InputEvent::Move && !queue.empty() && queue.back().kind == InputEvent::Move) {
            queue.back() = e;
            return;
        }
        queue.push_back(e);
        if (queue.size() > kMaxQueued) queue.pop_front();
    }
    void queueMove(float x, float y) { queueEvent(InputEvent{InputEvent::Move, x, y, 0, false}); }
    void queueButton(int button, bool down) { queueEvent(InputEvent{InputEvent::Button, 0, 0, button, down}); }

    bool onPressed(const ofMouseEventArgs& a) {
        queueMove(a.x, a.y);
        if (!over(a.x, a.y)) {
            // A click on the scene ends the typing, as a click anywhere outside a text field does; the
            // scene still gets the press.
            if (typingNow() && a.button == OF_MOUSE_BUTTON_LEFT) {
                queueButton(a.button, true);
                queueButton(a.button, false);
            }
            return false;
        }
        if (a.button >= 0 && a.button < kButtons) captured[a.button] = true;
        queueButton(a.button, true);
        return true;
    }
    bool onReleased(const ofMouseEventArgs& a) {
        queueMove(a.x, a.y);
        if (a.button < 0 || a.button >= kButtons || !captured[a.button]) return false;
        captured[a.button] = false;
        queueButton(a.button, false);
        return true;
    }
    bool onMoved(const ofMouseEventArgs& a) {
        queueMove(a.x, a.y);
        return over(a.x, a.y);
    }
    // The wheel over the panel scrolls it and nothing else: the scene never sees it.
    bool onScrolled(const ofMouseEventArgs& a) {
        queueMove(a.x, a.y);
        if (!over(a.x, a.y)) return false;
        queueEvent(InputEvent{InputEvent::Wheel, a.scrollX, a.scrollY, 0, false});
        return true;
    }
    // While a field of the panel is being typed in, the keys are the field's: the app's key commands and
    // the window's Escape don't see them. Otherwise only the modifiers are noted (for Ctrl+click).
    bool onKey(const ofKeyEventArgs& a, bool down) {
        // Releases always reach ImGui, so that no key stays held there after the typing ended (a held Enter
        // would close the next field when its auto-repeat sets in).
        if (isModifier(a.key) || (!down && panelKey(a.key) != kKeyNone)) {
            queueEvent(InputEvent{InputEvent::Key, 0, 0, a.key, down});
            return typingNow();
        }
        if (!typingNow()) return false;
        if (panelKey(a.key) != kKeyNone) {
            if (!(down && a.isRepeat)) queueEvent(InputEvent{InputEvent::Key, 0, 0, a.key, down});  // ImGui repeats held keys itself
        } else if (down && isTypedCharacter(a.key)) {
            queueEvent(InputEvent{InputEvent::Char, 0, 0, a.key, true});
        }
        return true;
    }

    // A drag is the panel's when its press was; one that began over the scene stays the scene's, also
    // while it crosses the panel.
    bool onDragged(const ofMouseEventArgs& a) {
        queueMove(a.x, a.y);
        return anyCaptured();
    }

    void listen() {
        ofCoreEvents& ev = ofEvents();
        const int order = OF_EVENT_ORDER_BEFORE_APP;
        listeners.push_back(ev.mousePressed.newListener([this](ofMouseEventArgs& a) { return onPressed(a); }, order));
        listeners.push_back(ev.mouseReleased.newListener([this](ofMouseEventArgs& a) { return onReleased(a); }, order));
        listeners.push_back(ev.mouseDragged.newListener([this](ofMouseEventArgs& a) { return onDragged(a); }, order));
        listeners.push_back(ev.mouseMoved.newListener([this](ofMouseEventArgs& a) { return onMoved(a); }, order));
        listeners.push_back(ev.mouseScrolled.newListener([this](ofMouseEventArgs& a) { return onScrolled(a); }, order));
        listeners.push_back(ev.keyPressed.newListener([this](ofKeyEventArgs& a) { return onKey(a, true); }, order));
        listeners.push_back(ev.keyReleased.newListener([this](ofKeyEventArgs& a) { return onKey(a, false); }, order));
        listeners.push_back(ev.windowEntered.newListener([this](ofEntryEventArgs& a) {
            if (a.state == 0) queueMove(-FLT_MAX, -FLT_MAX);
        }, order));
        // The run loop ends while the window's GL context still exists: the renderer's objects go with it.
        listeners.push_back(ev.exit.newListener([this](ofEventArgs&) {
            releaseRenderer();
            forgetInput();
        }, order));
        // A window closed outside the run loop takes its context along: the renderer goes first.
        listeners.push_back(ofGLContextReleasing().newListener([this](unsigned long&) { releaseRenderer(); }));
    }

    void forgetInput() {
        queue.clear();
        std::fill(std::begin(captured), std::end(captured), false);
        hasArea = false;
        resetInput = true;
        typing = false;
    }

    // Hands one frame's worth of input to ImGui, in the order it came: moves, wheel turns and keys up to
    // the first button change, which ImGui then sees at the pointer position and with the modifiers of its
    // moment; a release waits for the next frame when the pointer moved in this one, so a drag's last move
    // still lands while the button is held. ImGui reads a frame's typed characters before its keys, and a
    // key pressed and released within one frame would not be seen: such events wait for the next frame.
    void feedInput(ImGuiIO& io) {
        if (resetInput) {
            std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
            std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
            io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            resetInput = false;
        }
        bool buttonChanged = false, moved = false, keyChanged = false, typed = false;
        bool changedKeys[16] = {};
        while (!queue.empty()) {
            const InputEvent& e = queue.front();
            if (buttonChanged && e.kind != InputEvent::Button) break;
            switch (e.kind) {
                case InputEvent::Move:
                    io.MousePos = ImVec2(e.x, e.y);
                    moved = true;
                    break;
                case InputEvent::Button: {
                    if (buttonChanged || (!e.down && moved)) return;
                    const int b = imguiButton(e.code);
                    if (b >= 0) io.MouseDown[b] = e.down;
                    buttonChanged = true;
                    break;
                }
                case InputEvent::Wheel:
                    io.MouseWheelH += e.x;
                    io.MouseWheel += e.y;
                    break;
                case InputEvent::Key: {
                    const int k = panelKey(e.code);
                    if (typed || changedKeys[k]) return;
                    changedKeys[k] = true;
                    keyChanged = true;
                    if (k != kKeyNone) io.KeysDown[k] = e.down;
                    if (e.code == OF_KEY_CONTROL) io.KeyCtrl = e.down;
                    if (e.code == OF_KEY_SHIFT) io.KeyShift = e.down;
                    if (e.code == OF_KEY_ALT) io.KeyAlt = e.down;
                    if (e.code == OF_KEY_SUPER) io.KeySuper = e.down;
                    break;
                }
                case InputEvent::Char:
                    if (keyChanged) return;
                    io.AddInputCharacter(static_cast<unsigned int>(e.code));
                    typed = true;
                    break;
            }
            queue.pop_front();
        }
    }

    bool ensureRenderer() {
        const unsigned long gl = ofGetGLContextId();
        if (rendererContext != 0) return true;
        if (rendererFailed) return false;
        if (!glVersionAtLeast3() || !ImGui_ImplOpenGL3_Init(kGlslVersion)) {
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            ofLogError("ofxGui") << "the panel needs OpenGL 3.0 or later; this context has "
                                 << (version ? version : "an unknown version") << ": the panel is not drawn";
            rendererFailed = true;
            return false;
        }
        rendererContext = gl;
        deviceObjects = false;
        return true;
    }

    // Shuts the renderer down through the back end's own shutdown, which deletes its GL objects: runs
    // while the context they were made in is current (at exit, when that context is about to go, and
    // when the panel goes), so the renderer never outlives its context.
    void releaseRenderer() {
        if (rendererContext == 0 || rendererContext != ofGetGLContextId()) return;
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(imgui);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::SetCurrentContext(previous);
        rendererContext = 0;
        deviceObjects = false;
    }

    // Rebuilds the glyph atlas when ofxGuiSetFont chose another font.
    void updateFont(ImGuiIO& io) {
        const ofxGuiFontSettings& font = ofxGuiGetFontSettings();
        if (fontGeneration == font.generation) return;
        fontGeneration = font.generation;
        if (deviceObjects) ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImFontAtlas* atlas = io.Fonts;
        atlas->Clear();
        atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
        atlas->FontBuilderFlags = font.antialiased ? 0u
                                                   : static_cast<unsigned>(ImGuiFreeTypeBuilderFlags_Monochrome |
                                                                           ImGuiFreeTypeBuilderFlags_MonoHinting);
        bool built = false;
        if (!font.path.empty()) {
            int size = 0;
            if (void* data = readForAtlas(font.path, size)) {
                ImFontConfig config;
                config.PixelSnapH = true;
                atlas->AddFontFromMemoryTTF(data, size, font.pixelSize, &config,
                                            font.fullCharacterSet ? kLatin1Range : kAsciiRange);
                built = atlas->Build();
            }
            if (!built) {
                ofLogError("ofxGui") << "couldn't build the glyphs of " << font.path << ": using the built-in font";
                atlas->Clear();
            }
        }
        if (!built) {
            atlas->AddFontDefault();
            atlas->Build();
        }
        if (deviceObjects) ImGui_ImplOpenGL3_CreateFontsTexture();
    }
};

namespace {

std::vector<ofxGuiContext::Impl*>& liveContexts() {
    static std::vector<ofxGuiContext::Impl*> contexts;
    return contexts;
}

bool anyPanelWantsMouse() {
    const auto& live = liveContexts();
    return std::any_of(live.begin(), live.end(), [](const ofxGuiContext::Impl* c) { return c->wantsMouse(); });
}

void setStyle(ImGuiStyle& style) {
    style.WindowPadding = ImVec2(1, 1);
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.WindowMinSize = ImVec2(1, 1);
    style.DisplaySafeAreaPadding = ImVec2(0, 0);
    style.ItemSpacing = ImVec2(0, 1);
    style.ItemInnerSpacing = ImVec2(0, 0);
    style.ScrollbarRounding = 0;
    style.FrameRounding = 0;
    style.FrameBorderSize = 0;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0, 0, 0, 1);
    style.Colors[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
    style.Colors[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 1);
    // The field a slider's value is typed into: the slider's own grey.
    style.Colors[ImGuiCol_FrameBg] = ImVec4(40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1);
    style.Colors[ImGuiCol_FrameBgHovered] = ImVec4(56 / 255.0f, 56 / 255.0f, 56 / 255.0f, 1);
    style.Colors[ImGuiCol_FrameBgActive] = ImVec4(56 / 255.0f, 56 / 255.0f, 56 / 255.0f, 1);
}

}  // namespace

ofxGuiContext::ofxGuiContext() : impl(std::make_unique<Impl>()) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    impl->imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(impl->imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the panel's layout is kept between runs
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    mapKeys(io);
    setStyle(ImGui::GetStyle());
    ImGui::SetCurrentContext(previous);

    impl->listen();
    liveContexts().push_back(impl.get());
    if (liveContexts().size() == 1) ofSetUiMouseCaptureQuery(anyPanelWantsMouse);
}

ofxGuiContext::~ofxGuiContext() {
    auto& live = liveContexts();
    live.erase(std::remove(live.begin(), live.end(), impl.get()), live.end());
    if (live.empty()) ofSetUiMouseCaptureQuery({});
    impl->listeners.clear();
    impl->releaseRenderer();
    ImGui::DestroyContext(impl->imgui);  // keeps another panel's context current
}

bool ofxGuiContext::beginFrame() {
    if (ofGetGLContextId() == 0) return false;
    ImGui::SetCurrentContext(impl->imgui);
    if (!impl->ensureRenderer()) return false;
    ImGuiIO& io = ImGui::GetIO();
    impl->updateFont(io);

    const int width = ofGetWidth(), height = ofGetHeight();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    if (GLFWwindow* window = ofGetGLFWWindow()) {
        int fbWidth = 0, fbHeight = 0;
        glfwGetFramebufferSize(window, &fbWidth, &fbHeight);
        if (width > 0 && height > 0) {
            io.DisplayFramebufferScale = ImVec2(static_cast<float>(fbWidth) / static_cast<float>(width),
                                                static_cast<float>(fbHeight) / static_cast<float>(height));
        }
    }
    const Clock::time_point now = Clock::now();
    const float elapsed = impl->hasFrameTime ? std::chrono::duration<float>(now - impl->lastFrameTime).count() : 1.0f / 60;
    io.DeltaTime = std::max(elapsed, 1e-4f);
    impl->lastFrameTime = now;
    impl->hasFrameTime = true;

    impl->feedInput(io);
    ImGui_ImplOpenGL3_NewFrame();
    impl->deviceObjects = true;
    ImGui::NewFrame();
    return true;
}

void ofxGuiContext::endFrame(const ofRectangle& area) {
    ImGui::Render();
    // A text field that holds the active id has the keyboard.
    impl->typing = ImGui::GetActiveID() != 0 && ImGui::GetInputTextState(ImGui::GetActiveID()) != nullptr;
    ofPrepareExternalDrawing(false);  // the panel tests no depth
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    impl->area = area;
    impl->hasArea = true;
    impl->areaFrame = ofGetFrameNum();
}
