/*
 * Turns a font name into a font file and keeps the font settings that every panel reads.
 * ofxGuiSetFont converts the size to pixels, then asks ofxGuiFindFont for a file: first in the
 * data folder, then among the installed fonts that fontconfig lists. If nothing is found, it falls
 * back to fontconfig's first usable scalable sans font, or to the built-in font (an empty path).
 * Every candidate file must pass ofxGuiIsUsableFont, which opens it with FreeType. Each call
 * replaces the shared settings in one assignment and raises their generation.
 */
#include "ofxGuiFont_freetype.h"
#include "ofxGuiFontLookup.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sys/stat.h>
#include <vector>

#include "ofFileUtils.h"
#include "ofLog.h"

namespace {

// Only ofxGuiSetFont writes this, and only once its lookup has finished, so a reader never sees
// settings that are half filled.
ofxGuiFontSettings currentSettings;

constexpr float kDefaultDpi = 96;
constexpr float kPointsPerInch = 72;
constexpr float kDefaultPointSize = 10;

// stat follows symbolic links, so a link to a font file counts; directories, missing paths and the
// empty path do not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string lowerCase(std::string s) {
    // The cast through unsigned char keeps bytes above 127 from reaching tolower as negative
    // values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Avenir Light.otf" -> "Avenir Light": what a font's full name would be.
std::string stem(const std::string& fileName) {
    const auto dot = fileName.find_last_of('.');
    // Only a suffix of at most five characters after a dot counts as an extension. "Avenir
    // Light.otf" loses ".otf", but "St. Marie Bold" is kept whole, and so is a name that starts
    // with its only dot.
    if (dot == std::string::npos || dot == 0 || fileName.size() - dot > 6) return fileName;
    return fileName.substr(0, dot);
}

// One installed font as fontconfig lists it.
struct InstalledFont {
    std::string file;
    std::vector<std::string> names;  // full names and "family style" in every language given
};

std::vector<InstalledFont> installedFonts() {
    std::vector<InstalledFont> fonts;
    FcPattern* pattern = FcPatternCreate();
    // An empty pattern lists every installed font, reporting only its file, full name, family and
    // style; the nullptr ends the argument list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FULLNAME, FC_FAMILY, FC_STYLE, nullptr);
    // If either allocation failed, the result is an empty list; the cleanup below still frees
    // whichever one succeeded.
    FcFontSet* set = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* file = nullptr;
            // A font with no file path is skipped, since there would be nothing to load.
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            InstalledFont f;
            f.file = reinterpret_cast<const char*>(file);
            FcChar8* text = nullptr;
            // fontconfig keeps one value per language at successive indices, so each loop reads
            // until an index no longer matches.
            for (int n = 0; FcPatternGetString(font, FC_FULLNAME, n, &text) == FcResultMatch; ++n) {
                f.names.emplace_back(reinterpret_cast<const char*>(text));
            }
            std::vector<std::string> families, styles;
            for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &text) == FcResultMatch; ++n) {
                families.emplace_back(reinterpret_cast<const char*>(text));
            }
            for (int n = 0; FcPatternGetString(font, FC_STYLE, n, &text) == FcResultMatch; ++n) {
                styles.emplace_back(reinterpret_cast<const char*>(text));
            }
            // Every family is paired with every style: two family names and three style names add
            // six candidates, such as "Cantarell Light".
            for (const auto& family : families) {
                for (const auto& style : styles) f.names.push_back(family + " " + style);
            }
            fonts.push_back(std::move(f));
        }
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    // fontconfig lists in no particular order: sort so that the same name always finds the same file.
    std::sort(fonts.begin(), fonts.end(), [](const InstalledFont& a, const InstalledFont& b) { return a.file < b.file; });
    return fonts;
}

// The installed font that `name` means: its file name exactly, then its file name in any case, then a
// full name ("Cantarell Light" for "Cantarell Light.otf"). Empty when none is usable.
std::string findInstalled(const std::string& name) {
    // Only the part after the last '/' is matched, so "fonts/Foo.ttf" looks for installed
    // "Foo.ttf". A name ending in '/' finds nothing.
    const std::string file = baseName(name);
    if (file.empty()) return "";
    const std::vector<InstalledFont> fonts = installedFonts();
    const std::string fileLower = lowerCase(file);
    const std::string nameLower = lowerCase(stem(file));
    using Test = bool (*)(const InstalledFont&, const std::string&, const std::string&, const std::string&);
    const Test tests[] = {
        [](const InstalledFont& f, const std::string& exact, const std::string&, const std::string&) {
            return baseName(f.file) == exact;
        },
        [](const InstalledFont& f, const std::string&, const std::string& lower, const std::string&) {
            return lowerCase(baseName(f.file)) == lower;
        },
        [](const InstalledFont& f, const std::string&, const std::string&, const std::string& fullName) {
            return std::any_of(f.names.begin(), f.names.end(), [&](const std::string& n) { return lowerCase(n) == fullName; });
        },
    };
    // Tests form the outer loop: an exact file name anywhere beats a case-insensitive one, which
    // beats a font name. Within one test, the first font in path order that FreeType can open
    // wins.
    for (Test test : tests) {
        for (const auto& f : fonts) {
            if (test(f, file, fileLower, nameLower) && ofxGuiIsUsableFont(f.file)) return f.file;
        }
    }
    return "";
}

