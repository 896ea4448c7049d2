// The drawing paths' way to the window's scene layer (see ofSceneLayerHooks.h). The window attaches the
// layer it owns and detaches it before destroying it; every call comes from the drawing thread.

#include "ofSceneLayerHooks.h"

#include "ofSceneLayer.h"
#include "ofSceneLayerTestHooks.h"

namespace {
ofSceneLayer* attached = nullptr;
}  // namespace

namespace ofSceneLayerHooks {

void attach(ofSceneLayer* layer) { attached = layer; }

bool background(const ofSceneLayerKey::Gradient& gradient, const std::function<void()>& draw) {
    return attached && attached->background(gradient, draw);
}

std::size_t meshBegin(const ofSceneLayerKey::MeshDraw& draw) { return attached ? attached->meshBegin(draw) : 0; }

void meshEnd() {
    if (attached) attached->meshEnd();
}

void beforeDraw() {
    if (attached) attached->beforeDraw();
}

void beforeExternalDrawing(bool depthToo) {
    if (attached) attached->beforeExternalDrawing(depthToo);
}

}  // namespace ofSceneLayerHooks

ofSceneLayerControl::Counts ofSceneLayerControl::counts() {
    if (!attached) return {};
    return {attached->meshesDrawnWhole(), attached->meshesExtended()};
}
