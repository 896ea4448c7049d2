#pragma once
// A collapsible group of controls showing a parameter group: a header with the group's name, then one
// control per parameter and a nested group per nested parameter group, in the group's order.
//
//   ofxGuiGroup (or ofxPanel) gui;
//   gui.setup("", "settings.xml", 10, 10);
//   gui.add(parameters);     // controls for every entry; they share the parameters' values
//   gui.minimizeAll();       // the groups directly inside start collapsed
//
// The controls read their parameters every frame, so a value set by the program or loaded from a file
// shows at once; a control changes its parameter through ofParameter::set, so listeners hear of it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ofParameter.h"
#include "ofxBaseGui.h"

class ofxGuiGroup : public ofxBaseGui {
public:
    ofxGuiGroup();
    ~ofxGuiGroup() override;

    // Names the group, keeps the file that its save and load use, and places it at (x, y).
    ofxGuiGroup* setup(const std::string& collectionName = "", const std::string& filename = "settings.xml",
                       float x = 10, float y = 10);

    // Shows `group` as a group of controls inside this one, and adds it to this group's parameter group.
    // The group is shared, not copied: its name, entries and values are the ones the caller holds.
    void add(const ofParameterGroup& group);
    // Shows one parameter: a slider over its minimum..maximum for int and float, a toggle for bool, a
    // label for text, a colour slider (one slider per channel) for ofColor; a group as above. A parameter
    // of another type is logged and left out.
    void add(ofAbstractParameter& parameter);

    void minimize();
    void maximize();
    bool isMinimized() const { return minimized; }
    // Collapses the groups directly in this one; groups nested deeper keep their own state.
    void minimizeAll();

    std::size_t getNumControls() const { return collection.size(); }
    ofxBaseGui* getControl(std::size_t index);
    // The first control or group directly in this one with that name; nullptr when there is none.
    ofxBaseGui* getControl(const std::string& name);
    ofxGuiGroup* getGroup(const std::string& name);

    ofAbstractParameter& getParameter() override { return parameters; }

protected:
    void drawWidgets(float width) override;
    // The row above the controls; a click on a group's header collapses or expands it.
    virtual void drawHeader(float width);
    // How far the controls sit in from the group's left edge.
    virtual float childIndent() const;
    // Makes the control for `parameter` (for a group: its controls too) without touching `parameters`.
    bool addControl(ofAbstractParameter& parameter);

    ofParameterGroup parameters;
    std::string filename = "settings.xml";
    std::vector<std::unique_ptr<ofxBaseGui>> collection;
    bool minimized = false;
};
