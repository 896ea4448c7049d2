#pragma once
// The retained scene layer (kit sources only; include after GL/glew.h).
//
// A frame usually starts with ofBackgroundGradient and then draws one growing mesh through a camera. The
// layer keeps both in offscreen images: the gradient alone, and the gradient with the mesh (colour and
// depth). When the gradient and every bit of GL state the mesh is drawn with are as they were, and the
// mesh has only grown, only the new primitives are drawn into the kept image, which is then copied to the
// window. Drawing primitives in order onto a depth-tested image gives the same pixels as drawing them in
// one call, so the window shows exactly what drawing everything anew would have shown.
//
// Copying an image costs as much as drawing the gradient (with software OpenGL, anyway), so the window gets
// one copy a frame: the gradient waits for the mesh, which brings it along, and the window's clear waits
// for whatever needs it (the copy covers the colour; the depth matters only to depth-tested drawing).
// At every call of the kit's drawing, and before the frame is shown, the window's colour is what the old
// way would have drawn; its depth and stencil are, before any kit drawing that tests them. OpenGL used
// directly (ImGui's renderer, a read-back) must call ofPrepareExternalDrawing first.
// Kit drawing between the background and the mesh, a second background, state the layer doesn't model
// (lighting, textures, shaders, stencil, scissor...) or anything drawn before the background with depth
// testing makes the rest of the frame draw the old way.
//
// Lifetime: the window makes one when its OpenGL context is current and GLEW has loaded it, and destroys
// it while that context is still current (its images are objects of that context); none while the program
// has turned the layer off (ofSetSceneLayerEnabled). Every call comes from the drawing thread with that
// context current. The window calls frameStarted and frameEnding itself; everything that draws reaches the
// layer through ofSceneLayerHooks.h, which lists those paths.

#include <GL/glew.h>

#include <cstddef>
#include <functional>

#include "ofSceneLayerKey.h"

class ofSceneLayer {
public:
    // Finds whether the current context can keep the scene (framebuffer objects and clip control, a window
    // format it can copy exactly); where it can't, the layer stays out of the way and says why (verbose).
    ofSceneLayer();
    ~ofSceneLayer();
    ofSceneLayer(const ofSceneLayer&) = delete;
    ofSceneLayer& operator=(const ofSceneLayer&) = delete;

    // The window's frame (of this size in pixels) starts: true when the layer takes over the window's clear
    // (colour, depth and stencil to the clear values set now), false when it must be cleared now.
    bool frameStarted(int width, int height);
    // The frame is about to be shown.
    void frameEnding();

    // ofBackgroundGradient. True when the layer has put the gradient on the window (`draw` draws it into
    // the layer's image when it changed); false: draw it the usual way.
    bool background(const ofSceneLayerKey::Gradient& gradient, const std::function<void()>& draw);

    // Before the mesh's draw calls: the first element to draw (0: all of them; more when the layer's image
    // holds the earlier ones). Drawing then goes into the layer's image until meshEnd.
    std::size_t meshBegin(const ofSceneLayerKey::MeshDraw& draw);
    // After them: the image goes to the window.
    void meshEnd();

    // Before any other drawing of the kit.
    void beforeDraw();
    // Before OpenGL is used directly on the window (ofPrepareExternalDrawing).
    void beforeExternalDrawing(bool depthToo);

    // Meshes drawn anew into the layer's image, and those of which only what was appended was drawn.
    int meshesDrawnWhole() const { return drawnWhole; }
    int meshesExtended() const { return extended; }

private:
    enum class Phase {
        Idle,        // nothing of the layer's in this frame yet
        Background,  // the gradient is on the window; the next drawing may be the layer's mesh
        Drawn,       // the layer's mesh is on the window
        Off,         // the rest of the frame draws the old way
    };
    struct Target {
        GLuint framebuffer = 0, color = 0, depth = 0;
    };

    bool active() const { return supported; }
    void unsupported(const char* why);
    bool sized(int width, int height);
    bool makeTarget(Target& t, bool withDepth);
    void release();
    void copy(GLuint from, GLuint to, GLbitfield what);
    GLbitfield depthBits() const;
    bool readState(ofSceneLayerKey::GLState& state, bool withMatrices) const;
    void settleColor();
    void settleDepth();

    // What the context offers, found once.
    bool supported = false;
    GLenum depthFormat = 0, depthAttachment = 0;
    bool windowHasAlpha = true;

    // The kept images and what they were drawn with.
    int width = 0, height = 0;
    Target backgroundImage, sceneImage;
    bool backgroundValid = false;
    ofSceneLayerKey::GLState backgroundState{};
    ofSceneLayerKey::Gradient gradient;
    bool sceneValid = false;
    ofSceneLayerKey::GLState sceneState{};
    ofSceneLayerKey::MeshDraw sceneMesh;
    std::size_t sceneCount = 0;

    // This frame.
    int windowWidth = 0, windowHeight = 0;  // the window's framebuffer
    // The window's clear. While the layer is in use it is put off until something needs it: the layer's
    // copy covers the whole colour buffer, and only depth-tested drawing needs the depth.
    struct {
        GLfloat color[4] = {0, 0, 0, 0};
        GLfloat depth = 1;
        GLint stencil = 0;
        bool colorOwed = false, depthOwed = false;
    } clear;
    Phase phase = Phase::Idle;
    bool windowDepthUsed = false;  // a depth-tested draw reached the window before the background
    bool depthOwed = false;        // the window's depth buffer lacks the layer's mesh (and is to get it)
    bool meshInLayer = false;
    ofSceneLayerKey::MeshDraw pending;
    ofSceneLayerKey::GLState pendingState{};

    int drawnWhole = 0, extended = 0;
};
