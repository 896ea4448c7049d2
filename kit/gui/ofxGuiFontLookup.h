#pragma once
// Behind ofxGuiSetFont: the settings every panel reads, and the lookup that turns a font name into a file,
// for the panel's own code and for tests of the lookup.

#include <string>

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
