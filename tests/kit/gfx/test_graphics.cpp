// The renderer, checked on pixels read back from a real window.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scripted_window.h"
#include "log_capture.h"
#include "ofBitmapFont.h"
#include "ofBitmapFontGlyphs.h"
#include "ofGraphics.h"

namespace {

const ofColor kClear(200, 200, 200, 255);  // what the loop clears the window to

// Reads only the red channel, so it gives the grey level only where the pixel is grey; the
// gradient test checks r == g == b separately before relying on it.
int grey(const ofColor& c) { return c.r; }

// Alpha is left out of the comparison, so only the visible colour decides a match.
bool sameRgb(const ofColor& a, const ofColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Distance from point p to the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t is where p projects onto the line through a and b, as a fraction of a-b; a zero-length
    // segment gives t = 0, so the distance is simply to a and nothing is divided by zero.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    // Clamping to [0, 1] measures points beyond either end to the nearer endpoint: for a = (0,0),
    // b = (10,0), p = (13,4), t = 1.3 clamps to 1 and the distance is hypot(3, 4) = 5.
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct Point { double x, y; };

// Even-odd rule by ray casting: the independent reference for filled polygons.
bool insidePolygon(const std::vector<Point>& poly, double x, double y) {
    bool in = false;
    // j trails i by one and starts at the last vertex, so each pass handles one edge, the closing
    // edge from last to first included; an empty polygon never enters the loop and counts as
    // outside.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point& a = poly[i];
        const Point& b = poly[j];
        // An edge counts only if exactly one end lies below y, which also skips horizontal edges
        // and so never divides by zero. Each crossing right of x flips the parity: for the square
        // (0,0)-(10,10) and the point (5,5), only the right edge at x = 10 counts, so the point is
        // inside.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

double distanceToOutline(const std::vector<Point>& poly, double x, double y) {
    // Starts far beyond any window distance so the first edge always replaces it; an empty polygon
    // returns this value.
    double d = 1e9;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        d = std::fmin(d, segmentDistance(x, y, poly[j].x, poly[j].y, poly[i].x, poly[i].y));
    }
    return d;
}

}  // namespace

TEST(BackgroundGradient, CircularFromGrey100AtTheCentreToWhiteAtTheCorners) {
    // Initialised to the opposite of what is expected, so the checks fail if the callback never
    // runs.
    GLboolean depthTestAfter = GL_FALSE, depthMaskAfter = GL_FALSE;
    float depthAtCentre = 0;
    const Pixels p = drawOnce([&] {
        // Depth testing is switched on first so the checks can show the gradient leaves it on and
        // restores depth writes.
        glEnable(GL_DEPTH_TEST);
        ofBackgroundGradient(ofColor(100), ofColor(255), OF_GRADIENT_CIRCULAR);
        depthTestAfter = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMaskAfter);
        ofPrepareExternalDrawing();
        // Reads the depth at the window's centre after the gradient has covered the whole window.
        glReadPixels(160, 120, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depthAtCentre);
        glDisable(GL_DEPTH_TEST);
    });
    // The sample coordinates below assume a 320 x 240 window, so the test stops here if the size
    // differs.
    ASSERT_EQ(p.width, 320);
    EXPECT_NEAR(grey(p.at(160, 120)), 100, 2);
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}}) EXPECT_GE(grey(p.at(x, y)), 250) << x << "," << y;
    // Grey all through, rising linearly with the distance from the centre to the corners' distance.
    const double reach = std::hypot(160.0, 120.0);
    // Steps of 19 and 14 pixels roughly follow the 160:120 diagonal. At i = 8 the sample is (312,
    // 232), d = hypot(152.5, 112.5) ≈ 189.5 and reach = 200, so the expected grey is 100 + 155 *
    // 189.5 / 200 ≈ 247.
    for (int i = 0; i <= 8; ++i) {
        const int x = 160 + i * 19, y = 120 + i * 14;
        const ofColor c = p.at(std::min(x, 319), std::min(y, 239));
        EXPECT_TRUE(c.r == c.g && c.g == c.b) << x << "," << y;
        const double d = std::hypot(x + 0.5 - 160, y + 0.5 - 120);
        EXPECT_NEAR(grey(c), 100 + 155 * d / reach, 3) << "at distance " << d;
    }
    // Drawn behind everything: depth test state kept, depth writes back on, depth buffer untouched.
    EXPECT_EQ(depthTestAfter, GL_TRUE);
    EXPECT_EQ(depthMaskAfter, GL_TRUE);
    // Compared exactly: a gradient that wrote depth at the centre would leave a value other than
    // the cleared one.
    EXPECT_EQ(depthAtCentre, 1.0f);
}

