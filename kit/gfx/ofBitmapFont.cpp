#include "ofBitmapFont.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "ofBitmapFontGlyphs.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofSceneLayerHooks.h"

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
    // One lit texel in a corner no glyph reaches: highlight boxes in a batch sample it to fill solid.
    alpha[alpha.size() - 1] = 255;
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

// A corner of a glyph or box triangle: position, texture coordinate and colour, interleaved.
struct TextVertex {
    float x, y, z, u, v;
    unsigned char r, g, b, a;
};

// Texts and boxes gathered between ofBeginBitmapStringBatch and ofEndBitmapStringBatch.
struct TextBatch {
    bool open = false;
    std::vector<TextVertex> vertices;
};
TextBatch batch;

void appendQuad(std::vector<TextVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                float v1, const ofColor& c) {
    const TextVertex a{x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y0, 0, u1, v0, c.r, c.g, c.b, c.a};
    const TextVertex d{x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a}, e{x0, y1, 0, u0, v1, c.r, c.g, c.b, c.a};
    out.insert(out.end(), {a, b, d, a, d, e});
}

void appendGlyphs(std::vector<TextVertex>& out, const std::string& text, float x, float y, const ofColor& color) {
    layout(text, [&](int c, int column, int line) {
        if (c == ' ') return;
        const int g = c - kBitmapGlyphFirst;
        const float x0 = x + static_cast<float>(column * kBitmapCharWidth + kGlyphLeft);
        const float y0 = y + static_cast<float>(line * kBitmapLineHeight - kGlyphAboveBase);
        const float u0 = static_cast<float>((g % kCellsPerTextureRow) * kTexCellW) / kTexWidth;
        const float v0 = static_cast<float>((g / kCellsPerTextureRow) * kTexCellH) / kTexHeight;
        appendQuad(out, x0, y0, x0 + kBitmapGlyphWidth, y0 + kBitmapGlyphRows, u0, v0,
                   u0 + static_cast<float>(kBitmapGlyphWidth) / kTexWidth,
                   v0 + static_cast<float>(kBitmapGlyphRows) / kTexHeight, color);
    });
}

// A filled box in one colour, drawn with the glyphs: it samples the texture's one solid texel.
void appendBox(std::vector<TextVertex>& out, float x, float y, float w, float h, const ofColor& color) {
    const float u = (kTexWidth - 0.5f) / kTexWidth, v = (kTexHeight - 0.5f) / kTexHeight;
    appendQuad(out, x, y, x + w, y + h, u, v, u, v, color);
}

// One draw call for all of them, in their order, each corner in its own colour.
void drawTextVertices(const std::vector<TextVertex>& vertices) {
    if (vertices.empty()) return;
    ofSceneLayerHooks::beforeDraw();
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glyphTexture());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Only lit texels are drawn, with or without blending.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(TextVertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TextVertex), &vertices[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TextVertex), &vertices[0].r);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
    // Drawing with a colour array leaves GL's current colour undefined.
    ofGL::applyColor(ofGetStyle().color);
}

}  // namespace

void ofDrawBitmapString(const std::string& text, const ofVec3f& p) { ofDrawBitmapString(text, p.x, p.y); }

void ofDrawBitmapString(const std::string& text, float x, float y) {
    if (!ofGL::hasContext() || text.empty()) return;
    const ofColor color = ofGetStyle().color;
    if (batch.open) {
        appendGlyphs(batch.vertices, text, x, y, color);
        return;
    }
    // Two triangles a character, built in one reused array (overlays draw text every frame).
    static std::vector<TextVertex> vertices;
    vertices.clear();
    appendGlyphs(vertices, text, x, y, color);
    drawTextVertices(vertices);
}

void ofBeginBitmapStringBatch() {
    batch.open = true;
    batch.vertices.clear();
}

void ofEndBitmapStringBatch() {
    if (!batch.open) return;
    batch.open = false;
    if (ofGL::hasContext()) drawTextVertices(batch.vertices);
    batch.vertices.clear();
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
    if (batch.open) {
        if (!ofGL::hasContext()) return;
        appendBox(batch.vertices, cells.x - 3, cells.y - 1, cells.width + 5, cells.height + 4, background);
        appendGlyphs(batch.vertices, text, x, y, foreground);
        return;
    }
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
