#pragma once
// The panel's font.
//
//   ofxGuiSetFont("Avenir Light.otf", 10);   // every panel draws its texts in it from the next frame on
//
// The file is looked up in the data folder first, then among the installed fonts (fontconfig), by file name
// ("DejaVuSans.ttf") or by full name ("DejaVu Sans", "Cantarell Light"). Only files FreeType can open as
// scalable fonts count. A font that cannot be found gives one error line and a readable fallback: the
// installed sans font that fontconfig likes best, or the GUI's built-in font when no font is installed.

#include <string>

// `fontSize` is in points at `dpi` dots per inch (0: 96, the usual screen), so 10 gives 13.3-pixel text.
// `antialiased` false draws one-bit glyphs; `fullCharacterSet` adds Latin-1 to ASCII.
void ofxGuiSetFont(const std::string& fontPath, float fontSize, bool antialiased = true, bool fullCharacterSet = false,
                   int dpi = 0);

// The font every panel uses now. `path` empty: the built-in font. `generation` changes with every
// ofxGuiSetFont, so panels know when to rebuild their glyphs.
struct ofxGuiFontSettings {
    std::string path;
    float pixelSize = 13;
    bool antialiased = true;
    bool fullCharacterSet = false;
    unsigned long generation = 0;
};
const ofxGuiFontSettings& ofxGuiGetFontSettings();

// The lookup behind ofxGuiSetFont. `path` is the font file found, or empty with `problem` saying why.
struct ofxGuiFontLookup {
    std::string path;
    std::string problem;
};
ofxGuiFontLookup ofxGuiFindFont(const std::string& name);

// The installed scalable sans font that fontconfig ranks first; empty when there is none.
std::string ofxGuiFallbackFont();

// True when FreeType opens the file as a scalable font.
bool ofxGuiIsUsableFont(const std::string& path);
