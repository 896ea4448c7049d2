/*
 * Creates a fresh folder by letting mkdtemp fill the XXXXXX in place, and on destruction restores
 * owner permissions and removes it, ignoring errors.
 */
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellomar-test-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);  // a test may have locked it
    std::filesystem::remove_all(root, ec);
}
