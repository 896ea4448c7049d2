#pragma once
// The parameter panel: a group of controls drawn on its own over the scene. Its header shows its name, a
// load icon and a save icon; dragging the header moves the panel.
//
//   panel.setup("", "settings.xml", 10, 10);
//   panel.setName("Parameters");      // the header, and the settings file's root element
//   panel.add(parameters);
//   panel.minimizeAll();
//   panel.loadFromFile("settings.xml");
//   ...
//   panel.draw();                     // every frame, in the app's draw
//
// A click on an icon loads or saves the panel's file (the one given to setup) right after the frame it
// happened in, then notifies loadPressedE or savePressedE.

#include <string>

#include "ofEvents.h"
#include "ofxGuiGroup.h"

class ofxPanel : public ofxGuiGroup {
public:
    ofxPanel();
    ~ofxPanel() override;

    ofxPanel* setup(const std::string& collectionName = "", const std::string& filename = "settings.xml", float x = 10,
                    float y = 10);

    ofEvent<ofEventArgs> loadPressedE, savePressedE;

    // Where the icons were drawn last, in window pixels.
    ofRectangle getLoadIconShape() const { return loadIcon; }
    ofRectangle getSaveIconShape() const { return saveIcon; }

protected:
    void drawHeader(float width) override;
    float childIndent() const override { return 0; }
    void afterDraw() override;

private:
    ofRectangle loadIcon, saveIcon;
    bool loadClicked = false, saveClicked = false;
};
