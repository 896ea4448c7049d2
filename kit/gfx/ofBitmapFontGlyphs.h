#pragma once
// The glyph sheet behind ofDrawBitmapString (see ofBitmapFontGlyphs.cpp for the layout), for the font
// code and for tests that check drawn text pixel by pixel.

constexpr int kBitmapGlyphFirst = 32;    // ' '
constexpr int kBitmapGlyphLast = 126;    // '~'
constexpr int kBitmapGlyphWidth = 5;
constexpr int kBitmapGlyphRows = 9;      // 7 above the baseline, 2 below
constexpr int kBitmapGlyphsPerBlock = 8;

// (kBitmapGlyphLast - kBitmapGlyphFirst + 1) / 8 blocks of kBitmapGlyphRows lines; in a line, the row of
// each glyph of the block, kBitmapGlyphWidth characters each, separated by one blank.
extern const char* const kBitmapFontSheet[];

// Whether pixel (col, row) of a glyph is lit; false outside the glyph or for characters not in the sheet.
inline bool ofBitmapGlyphPixel(int character, int col, int row) {
    if (character < kBitmapGlyphFirst || character > kBitmapGlyphLast) return false;
    if (col < 0 || col >= kBitmapGlyphWidth || row < 0 || row >= kBitmapGlyphRows) return false;
    const int index = character - kBitmapGlyphFirst;
    const char* line = kBitmapFontSheet[(index / kBitmapGlyphsPerBlock) * kBitmapGlyphRows + row];
    return line[(index % kBitmapGlyphsPerBlock) * (kBitmapGlyphWidth + 1) + col] == '#';
}