// Converts points to pixels: 10 pt at 96 dpi is 10 * 96 / 72 ≈ 13.3 px. A dpi of zero or less
// counts as 96, and 400 pt at 96 dpi (533 px) is held to 512.
float pixelSizeFor(const std::string& fontPath, float fontSize, int dpi) {
    if (!std::isfinite(fontSize) || fontSize <= 0) {
        ofLogError("ofxGui") << "font size " << fontSize << " for \"" << fontPath << "\" is not a size: using "
                             << kDefaultPointSize;
        fontSize = kDefaultPointSize;
    }
    const float dotsPerInch = dpi > 0 ? static_cast<float>(dpi) : kDefaultDpi;
    // Larger glyphs than this would not fit the glyph atlas of a panel anyway.
    return std::min(fontSize * dotsPerInch / kPointsPerInch, 512.0f);
}

}  // namespace

// A FreeType library is created and released on every call, so nothing stays open between checks.
// Only face 0 of the file is tried, and bitmap-only fonts and fonts with no glyphs are refused.
bool ofxGuiIsUsableFont(const std::string& path) {
    if (!isRegularFile(path)) return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    bool usable = false;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        usable = FT_IS_SCALABLE(face) && face->num_glyphs > 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return usable;
}

ofxGuiFontLookup ofxGuiFindFont(const std::string& name) {
    ofxGuiFontLookup result;
    if (name.empty()) {
        result.problem = "no font name given";
        return result;
    }
    // A readable file in the data folder wins at once. For an unreadable one, the complaint is
    // kept only if the installed search also fails, and it is then extended rather than replaced.
    const std::string inData = ofToDataPath(name);
    if (isRegularFile(inData)) {
        if (ofxGuiIsUsableFont(inData)) {
            result.path = inData;
            return result;
        }
        result.problem = inData + " is not a font file that can be read";
    }
    result.path = findInstalled(name);
    if (!result.path.empty()) {
        // Drops the complaint about an unreadable data-folder file, since an installed font was
        // found instead.
        result.problem.clear();
        return result;
    }
    if (result.problem.empty()) {
        result.problem = "not found in the data folder (" + inData + ") or among the installed fonts";
    } else {
        result.problem += ", and no installed font has that name";
    }
    return result;
}

std::string ofxGuiFallbackFont() {
    std::string found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:scalable=true"));
    if (!pattern) return found;
    // The configuration and default substitutions complete the pattern before sorting, so the
    // ranking follows the system's font preferences.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The sorted list rather than the single best match, so an unreadable first choice has a successor.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (sorted) {
        // Stops at the first path that FreeType accepts.
        for (int i = 0; i < sorted->nfont && found.empty(); ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file) {
                const std::string path = reinterpret_cast<const char*>(file);
                if (ofxGuiIsUsableFont(path)) found = path;
            }
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The pixel size is worked out before the lookup, so a fallback font still gets the requested
// size. The generation rises on every call, even one that changes nothing, so panels rebuild their
// glyphs each time.
void ofxGuiSetFont(const std::string& fontPath, float fontSize, bool antialiased, bool fullCharacterSet, int dpi) {
    ofxGuiFontSettings next;
    next.pixelSize = pixelSizeFor(fontPath, fontSize, dpi);
    next.antialiased = antialiased;
    next.fullCharacterSet = fullCharacterSet;
    next.generation = currentSettings.generation + 1;

    const ofxGuiFontLookup lookup = ofxGuiFindFont(fontPath);
    if (!lookup.path.empty()) {
        next.path = lookup.path;
    } else {
        next.path = ofxGuiFallbackFont();
        ofLogError("ofxGui") << "couldn't load font \"" << fontPath << "\": " << lookup.problem << "; using "
                             << (next.path.empty() ? std::string("the built-in font") : next.path) << " instead";
    }
    ofLogVerbose("ofxGui") << "panel font " << (next.path.empty() ? std::string("(built-in)") : next.path) << ", "
                           << next.pixelSize << " px";
    currentSettings = next;
}

const ofxGuiFontSettings& ofxGuiGetFontSettings() { return currentSettings; }
