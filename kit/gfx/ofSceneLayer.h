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
// VELLOMAR_SCENE_LAYER=0 in the environment (read when a window opens) turns the layer off.

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "ofColor.h"
#include "ofGraphics.h"

namespace ofSceneLayer {

// The window's frame (of this size in pixels) starts: true when the layer takes over the window's clear
// (colour, depth and stencil to the clear values set now), false when it must be cleared now.
bool frameStarted(int width, int height);
// The frame is about to be shown.
void frameEnding();

// ofBackgroundGradient. True when the layer has put the gradient on the window (`draw` draws it into the
// layer's image when it changed); false: draw it the usual way.
bool background(const ofColor& start, const ofColor& end, ofGradientMode mode, const std::function<void()>& draw);

// One draw of a mesh: what decides whether the layer's image of it can be extended by what was appended.
struct MeshDraw {
    const void* mesh = nullptr;
    std::uint64_t revision = 0;
    int style = 0;             // filled or wireframe
    GLenum primitive = 0;      // GL primitive mode
    bool appendable = false;   // primitives are independent (triangles, lines, points): appending adds some
    bool indexed = false;
    bool useColors = false, useNormals = false;
    unsigned long context = 0;
    GLuint buffers[4] = {0, 0, 0, 0};
    std::size_t count = 0;     // elements (indices, else vertices) the whole mesh draws
};

// Before the mesh's draw calls: the first element to draw (0: all of them; more when the layer's image
// holds the earlier ones). Drawing then goes into the layer's image until meshEnd.
std::size_t meshBegin(const MeshDraw& draw);
// After them: the image goes to the window.
void meshEnd();

// Before any other drawing of the kit.
void beforeDraw();
// Before OpenGL is used directly on the window (ofPrepareExternalDrawing).
void beforeExternalDrawing(bool depthToo);

}  // namespace ofSceneLayer
