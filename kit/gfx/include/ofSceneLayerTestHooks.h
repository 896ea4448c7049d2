#pragma once
// For tests: how the retained scene layer drew the scene's meshes since the window opened.

namespace ofSceneLayerControl {

struct Counts {
    int whole = 0;     // drawn anew into the layer
    int extended = 0;  // only what was appended drawn into the layer
};
Counts counts();

}  // namespace ofSceneLayerControl
