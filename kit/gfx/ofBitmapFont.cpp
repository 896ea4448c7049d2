#include "ofBitmapFont.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "ofBitmapFontGlyphs.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"

namespace {

constexpr int kGlyphCount = kBitmapGlyphLast - kBitmapGlyphFirst + 1;
constexpr int kCellsPerTextureRow = 16;
constexpr int kTexCellW = 8, kTexCellH = 16;  // room for a glyph with a blank border
constexpr int kTexWidth = kCellsPerTextureRow * kTexCellW;
constexpr int kTexHeight = ((kGlyphCount + kCellsPerTextureRow - 1) / kCellsPerTextureRow) * kTexCellH;
constexpr int kGlyphLeft = 1;        // blank column before the glyph inside the 8-pixel cell
constexpr int kGlyphAboveBase = 7;   // glyph rows above the baseline

// The glyph texture of the current context, made on first use in each context.
struct FontTexture {
    unsigned long context = 0;
    GLuint name = 0;
};
FontTexture fontTexture;

GLuint glyphTexture() {
    if (fontTexture.context == ofGetGLContextId() && fontTexture.name != 0) return fontTexture.name;
    std::vector<unsigned char> alpha(static_cast<std::size_t>(kTexWidth) * kTexHeight, 0);
    for (int g = 0; g < kGlyphCount; ++g) {
        const int ox = (g % kCellsPerTextureRow) * kTexCellW, oy = (g / kCellsPerTextureRow) * kTexCellH;
        for (int row = 0; row < kBitmapGlyphRows; ++row) {
            for (int col = 0; col < kBitmapGlyphWidth; ++col) {
                if (ofBitmapGlyphPixel(kBitmapGlyphFirst + g, col, row)) {
                    alpha[static_cast<std::size_t>(oy + row) * kTexWidth + ox + col] = 255;
                }
            }
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Tightly packed bytes; the caller's unpack settings (which other uploads rely on) come back after.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, kTexWidth, kTexHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glPopClientAttrib();
    fontTexture = {ofGetGLContextId(), name};
    return name;
}

// Calls visit(character, column, line) for each character that shows, in text order. Multi-byte UTF-8
// sequences show as one '?'.
template <typename F>
void layout(const std::string& text, F visit) {
    int column = 0, line = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            column = 0;
            ++line;
        } else if (c == '\r') {
            continue;
        } else if (c == '\t') {
            column = (column / 4 + 1) * 4;
        } else if (c >= 0x80 && c < 0xC0) {
            continue;  // UTF-8 continuation byte: its lead byte showed already
        } else {
            const int shown = (c >= kBitmapGlyphFirst && c <= kBitmapGlyphLast) ? c : '?';
            visit(shown, column, line);
            ++column;
        }
    }
}

}  // namespace

void ofDrawBitmapString(const std::string& text, const ofVec3f& p) { ofDrawBitmapString(text, p.x, p.y); }

void ofDrawBitmapString(const std::string& text, float x, float y) {
    if (!ofGL::hasContext() || text.empty()) return;
    // Two triangles a character: one allocation each, however long the text (overlays draw it every frame).
    std::vector<float> xyz, uv;
    xyz.reserve(text.size() * 18);
    uv.reserve(text.size() * 12);
    layout(text, [&](int c, int column, int line) {
        if (c == ' ') return;
        const int g = c - kBitmapGlyphFirst;
        const float x0 = x + static_cast<float>(column * kBitmapCharWidth + kGlyphLeft);
        const float y0 = y + static_cast<float>(line * kBitmapLineHeight - kGlyphAboveBase);
        const float x1 = x0 + kBitmapGlyphWidth, y1 = y0 + kBitmapGlyphRows;
        const float u0 = static_cast<float>((g % kCellsPerTextureRow) * kTexCellW) / kTexWidth;
        const float v0 = static_cast<float>((g / kCellsPerTextureRow) * kTexCellH) / kTexHeight;
        const float u1 = u0 + static_cast<float>(kBitmapGlyphWidth) / kTexWidth;
        const float v1 = v0 + static_cast<float>(kBitmapGlyphRows) / kTexHeight;
        xyz.insert(xyz.end(), {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y0, 0, x1, y1, 0, x0, y1, 0});
        uv.insert(uv.end(), {u0, v0, u1, v0, u1, v1, u0, v0, u1, v1, u0, v1});
    });
    if (xyz.empty()) return;

    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glyphTexture());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Only lit texels are drawn, with or without blending.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    ofGL::applyStyleColor();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(xyz.size() / 3));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
}

ofRectangle ofGetBitmapStringBoundingBox(const std::string& text, float x, float y) {
    int columns = 0, lines = 1;
    layout(text, [&](int, int column, int) { columns = std::max(columns, column + 1); });
    for (char c : text) lines += c == '\n';
    // A cell reaches 3 rows above the capitals and 1 row below the descenders.
    const float top = y - kGlyphAboveBase - 3;
    return ofRectangle(x, top, static_cast<float>(columns * kBitmapCharWidth), static_cast<float>(lines * kBitmapLineHeight));
}

void ofDrawBitmapStringHighlight(const std::string& text, const ofVec3f& p, const ofColor& background, const ofColor& foreground) {
    ofDrawBitmapStringHighlight(text, p.x, p.y, background, foreground);
}

void ofDrawBitmapStringHighlight(const std::string& text, float x, float y, const ofColor& background, const ofColor& foreground) {
    if (text.empty()) return;
    const ofRectangle cells = ofGetBitmapStringBoundingBox(text, x, y);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(background);
    // Four blank pixels on every side of the lit glyph pixels.
    ofRect(cells.x - 3, cells.y - 1, cells.width + 5, cells.height + 4);
    ofSetColor(foreground);
    ofDrawBitmapString(text, x, y);
    ofPopStyle();
}
