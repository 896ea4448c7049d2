#pragma once
// The GLFW window under the kit.
//
// The kit installs its GLFW input callbacks when it opens the window. A UI library that takes GLFW input
// (Dear ImGui's GLFW back end with install_callbacks = true) installs its own afterwards and calls the
// kit's from them, so both see every event; it then claims input through ofEvents.h (listen with
// OF_EVENT_ORDER_BEFORE_APP and consume, or ofSetUiMouseCaptureQuery).

struct GLFWwindow;

// The window opened by ofSetupOpenGL, or nullptr.
GLFWwindow* ofGetGLFWWindow();

// The run loop's side.
namespace ofWindowControl {
// The window with its OpenGL context, then its scene layer (unless turned off); logs and returns false on
// failure.
bool open(int width, int height, int mode);
// The scene layer first, while the context it drew in is current; then the window and its context.
void close();
bool isOpen();
bool shouldClose();
void requestClose();
void prepareFrame();  // viewport over the framebuffer, buffers cleared, screen view
void swapBuffers();
void pollEvents();
}  // namespace ofWindowControl
