// Vellomar: grows a 3-D mesh from the sound of the default audio input. No arguments are read.

#include "ofApp.h"
#include "ofAppRunner.h"

int main() {
    ofSetupOpenGL(1280, 800, OF_WINDOW);
    // Value-initialised: the storage is zeroed before the constructor runs, so plain members that no
    // constructor sets start at zero. The run loop takes ownership.
    ofRunApp(new ofApp());
    return 0;
}
