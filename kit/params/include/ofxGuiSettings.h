#pragma once
// The panel's file operations, without a window: saving and loading a parameter tree in an XML file.
// They are what ofxBaseGui::saveToFile and loadFromFile do, and are named after them; they live here,
// beside the parameters and the XML document, so that the settings file needs no window or GUI library:
// the panel calls them, and tests and the fuzzer run them without a display.
//
// Both operations first read the file afresh into the serializer, so nothing carries over from one
// operation to the next but the file:
//   save: read (a missing or malformed file logs "loadFromBuffer(): DOM ERROR: " and why, a file over
//         ofXml::kMaxFileBytes is refused by its size unread, and either starts a fresh document), write
//         the tree into it (content the tree does not name stays in place, missing elements go at the end
//         of their parent), replace the file in one step;
//   load: read, then set every parameter whose element is found (no clamping; listeners notified).
// A relative `path` is taken in the data folder (ofToDataPath), as the panel's "settings.xml" is.

#include <string>

class ofAbstractParameter;
class ofXml;

// Returns false when the file could not be written (logged as an error; the old file is untouched).
bool ofxGuiSaveToFile(ofXml& serializer, const ofAbstractParameter& parameters, const std::string& path);
// Returns false when the file could not be read as XML (logged; every parameter keeps its value).
bool ofxGuiLoadFromFile(ofXml& serializer, ofAbstractParameter& parameters, const std::string& path);

// The same with a serializer of their own.
bool ofxGuiSaveToFile(const ofAbstractParameter& parameters, const std::string& path);
bool ofxGuiLoadFromFile(ofAbstractParameter& parameters, const std::string& path);
