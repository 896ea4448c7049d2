#pragma once
// Private temporary folders for tests, removed with everything in them when they go out of scope.

#include <filesystem>
#include <string>

struct TempFolder {
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }
    std::filesystem::path root;
};
