// Running small apps in a real window and reading back what they drew.

#include "scripted_window.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include "ofAppWindow_glfw.h"
#include "ofGraphics.h"
#include "process.h"

// GL returns rows bottom-up, so they are copied in reverse to make row 0 the top: at height 600,
// GL row 599 becomes y 0.
Pixels readBackBuffer() {
    ofPrepareExternalDrawing(false);  // what the kit keeps of the scene goes on the window first
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    Pixels p;
    p.width = ofGetWidth();
    p.height = ofGetHeight();
    std::vector<unsigned char> bottomUp(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    glReadBuffer(GL_BACK);
    // An alignment of 1 packs rows at exactly width × 4 bytes, matching the row stride used in the
    // copy.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    p.rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    for (int y = 0; y < p.height; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(p.height - 1 - y)), row,
                    p.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    return p;
}

void closeWindowAfterThisFrame() { ofWindowControl::requestClose(); }

// `result` is captured by reference and filled inside the first draw, before the requested close
// ends the run loop and this returns it.
Pixels drawOnce(const std::function<void()>& draw, int width, int height) {
    Pixels result;
    ofSetupOpenGL(width, height, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    app->onDraw = [&] {
        draw();
        result = readBackBuffer();
        closeWindowAfterThisFrame();
    };
    ofRunApp(app);
    return result;
}

// ASSERT_EQ returns only from this helper, so a caller that must stop has to check for the fatal
// failure itself.
void runCommand(const std::string& command) {
    const ProcessResult result = runShell(command);
    ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.output;
}