TEST(Rectangles, FilledRectanglesCoverExactlyTheirPixels) {
    struct Case {
        const char* name;
        ofRectMode mode;
        float x, y, w, h;
        ofColor color;
        int left, top, right, bottom;  // expected pixels [left, right) x [top, bottom)
    };
    // Worked bounds. The centre case (100, 50, 20, 10) spans x 90..110, y 45..55. A negative
    // height of -30 from y = 100 covers 70..100. In the last case, x 200.25..210.25 holds the
    // pixel centres 200.5..209.5, so columns 200..209, and y 20.75..30.75 gives rows 21..30.
    const Case cases[] = {
        {"corner", OF_RECTMODE_CORNER, 10, 20, 30, 40, ofColor(255, 0, 0), 10, 20, 40, 60},
        {"centre", OF_RECTMODE_CENTER, 100, 50, 20, 10, ofColor(0, 255, 0), 90, 45, 110, 55},
        {"negative height rises", OF_RECTMODE_CORNER, 150, 100, 10, -30, ofColor(0, 0, 255), 150, 70, 160, 100},
        {"pixel centres decide", OF_RECTMODE_CORNER, 200.25f, 20.75f, 10, 10, ofColor(255, 255, 0), 200, 21, 210, 31},
    };
    const Pixels p = drawOnce([&] {
        ofFill();
        for (const Case& c : cases) {
            ofSetRectMode(c.mode);
            ofSetColor(c.color);
            ofRect(c.x, c.y, c.w, c.h);
        }
        // Puts corner mode back so the centre mode of the second case does not outlast this draw.
        ofSetRectMode(OF_RECTMODE_CORNER);
    });
    for (const Case& c : cases) {
        int wrong = 0;
        // A 3-pixel border around each expected box must stay background, which catches overdraw.
        // The cases lie far enough apart that no border reaches another rectangle.
        for (int y = c.top - 3; y < c.bottom + 3; ++y) {
            for (int x = c.left - 3; x < c.right + 3; ++x) {
                const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                if (sameRgb(p.at(x, y), in ? c.color : kClear) == false) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(Rectangles, OutlinesFollowTheEdgesAtTheLineWidth) {
    const ofColor red(255, 0, 0);
    const Pixels p = drawOnce([&] {
        ofNoFill();
        ofSetColor(red);
        ofSetLineWidth(1);
        ofRect(40, 120, 50, 30);
        ofSetLineWidth(3);
        ofRect(160, 120, 50, 30);
        ofSetLineWidth(1);
        ofFill();
    });
    // reach is the farthest a red pixel centre may lie from the ideal edge: half the line width
    // plus half a pixel, so 1.0 for width 1 and 2.0 for width 3. minThickness is how many red
    // pixels must cross each side.
    struct Outline { int x, y, w, h; double reach; int minThickness; };
    for (const Outline& o : {Outline{40, 120, 50, 30, 1.0, 1}, Outline{160, 120, 50, 30, 2.0, 3}}) {
        const std::vector<Point> box = {{double(o.x), double(o.y)}, {double(o.x + o.w), double(o.y)},
                                        {double(o.x + o.w), double(o.y + o.h)}, {double(o.x), double(o.y + o.h)}};
        // Scans a 6-pixel margin around the box; every pixel must be exactly red or background, so
        // no blended edge pixels are allowed.
        for (int y = o.y - 6; y < o.y + o.h + 6; ++y) {
            for (int x = o.x - 6; x < o.x + o.w + 6; ++x) {
                if (sameRgb(p.at(x, y), red)) {
                    EXPECT_LE(distanceToOutline(box, x + 0.5, y + 0.5), o.reach) << x << "," << y;
                } else {
                    EXPECT_TRUE(sameRgb(p.at(x, y), kClear)) << x << "," << y;
                }
            }
        }
        // Every side is drawn along its length, as thick as the line width.
        auto litAcross = [&](int x, int y, bool vertical) {
            // Counts red among the seven pixels from 3 before to 3 after the edge, across its
            // direction.
            int n = 0;
            for (int d = -3; d <= 3; ++d) n += sameRgb(vertical ? p.at(x, y + d) : p.at(x + d, y), red);
            return n;
        };
        // Stops 2 pixels short of each corner, where the two sides meet and the crossing count
        // would mix them.
        for (int x = o.x + 2; x < o.x + o.w - 2; ++x) {
            EXPECT_GE(litAcross(x, o.y, true), o.minThickness) << "top at " << x;
            EXPECT_GE(litAcross(x, o.y + o.h, true), o.minThickness) << "bottom at " << x;
        }
        for (int y = o.y + 2; y < o.y + o.h - 2; ++y) {
            EXPECT_GE(litAcross(o.x, y, false), o.minThickness) << "left at " << y;
            EXPECT_GE(litAcross(o.x + o.w, y, false), o.minThickness) << "right at " << y;
        }
    }
}

TEST(Circles, FilledDiscOfTheRadius) {
    const Pixels p = drawOnce([] {
        ofSetColor(255);
        ofCircle(250, 180, 20);
    });
    // Covers the disc of radius 20 around (250, 180) with a 5-pixel margin on every side.
    for (int y = 155; y < 206; ++y) {
        for (int x = 225; x < 276; ++x) {
            const double d = std::hypot(x + 0.5 - 250, y + 0.5 - 180);
            // Pixel centres within half a pixel of the rim (19.5 < d < 20.5) are not checked and
            // may go either way.
            if (d <= 19.5) {
                EXPECT_EQ(grey(p.at(x, y)), 255) << x << "," << y;
            } else if (d >= 20.5) {
                // 200 is the background's grey.
                EXPECT_EQ(grey(p.at(x, y)), 200) << x << "," << y;
            }
        }
    }
}

TEST(Polygons, ConcaveAndSelfCrossingOutlinesFillExactlyTheirInside) {
    // An area under a jagged curve (as the history graphs draw it) and a five-pointed star drawn in one
    // stroke, whose middle lies inside twice and so stays empty.
    std::vector<Point> jagged = {{20, 220}};
    for (int i = 0; i < 200; ++i) {
        // The fmod keeps the level within [0, 150), and every seventh sample is cut to a fifth,
        // which gives sharp dips. For i = 7, 261.59 mod 150 = 111.59 times 0.2 gives 22.3, so that
        // vertex sits at y ≈ 177.7.
        const double level = std::fmod(i * 37.37, 150.0) * (i % 7 == 0 ? 0.2 : 1.0);
        jagged.push_back({20.0 + i, 220 - 20 - level});
    }
    // Drops back to the baseline so the area closes along y = 220.
    jagged.push_back({219, 220});
    std::vector<Point> star;
    for (int k = 0; k < 5; ++k) {
        // Stepping by 144 degrees visits every second corner of a pentagon, so consecutive edges
        // cross. With radius 70 around (300, 130), the star's leftmost point is near x = 233,
        // clear of the jagged shape, which ends at x = 219.
        const double a = -M_PI / 2 + k * 4 * M_PI / 5;
        star.push_back({300 + 70 * std::cos(a), 130 + 70 * std::sin(a)});
    }
    const Pixels p = drawOnce(
        [&] {
            ofFill();
            ofSetColor(0, 0, 255);
            for (const auto* shape : {&jagged, &star}) {
                ofBeginShape();
                for (const Point& pt : *shape) ofVertex(static_cast<float>(pt.x), static_cast<float>(pt.y));
                ofEndShape(false);
            }
        },
        400, 240);
    for (const auto* shape : {&jagged, &star}) {
        int checked = 0, wrong = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                // Pixel centres within rasterisation precision of an edge may go either way.
                if (distanceToOutline(*shape, x + 0.5, y + 0.5) < 1.0 / 64) continue;
                const bool in = insidePolygon(*shape, x + 0.5, y + 0.5);
                // An outside pixel is checked only on its own shape's side of the window. This
                // keeps the other shape's filled pixels from counting against it, and the two
                // ranges overlap so no column goes unchecked.
                if (!in && (shape == &jagged ? x >= 230 : x < 225)) continue;  // the other shape's side
                ++checked;
                if (sameRgb(p.at(x, y), in ? ofColor(0, 0, 255) : kClear) == false) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << (shape == &jagged ? "jagged" : "star") << " of " << checked;
    }
    // (300, 130) is the centre of the star, the pentagon that every ray leaves through two edges.
    EXPECT_TRUE(sameRgb(p.at(300, 130), kClear)) << "the star's middle is outside by the odd rule";
}

TEST(Polygons, OutlinesMonotoneInXFillTheirInsideWhereverTheyStart) {
    // Shapes every vertical line meets once (drawn as a strip between their two chains), given from a point
    // other than the leftmost, beside near relatives that are not: chains that cross, and a pinched band.
    std::vector<Point> band, hexagon, crossing, pinched;
    // The upper chain runs left to right between y 35 and 85, and the lower chain comes back right
    // to left between y 120 and 180. Every column from 40 to 340 meets each chain once.
    for (int i = 0; i <= 60; ++i) band.push_back({40.0 + 5 * i, 60 + 25 * std::sin(i * 0.2)});
    for (int i = 60; i >= 0; --i) band.push_back({40.0 + 5 * i, 150 + 30 * std::cos(i * 0.15)});
    // The first vertex becomes band[37], the point of the upper chain at x = 225, not the
    // leftmost.
    std::rotate(band.begin(), band.begin() + 37, band.end());
    // The 0.4 radian offset gives no vertical edge and starts at a vertex that is not the
    // leftmost, which is k = 3.
    for (int k = 0; k < 6; ++k) hexagon.push_back({200 + 90 * std::cos(0.4 + k * M_PI / 3), 120 + 90 * std::sin(0.4 + k * M_PI / 3)});
    // The two long edges cross at (180, 120), so the chains swap sides halfway across.
    crossing = {{60, 40}, {300, 200}, {300, 40}, {60, 200}};
    pinched = {{40, 60}, {200, 120}, {360, 60}, {360, 180}, {200, 120}, {40, 180}};  // chains touch at 200
    for (const auto& [name, shape] : {std::pair{"band", &band}, {"hexagon", &hexagon}, {"crossing", &crossing},
                                      {"pinched", &pinched}}) {
        const Pixels p = drawOnce(
            [&] {
                ofFill();
                ofSetColor(0, 0, 255);
                ofBeginShape();
                for (const Point& pt : *shape) ofVertex(static_cast<float>(pt.x), static_cast<float>(pt.y));
                ofEndShape(false);
            },
            400, 240);
        int checked = 0, wrong = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (distanceToOutline(*shape, x + 0.5, y + 0.5) < 1.0 / 64) continue;
                ++checked;
                const bool in = insidePolygon(*shape, x + 0.5, y + 0.5);
                // With one shape per window, every pixel away from the outline is checked.
                if (!sameRgb(p.at(x, y), in ? ofColor(0, 0, 255) : kClear)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << name << " of " << checked;
    }
}

TEST(Polygons, OutlinedShapesCloseOnlyWhenAsked) {
    const Pixels p = drawOnce([] {
        ofNoFill();
        ofSetColor(255, 0, 0);
        ofBeginShape();
        for (auto [x, y] : {std::pair{20.f, 20.f}, {100.f, 20.f}, {100.f, 100.f}}) ofVertex(x, y);
        ofEndShape(false);
        ofBeginShape();
        for (auto [x, y] : {std::pair{150.f, 20.f}, {230.f, 20.f}, {230.f, 100.f}}) ofVertex(x, y);
        ofEndShape(true);
        ofFill();
    });
    // A 3 x 3 neighbourhood tolerates where exactly a 1-pixel line lands.
    auto litNear = [&](int cx, int cy) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (sameRgb(p.at(cx + dx, cy + dy), ofColor(255, 0, 0))) return true;
        return false;
    };
    // (60, 20) lies on the top edge and (100, 60) on the right edge of the first shape.
    EXPECT_TRUE(litNear(60, 20));
    EXPECT_TRUE(litNear(100, 60));
    // (60, 60) lies on the diagonal from (100, 100) back to (20, 20), which only a closed shape
    // draws.
    EXPECT_FALSE(litNear(60, 60)) << "open shape: no closing edge";
    // (190, 60) is the midpoint of the second shape's closing edge, from (230, 100) to (150, 20).
    EXPECT_TRUE(litNear(190, 60)) << "closed shape: closing edge";
    // (80, 40) lies inside the first triangle, since x >= y there, so any fill would show.
    EXPECT_TRUE(sameRgb(p.at(80, 40), kClear)) << "outlined: no fill";
}

namespace {
// Checks that `text` drawn at (x, y) shows exactly the glyph table's pixels: lit pixels in `ink`, every
// other pixel of each character cell in `paper`.
void expectGlyphs(const Pixels& p, const std::string& text, int x, int y, const ofColor& ink, const ofColor& paper) {
    int column = 0, line = 0, wrong = 0, lit = 0;
    for (char ch : text) {
        // A newline takes no cell: it returns to the first column and moves down one line.
        if (ch == '\n') {
            column = 0;
            ++line;
            continue;
        }
        // The cell's top screen row is y - 10 (row -3, less 7), and it spans kBitmapLineHeight
        // rows of kBitmapCharWidth columns.
        for (int row = -3; row < kBitmapLineHeight - 3; ++row) {
            for (int col = 0; col < kBitmapCharWidth; ++col) {
                const bool on = ofBitmapGlyphPixel(ch, col - 1, row);
                const ofColor got = p.at(x + column * kBitmapCharWidth + col, y + line * kBitmapLineHeight - 7 + row);
                // Counts lit table pixels so that a check which found no ink at all cannot pass.
                lit += on;
                if (!sameRgb(got, on ? ink : paper)) ++wrong;
            }
        }
        ++column;
    }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(wrong, 0) << "'" << text << "'";
}
}  // namespace

TEST(BitmapText, HighlightDrawsWhiteGlyphsOnABlackBoxAndRestoresTheStyle) {
    const std::string text = "Loudest Band: 3 gjpqy|~";
    ofStyle after;
    const Pixels p = drawOnce([&] {
        // A colour, outline mode and centre mode are set first so the style checks afterwards can
        // show the highlight keeps them.
        ofSetColor(10, 20, 30);
        ofNoFill();
        ofSetRectMode(OF_RECTMODE_CENTER);
        ofDrawBitmapStringHighlight(text, 20, 40, ofColor::black, ofColor::white);
        after = ofGetStyle();
        ofFill();
        ofSetRectMode(OF_RECTMODE_CORNER);
    });
    expectGlyphs(p, text, 20, 40, ofColor::white, ofColor::black);
    // The box holds only black and white and has a margin around the glyphs; beyond it, the background.
    const int right = 20 + 8 * static_cast<int>(text.size());
    // The box's margin runs from x 17 to right + 1 and from y 29 to 44.
    for (int y = 29; y < 45; ++y) {
        for (int x = 17; x < right + 2; ++x) {
            const ofColor c = p.at(x, y);
            EXPECT_TRUE(sameRgb(c, ofColor::black) || sameRgb(c, ofColor::white)) << x << "," << y;
        }
    }
    // Points just left of, right of, above and below the box must still be background.
    EXPECT_TRUE(sameRgb(p.at(15, 40), kClear));
    EXPECT_TRUE(sameRgb(p.at(right + 4, 40), kClear));
    EXPECT_TRUE(sameRgb(p.at(60, 26), kClear));
    EXPECT_TRUE(sameRgb(p.at(60, 47), kClear));
    EXPECT_EQ(after.color, ofColor(10, 20, 30));
    EXPECT_EQ(after.fill, OF_OUTLINE);
    EXPECT_EQ(after.rectMode, OF_RECTMODE_CENTER);
}

TEST(BitmapText, LinesBreakThirteenPixelsDownThroughTheCurrentMatrix) {
    const std::string text = "Ag 59\nyB{}";
    const Pixels p = drawOnce([&] {
        ofSetColor(255, 0, 0);
        ofPushMatrix();
        ofTranslate(100, 0);
        // Drawn at (10, 80) under a 100-pixel shift, so the glyphs are expected from x = 110.
        ofDrawBitmapString(text, 10, 80);
        ofPopMatrix();
    });
    expectGlyphs(p, text, 110, 80, ofColor(255, 0, 0), kClear);
}

TEST(BitmapText, CharactersOutsideAsciiShowAsQuestionMarks) {
    const Pixels p = drawOnce([] {
        ofSetColor(255);
        ofDrawBitmapString("\xc3\xa9\x01", 10, 30);  // 'é' in UTF-8, then a control character
    });
    expectGlyphs(p, "??", 10, 30, ofColor(255), kClear);
}

TEST(BitmapText, LeavesPixelUnpackingAsFound) {
    // The first text in a new window builds the glyph texture; later uploads must still see GL's default.
    GLint alignment = 0;
    drawOnce([&] {
        ofDrawBitmapString("A", 10, 30);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    });
    EXPECT_EQ(alignment, 4);
}

TEST(Stacks, PopStyleRestoresWhatPushStyleSaved) {
    ofStyle inner, outer;
    // Both start opposite to their expected values, so a callback that never ran cannot pass.
    GLboolean blendInside = GL_FALSE, blendAfter = GL_TRUE;
    float widthAfter = 0;
    const Pixels p = drawOnce([&] {
        ofSetColor(0, 255, 0);
        ofFill();
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofDisableAlphaBlending();
        ofSetLineWidth(1);
        // Taken before any push, as the state the final pop must bring back.
        outer = ofGetStyle();
        ofPushStyle();
        ofSetColor(255, 0, 0, 128);
        ofNoFill();
        ofSetRectMode(OF_RECTMODE_CENTER);
        ofEnableAlphaBlending();
        ofSetLineWidth(4);
        inner = ofGetStyle();
        // A second, nested push changes only the colour, so the check after its pop shows just one
        // level was undone.
        ofPushStyle();
        ofSetColor(1, 2, 3);
        // Read inside the nested push: blending enabled by the outer level still holds there.
        blendInside = glIsEnabled(GL_BLEND);
        ofPopStyle();
        EXPECT_EQ(ofGetStyle().color, inner.color);
        ofPopStyle();
        // The GL state itself is checked here, not only the recorded style.
        blendAfter = glIsEnabled(GL_BLEND);
        glGetFloatv(GL_LINE_WIDTH, &widthAfter);
        ofRect(10, 10, 20, 20);  // drawn with the restored style: filled, corner, green
    });
    // Read after the frame: the restored style persists beyond the drawing callback.
    const ofStyle now = ofGetStyle();
    EXPECT_EQ(now.color, outer.color);
    EXPECT_EQ(now.fill, OF_FILLED);
    EXPECT_EQ(now.rectMode, OF_RECTMODE_CORNER);
    EXPECT_EQ(now.blendingMode, OF_BLENDMODE_DISABLED);
    EXPECT_EQ(now.lineWidth, 1);
    EXPECT_EQ(blendInside, GL_TRUE);
    EXPECT_EQ(blendAfter, GL_FALSE);
    EXPECT_EQ(widthAfter, 1.0f);
    EXPECT_TRUE(sameRgb(p.at(20, 20), ofColor(0, 255, 0)));
    EXPECT_TRUE(sameRgb(p.at(5, 5), kClear));

    // An unbalanced pop must only warn, in exactly this text, and must leave the style as it was.
    LogCapture cap;
    ofPopStyle();
    EXPECT_EQ(cap.stdoutText(), "[warning] ofGraphics: ofPopStyle(): no style was pushed\n");
    EXPECT_EQ(ofGetStyle().color, outer.color);
    // Resets to a default style so later tests do not inherit this one.
    ofSetStyle(ofStyle());
}

TEST(Stacks, PopMatrixRestoresTheModelViewMatrix) {
    float before[16], inside[16], after[16];
    std::string warning;
    const Pixels p = drawOnce([&] {
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        ofPushMatrix();
        ofTranslate(50, 60);
        // Scaling by (2, 3) after the translate maps the 10 x 10 square onto 20 x 30 pixels at
        // (50, 60).
        ofScale(2, 3);
        glGetFloatv(GL_MODELVIEW_MATRIX, inside);
        ofSetColor(255, 0, 0);
        ofRect(0, 0, 10, 10);  // lands on 50..70 x 60..90
        ofPopMatrix();
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        ofSetColor(0, 0, 255);
        ofRect(0, 0, 10, 10);
        LogCapture cap;
        ofPopMatrix();  // nothing pushed: ignored
        warning = cap.stdoutText();
        float stillAfter[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, stillAfter);
        // The ignored pop must leave every element of the matrix unchanged.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(stillAfter[i], after[i]);
    });
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
    // Element 12 is the x translation in GL's column-major 4 x 4 matrix.
    EXPECT_NE(inside[12], before[12]);
    // Checks the first and last pixels inside the scaled square and the first one past it.
    EXPECT_TRUE(sameRgb(p.at(51, 61), ofColor(255, 0, 0)));
    EXPECT_TRUE(sameRgb(p.at(69, 89), ofColor(255, 0, 0)));
    EXPECT_TRUE(sameRgb(p.at(70, 90), kClear));
    // Drawn after the pop, the blue square lands at the untransformed origin.
    EXPECT_TRUE(sameRgb(p.at(5, 5), ofColor(0, 0, 255)));
    EXPECT_EQ(warning, "[warning] ofGraphics: ofPopMatrix(): no matrix was pushed\n");
}

TEST(Viewport, ReportedInWindowPixelsFromTheTop) {
    ofRectangle full, part;
    drawOnce([&] {
        full = ofGetCurrentViewport();
        glViewport(10, 20, 100, 50);  // GL counts from the bottom
        part = ofGetCurrentViewport();
    });
    EXPECT_EQ(full, ofRectangle(0, 0, 320, 240));
    // GL's y = 20 with height 50 puts the top edge 70 pixels above the bottom, so 240 - 70 = 170
    // from the top.
    EXPECT_EQ(part, ofRectangle(10, 240 - 70, 100, 50));
}
