/*
 * Saves and loads a parameter group as a file through an ofXml serializer, the caller's or a fresh
 * one per call; both paths load the file first.
 */
#include "ofxGuiSettings.h"

#include "ofXml.h"

bool ofxGuiSaveToFile(ofXml& serializer, const ofAbstractParameter& parameters, const std::string& path) {
    // The load result is ignored, so saving goes ahead when the file is missing or unreadable.
    serializer.load(path);
    serializer.serialize(parameters);
    return serializer.save(path);
}

bool ofxGuiLoadFromFile(ofXml& serializer, ofAbstractParameter& parameters, const std::string& path) {
    const bool read = serializer.load(path);
    // Runs even when the load failed; the return value reports only the read.
    serializer.deserialize(parameters);
    return read;
}

bool ofxGuiSaveToFile(const ofAbstractParameter& parameters, const std::string& path) {
    ofXml serializer;
    return ofxGuiSaveToFile(serializer, parameters, path);
}

bool ofxGuiLoadFromFile(ofAbstractParameter& parameters, const std::string& path) {
    ofXml serializer;
    return ofxGuiLoadFromFile(serializer, parameters, path);
}
