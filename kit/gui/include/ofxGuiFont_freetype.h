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
