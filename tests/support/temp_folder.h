#pragma once
// Private temporary folders for tests, removed with everything in them when they go out of scope.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ofFileUtils.h"

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellomar-test-XXXXXX").string();
        if (mkdtemp(&pattern[0]) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        root = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);  // a test may have locked it
        std::filesystem::remove_all(root, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }
    std::filesystem::path root;
};

// A temporary folder whose "data" subfolder is the kit's data folder while it lives.
class TempDataFolder : public TempFolder {
public:
    TempDataFolder() : savedRoot(ofGetDataPathRoot()) { ofSetDataPathRoot(path("data")); }
    ~TempDataFolder() { ofSetDataPathRoot(savedRoot); }

    std::string inData(const std::string& name) const { return path("data/" + name); }

private:
    std::string savedRoot;
};
