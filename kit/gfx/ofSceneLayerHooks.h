#pragma once
// Every way the kit draws on the window tells the window's scene layer (ofSceneLayer.h) what it does, so
// that the layer can keep the window showing what drawing everything anew would show. Kit sources only;
// include after GL/glew.h.
//
//   what draws                                    where                          calls
//   the frame: clear, then swap                   ofAppWindow_glfw.cpp           frameStarted, frameEnding (on
//                                                                                its own layer, not through here)
//   ofBackgroundGradient                          ofGraphics.cpp                 background, else beforeDraw
//   ofMesh::draw                                  ofMeshGpu.cpp                  meshBegin, its draw calls, meshEnd
//   ofRect, ofLine, ofCircle (ofGraphics.cpp),    ofGLUtils.h (drawPositions)    beforeDraw
//     ofEndShape (ofGraphicsShape.cpp)
//   ofDrawBitmapString and its batches            ofBitmapFont.cpp               beforeDraw
//   OpenGL used directly (Dear ImGui's renderer,  ofGraphics.cpp                 beforeExternalDrawing
//     read-backs): ofPrepareExternalDrawing
//
// A new way of drawing calls beforeDraw before its draw calls. Changing GL state needs no call (cameras,
// lights, materials, the matrix stack): the layer reads the state when something is drawn.
//
// Each call goes to the layer the window attached and does nothing (or answers "draw it the usual way")
// when there is none: no window, or the program turned the layer off.

#include <GL/glew.h>

#include <cstddef>
#include <functional>

#include "ofSceneLayerKey.h"

class ofSceneLayer;

namespace ofSceneLayerHooks {

// The window: its layer once made, nullptr before destroying it.
void attach(ofSceneLayer* layer);

// True when the layer has put the gradient on the window; false: draw it the usual way (after beforeDraw).
bool background(const ofSceneLayerKey::Gradient& gradient, const std::function<void()>& draw);
// Around a mesh's draw calls: the first element to draw (the layer's image may hold the earlier ones).
std::size_t meshBegin(const ofSceneLayerKey::MeshDraw& draw);
void meshEnd();
// Before any other drawing of the kit.
void beforeDraw();
// Before OpenGL is used directly on the window.
void beforeExternalDrawing(bool depthToo);

}  // namespace ofSceneLayerHooks
