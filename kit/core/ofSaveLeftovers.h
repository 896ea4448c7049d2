#pragma once
// Hidden temporary files that an interrupted save (a killed program, a power cut) left in a folder.

#include <string>

// The pattern of the temporary file beside a file being saved; the X's become letters and digits.
constexpr const char* kSaveTempPattern = ".saving-XXXXXX";

// Removes the temporary files of that pattern in `folder` ("" is the working folder) that are regular
// files of this user, untouched for longer than any save still writing one could be. Returns how many.
int removeStaleSaveTemps(const std::string& folder);
