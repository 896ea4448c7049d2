#pragma once
// The hidden temporary file that stands in for a file while it is saved, and the ones that an interrupted
// save (a killed program, a power cut) left in a folder.

#include <cstddef>
#include <string>

// Temporary names are "." + the target's name + kSaveTempMark + six random letters or digits, for example
// ".settings.xml.vellomar-save-k3Zq9A": no name a person would pick, and it says which file it stands in for.
constexpr const char* kSaveTempMark = ".vellomar-save-";
// The target's part of the name is at most this long, so the temporary name stays well within the file
// system's limit of 255 bytes (143 on some encrypted ones) whatever the target is called. A longer target
// name gives its start and "~" with a hash of the whole name.
constexpr std::size_t kSaveTempTargetMax = 100;

// A fresh temporary name for the file `target` (a name within its folder, not a path).
std::string saveTempName(const std::string& target);

// True for a name of exactly the shape saveTempName gives.
bool isSaveTempName(const std::string& name);

// Removes the temporary files in the folder open as `folderFd` (any descriptor of it, O_PATH too) that
// are regular files of this user untouched for longer than any save still writing one could be. Returns
// how many.
int removeStaleSaveTemps(int folderFd);
