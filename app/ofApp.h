#pragma once
// The application: opens everything in a fixed order, grows and draws the sound mesh every frame, draws
// the parameter panel over it, and maps keys to commands.

#include "SoundMesh.h"
#include "ofBaseApp.h"
#include "ofEasyCam.h"
#include "ofLight.h"
#include "ofMaterial.h"
#include "ofxGui.h"

class ofApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;
    void keyPressed(int key) override;

    // Members in this order: built in it, destroyed in reverse (the panel first, the sound mesh last).
    SoundMesh soundMesh;
    ofEasyCam easyCam;  // kept with the kit's defaults; the mesh is seen through soundMesh's own camera
    ofLight light;      // set up, never enabled
    ofMaterial material;  // set up, never applied
    ofxPanel panel;
};
