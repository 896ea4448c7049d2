// Vellomar: grows a 3-D mesh from the sound of the default audio input. No arguments are read;
// VELLOMAR_SCENE_LAYER=0 in the environment has every frame drawn whole (the window keeps nothing of the
// scene between frames; the pictures are the same).

#include <cstdlib>
#include <cstring>

#include "ofApp.h"
#include "ofAppRunner.h"

int main() {
    const char* sceneLayer = std::getenv("VELLOMAR_SCENE_LAYER");
    ofSetSceneLayerEnabled(!(sceneLayer && std::strcmp(sceneLayer, "0") == 0));
    ofSetupOpenGL(1280, 800, OF_WINDOW);
    // Value-initialised: the storage is zeroed before the constructor runs, so plain members that no
    // constructor sets start at zero. The run loop takes ownership.
    ofRunApp(new ofApp());
    return 0;
}
