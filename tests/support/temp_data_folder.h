#pragma once
// A temporary folder whose "data" subfolder is the kit's data folder while it lives.

#include <string>

#include "ofFileUtils.h"
#include "temp_folder.h"

class TempDataFolder : public TempFolder {
public:
    TempDataFolder() : savedRoot(ofGetDataPathRoot()) { ofSetDataPathRoot(path("data")); }
    ~TempDataFolder() { ofSetDataPathRoot(savedRoot); }

    std::string inData(const std::string& name) const { return path("data/" + name); }

private:
    std::string savedRoot;
};
