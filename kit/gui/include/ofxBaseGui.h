#pragma once
// What every element of the parameter panel is: the panel itself, its groups and its controls. Each shows
// a parameter (a group shows a parameter group), has a place on screen, and can save and load the values
// of what it shows in an XML file.
//
// An element is drawn by calling draw() every frame from the app's draw, usually on the panel only: the
// panel draws its groups and controls. From its first draw on it takes the mouse presses over it (see
// ofxGuiContext_imgui.h): the app's handlers and the orbit camera don't see them.

#include <memory>
#include <string>

#include "ofRectangle.h"

class ofAbstractParameter;
class ofXml;
class ofxGuiContext;

class ofxBaseGui {
public:
    ofxBaseGui();
    virtual ~ofxBaseGui();
    ofxBaseGui(const ofxBaseGui&) = delete;
    ofxBaseGui& operator=(const ofxBaseGui&) = delete;

    // Draws the element over the scene at its position, with everything in it. Does nothing without a window.
    void draw();

    // The name of the parameter shown (for a panel or a group: of its parameter group).
    std::string getName() const;
    void setName(const std::string& name);

    // Places the element's top-left corner, in window pixels.
    void setPosition(float x, float y);
    ofVec3f getPosition() const;
    // Where the element was drawn last; before its first draw, its position and width with no height.
    ofRectangle getShape() const { return shape; }
    float getWidth() const { return shape.width; }
    float getHeight() const { return shape.height; }

    // Saves the values of everything the element shows in `filename` (relative names are in the data
    // folder), keeping whatever else the file holds; loads them back. Failures are logged.
    void saveToFile(const std::string& filename);
    void loadFromFile(const std::string& filename);

    virtual ofAbstractParameter& getParameter() = 0;
    const ofAbstractParameter& getParameter() const { return const_cast<ofxBaseGui*>(this)->getParameter(); }

    static constexpr float defaultWidth = 250;

protected:
    friend class ofxGuiGroup;

    // Lays out and draws the element's rows at the layout cursor, `width` pixels wide, and sets `shape`.
    // Only inside a frame (draw() or a parent's drawWidgets).
    virtual void drawWidgets(float width) = 0;
    // Runs after the frame in which draw() drew this element: work that must not happen mid-frame.
    virtual void afterDraw() {}

    ofRectangle shape{10, 10, defaultWidth, 0};
    float x = 10, y = 10;         // where draw() puts the element (inside a group, the layout places it)
    float width = defaultWidth;  // outer width when drawn by draw()

private:
    std::unique_ptr<ofxGuiContext> context;  // made on the first draw
    std::unique_ptr<ofXml> serializer;       // made on the first save or load
};
