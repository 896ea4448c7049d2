// BandAnalyzer's plots and text, drawn into a real window and read back pixel by pixel.
// The analyser is never set up here (no sound input): its state comes from computeBands on made-up spectra.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "BandAnalyzer.h"
#include "scripted_window.h"
#include "log_capture.h"
#include "overlay_pixels.h"
#include "ofBitmapFont.h"
#include "ofGraphics.h"
#include "ofToString.h"

namespace {

using overlay_pixels::describe;
using overlay_pixels::fillBackground;
using overlay_pixels::kBackground;
using overlay_pixels::near;
using overlay_pixels::over;

constexpr int kSpectrumBins = 8193;

// Finds a pixel of `colour` within `radius` rows of (x, y).
bool colourInColumn(const Pixels& p, int x, int y, int radius, const ofColor& colour) {
    for (int dy = -radius; dy <= radius; ++dy) {
        if (p.inside(x, y + dy) && near(p.at(x, y + dy), colour)) return true;
    }
    return false;
}

bool colourInRow(const Pixels& p, int x, int y, int radius, const ofColor& colour) {
    for (int dx = -radius; dx <= radius; ++dx) {
        if (p.inside(x + dx, y) && near(p.at(x + dx, y), colour)) return true;
    }
    return false;
}

// The settings that set-up gives, without opening the sound input.
void setUpSettings(BandAnalyzer& analyzer) {
    analyzer.setExponentCurve(1.0f);
    analyzer.setMaxVolume(400);
    analyzer.setHistoryLength(200);
}

// A spectrum of constant amplitude, optionally with a raised stretch of bins.
std::vector<float> spectrum(float level, int raisedFrom = 0, int raisedTo = 0, float raisedLevel = 0) {
    std::vector<float> bins(kSpectrumBins, level);
    for (int j = raisedFrom; j < raisedTo; ++j) bins[static_cast<std::size_t>(j)] = raisedLevel;
    return bins;
}

// Checks one graph column: area colour from `top` down to the frame's bottom edge, background above it.
// Rows next to the average line are skipped.
void expectColumn(const Pixels& p, int frameX, int frameY, int column, double top, double lineY, const ofColor& area) {
    SCOPED_TRACE("column " + std::to_string(column) + ", top at " + std::to_string(top));
    const int x = frameX + column;
    const auto awayFromLine = [&](int row) { return std::fabs(row + 0.5 - lineY) > 2.5; };
    for (const int row : {static_cast<int>(std::ceil(top)) + 4, static_cast<int>((top + 200) / 2), 197}) {
        if (row > top + 3 && row <= 197 && awayFromLine(row)) {
            EXPECT_TRUE(near(p.at(x, frameY + row), area)) << "inside the area at row " << row << ": " << describe(p.at(x, frameY + row));
        }
    }
    const int above = static_cast<int>(std::floor(top)) - 4;
    if (above >= 0 && awayFromLine(above)) {
        EXPECT_TRUE(near(p.at(x, frameY + above), kBackground)) << "above the area at row " << above << ": " << describe(p.at(x, frameY + above));
    }
}

void expectWhiteLine(const Pixels& p, int frameX, int frameY, double lineY, std::initializer_list<int> columns) {
    for (const int column : columns) {
        EXPECT_TRUE(colourInColumn(p, frameX + column, frameY + static_cast<int>(std::lround(lineY)), 1, ofColor(255, 255, 255, 255)))
            << "average line at column " << column << ", y " << lineY;
    }
}

}  // namespace

// Area graph of a history: sampling, scaling to the full scale, clamping, and the average line.
TEST(BandPlots, HistoryGraphAreaAndAverageLine) {
    BandAnalyzer analyzer;
    analyzer.setMaxVolume(400);

    // 200 values: point i shows value i (2i on a scale of 400 reaches y = 200 - i).
    std::vector<float> ramp(200);
    for (int i = 0; i < 200; ++i) ramp[static_cast<std::size_t>(i)] = 2.0f * static_cast<float>(i);
    // 601 values: point i shows value trunc(i * 601 / 200); the line is their sum over 601.
    std::vector<float> longRamp(601);
    for (int k = 0; k < 601; ++k) longRamp[static_cast<std::size_t>(k)] = 0.5f * static_cast<float>(k);
    const std::vector<float> loud(200, 1000.0f);  // above full scale: held on the top edge
    const std::vector<float> silent(200, 0.0f);   // on the bottom edge: no area at all

    const ofColor colour(0, 100, 255, 200);
    ofStyle after;
    const Pixels p = drawOnce(
        [&] {
            fillBackground();
            ofNoFill();
            ofSetColor(10, 20, 30);
            analyzer.drawHistoryGraph(ofVec3f(20, 20, 0), ramp, colour);
            analyzer.drawHistoryGraph(ofVec3f(260, 20, 5), longRamp, colour);  // z plays no part
            analyzer.drawHistoryGraph(ofVec3f(20, 260, 0), loud, colour);
            analyzer.drawHistoryGraph(ofVec3f(260, 260, 0), silent, colour);
            after = ofGetStyle();
        },
        500, 500);
    // What the overlay's labels rely on: opaque white, filled shapes, blending off.
    EXPECT_EQ(after.color, ofColor(255, 255, 255, 255));
    EXPECT_EQ(after.fill, OF_FILLED);
    EXPECT_EQ(after.blendingMode, OF_BLENDMODE_DISABLED);
    const ofColor area = over(colour);

    {
        SCOPED_TRACE("200 values");
        const double lineY = 200 - 199.0 / 400 * 200;  // mean 199
        for (const int i : {0, 10, 60, 120, 150, 198}) expectColumn(p, 20, 20, i, 200.0 - i, lineY, area);
        expectWhiteLine(p, 20, 20, lineY, {5, 150, 199});
        EXPECT_TRUE(near(p.at(20 + 200, 20 + 150), kBackground)) << "the area ends at x 199";
    }
    {
        SCOPED_TRACE("601 values");
        double sum = 0;
        for (int i = 0; i < 200; ++i) sum += 0.5 * static_cast<int>(i * 601.0 / 200);
        const double lineY = 200 - (sum / 601) / 400 * 200;
        for (const int i : {10, 100, 198}) {
            const double value = 0.5 * static_cast<int>(i * 601.0 / 200);
            expectColumn(p, 260, 20, i, 200 - value / 400 * 200, lineY, area);
        }
        expectWhiteLine(p, 260, 20, lineY, {5, 100});
    }
    {
        SCOPED_TRACE("above full scale");
        for (const int i : {0, 100, 198}) {
            EXPECT_TRUE(near(p.at(20 + i, 260 + 100), area));
            EXPECT_TRUE(near(p.at(20 + i, 260 - 3), kBackground));
        }
        expectWhiteLine(p, 20, 260, 0, {50, 199});
    }
    {
        SCOPED_TRACE("silence");
        for (const int i : {0, 100, 198}) {
            EXPECT_TRUE(near(p.at(260 + i, 260 + 100), kBackground));
            EXPECT_FALSE(colourInColumn(p, 260 + i, 260 + 190, 7, area));
        }
        expectWhiteLine(p, 260, 260, 200, {50, 199});
    }
}

// Normalising scales the band-history graphs to 1.0; the largest-level graph keeps "Max Volume".
TEST(BandPlots, NormalisedGraphsScaleToOneExceptTheMaxGraph) {
    BandAnalyzer analyzer;
    analyzer.setMaxVolume(400);
    analyzer.setNormalize(true);
    const std::vector<float> quarter(200, 0.25f);
    const std::vector<float> half(200, 200.0f);
    const ofColor colour(255, 0, 100, 200);
    const Pixels p = drawOnce(
        [&] {
            fillBackground();
            analyzer.drawHistoryGraph(ofVec3f(20, 20, 0), quarter, colour);
            analyzer.drawMaxHistoryGraph(ofVec3f(260, 20, 0), half, colour);
        },
        500, 260);
    for (const int i : {20, 120}) {
        expectColumn(p, 20, 20, i, 150, 150, over(colour));
        expectColumn(p, 260, 20, i, 100, 100, over(colour));
    }
}

// An empty history (an analyser that was never set up) draws nothing and divides by nothing.
TEST(BandPlots, EmptyHistoryDrawsNothing) {
    BandAnalyzer analyzer;  // never set up: every history empty, full scale 0
    LogCapture log;
    const Pixels p = drawOnce(
        [&] {
            fillBackground();
            analyzer.drawHistory(ofVec3f(20, 20, 0), HISTORY_LOW);
            analyzer.drawHistory(ofVec3f(20, 20, 0), HISTORY_MAX_VOLUME);
        },
        240, 240);
    for (int y = 10; y < 230; y += 7) {
        for (int x = 10; x < 230; x += 7) ASSERT_TRUE(near(p.at(x, y), kBackground, 0)) << x << ", " << y;
    }
    EXPECT_EQ(log.all().find("ofMap"), std::string::npos) << log.all();
}

// A full scale of 0 (a hand-edited settings file) draws every level on the bottom edge, as the kit's
// guard against an empty range would, without a warning for every point of every frame.
TEST(BandPlots, ZeroFullScaleDrawsFlatAndQuietly) {
    BandAnalyzer analyzer;
    setUpSettings(analyzer);
    std::vector<float> bins = spectrum(0.0001f);
    analyzer.computeBands(bins, 0.14f, 32);
    analyzer.setMaxVolume(0);
    const std::vector<float> levels(200, 50.0f);
    const ofColor colour(0, 255, 100, 200);
    LogCapture log;
    const Pixels p = drawOnce(
        [&] {
            fillBackground();
            analyzer.drawHistoryGraph(ofVec3f(20, 20, 0), levels, colour);
            analyzer.drawMaxHistoryGraph(ofVec3f(240, 20, 0), levels, colour);
            analyzer.drawBars();
        },
        640, 400);
    for (const int x : {20, 240}) {
        for (const int column : {10, 100, 190}) {
            EXPECT_FALSE(colourInColumn(p, x + column, 20 + 100, 95, over(colour))) << x << " " << column;
        }
    }
    // The bars are flat: their outlines stay on the row 20 px above the bottom.
    EXPECT_TRUE(colourInColumn(p, 20 * 3 + 10, 400 - 20, 2, ofColor(100, 100, 200, 255)));
    EXPECT_FALSE(colourInColumn(p, 20 * 3 + 10, 400 - 40, 15, ofColor(100, 100, 200, 255)));
    EXPECT_EQ(log.all().find("ofMap"), std::string::npos) << log.all();
}

// Each history type draws its own history in its own colour; unknown types draw the largest-level history.
// Every call switches history recording on.
TEST(BandPlots, DrawHistoryPicksHistoryAndColourAndStartsRecording) {
    BandAnalyzer analyzer;
    setUpSettings(analyzer);
    analyzer.startRecordingHistories();
    // Louder in bands 1 to 10 (low group) and 22 to 31 (high group): five distinct values.
    std::vector<float> bins = spectrum(0.0001f, 36, 390, 0.0004f);
    for (int j = 400; j < 750; ++j) bins[static_cast<std::size_t>(j)] = 0.0002f;
    for (int j = 800; j < kSpectrumBins; ++j) bins[static_cast<std::size_t>(j)] = 0.0007f;
    analyzer.computeBands(bins, 0.14f, 32);  // one value in each history
    const int maxVolume = static_cast<int>(analyzer.getMaxBandValue() * 1.25f) + 1;
    analyzer.setMaxVolume(maxVolume);

    struct Case {
        int type;
        float value;
        ofColor colour;
    };
    const Case cases[] = {
        {HISTORY_SUPER_LOW, analyzer.getSuperLow(), ofColor(0, 100, 255, 200)},
        {HISTORY_LOW, analyzer.getLowAverage(), ofColor(0, 100, 255, 200)},
        {HISTORY_MID, analyzer.getMidAverage(), ofColor(0, 255, 100, 200)},
        {HISTORY_HIGH, analyzer.getHighAverage(), ofColor(255, 0, 100, 200)},
        {HISTORY_MAX_VOLUME, analyzer.getMaxBandValue(), ofColor(255, 100, 255, 200)},
        {5, analyzer.getMaxBandValue(), ofColor(255, 100, 255, 200)},
        {-1, analyzer.getMaxBandValue(), ofColor(255, 100, 255, 200)},
    };
    // The values must tell the histories apart on the screen.
    for (std::size_t a = 0; a < 5; ++a) {
        for (std::size_t b = a + 1; b < 5; ++b) {
            ASSERT_GT(std::fabs(cases[a].value - cases[b].value), 0.04f * static_cast<float>(maxVolume)) << a << " " << b;
        }
    }

    bool recordingAfterEachCall = true;
    const Pixels p = drawOnce(
        [&] {
            fillBackground();
            for (std::size_t j = 0; j < std::size(cases); ++j) {
                BandAnalyzer fresh;  // recording off until its first graph
                recordingAfterEachCall = recordingAfterEachCall && !fresh.isRecordingHistories();
                fresh.drawHistory(ofVec3f(0, 0, 0), static_cast<HistoryType>(cases[j].type));
                recordingAfterEachCall = recordingAfterEachCall && fresh.isRecordingHistories();
            }
            fillBackground();
            for (std::size_t j = 0; j < std::size(cases); ++j) {
                const float x = 10 + 210 * static_cast<float>(j % 4), y = 10 + 210 * static_cast<float>(j / 4);
                analyzer.drawHistory(ofVec3f(x, y, 0), static_cast<HistoryType>(cases[j].type));
            }
        },
        850, 430);
    EXPECT_TRUE(recordingAfterEachCall);
    EXPECT_TRUE(analyzer.isRecordingHistories());

    for (std::size_t j = 0; j < std::size(cases); ++j) {
        SCOPED_TRACE("type " + std::to_string(cases[j].type));
        const int x = 10 + 210 * static_cast<int>(j % 4), y = 10 + 210 * static_cast<int>(j / 4);
        const double top = 200 - cases[j].value / maxVolume * 200;
        // One value: the area is a block. The line is at the 200 shown values summed over the history's
        // one value, far above full scale: on the top edge.
        for (const int column : {30, 170}) expectColumn(p, x, y, column, top, 0, over(cases[j].colour));
        expectWhiteLine(p, x, y, 0, {30, 170});
    }
}

// Bars: outlined, spaced by the band count, rising from 20 px above the bottom by level / full scale of
// (height - 50); the loudest band's bar red; the style left as it was.
TEST(BandPlots, BarsHeightsColoursAndStyle) {
    constexpr int W = 640, H = 400;
    // Band 5 reads bins 179 to 215 of the default layout: raise some of them to make it the loudest.
    std::vector<float> bins = spectrum(0.0001f, 190, 200, 0.0006f);

    struct Case {
        const char* name;
        bool normalize;
        int maxVolume;
        int barCount;  // band count the bars are spaced by (set after the computation)
    };
    const Case cases[] = {
        {"full scale Max Volume", false, 4, 32},
        {"normalised: full scale 1", true, 400, 32},
        {"band count lowered after the update", false, 4, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BandAnalyzer analyzer;
        setUpSettings(analyzer);
        analyzer.setMaxVolume(c.maxVolume);
        analyzer.setNormalize(c.normalize);
        analyzer.computeBands(bins, 0.14f, 32);
        analyzer.setNumBands(c.barCount);
        ASSERT_EQ(analyzer.getLoudestBand(), 5.0f);
        const std::vector<float> levels = analyzer.getBands();

        ofStyle before, after;
        const Pixels p = drawOnce(
            [&] {
                fillBackground();
                ofSetColor(10, 20, 30, 40);
                ofFill();
                ofSetRectMode(OF_RECTMODE_CENTER);
                ofSetLineWidth(5);
                before = ofGetStyle();
                analyzer.drawBars();
                after = ofGetStyle();
            },
            W, H);
        EXPECT_EQ(after.color, before.color);
        EXPECT_EQ(after.fill, before.fill);
        EXPECT_EQ(after.rectMode, before.rectMode);
        EXPECT_EQ(after.lineWidth, before.lineWidth);

        const float top = c.normalize ? 1.0f : static_cast<float>(c.maxVolume);
        const int barWidth = W / c.barCount;
        for (const int i : {1, 3, 5, 9, 14}) {
            SCOPED_TRACE("bar " + std::to_string(i));
            const ofColor colour = i == 5 ? ofColor(255, 0, 0, 255) : ofColor(100, 100, 200, 255);
            const double height = levels[static_cast<std::size_t>(i)] / top * (H - 50);
            ASSERT_GT(height, 40);
            ASSERT_LE(height, H - 50);
            const int left = static_cast<int>(std::lround(static_cast<double>(i) / c.barCount * W));
            const int middleY = static_cast<int>(std::lround(H - 20 - height / 2));
            const int topY = static_cast<int>(std::lround(H - 20 - height));
            EXPECT_TRUE(colourInRow(p, left, middleY, 2, colour)) << "left edge";
            EXPECT_TRUE(colourInRow(p, left + barWidth, middleY, 2, colour)) << "right edge";
            EXPECT_TRUE(colourInColumn(p, left + barWidth / 2, topY, 2, colour)) << "top edge";
            EXPECT_TRUE(colourInColumn(p, left + barWidth / 2, H - 20, 2, colour)) << "bottom edge";
            EXPECT_TRUE(near(p.at(left + barWidth / 2, middleY), kBackground)) << "outlined, not filled";
            EXPECT_TRUE(near(p.at(left + barWidth / 2, topY - 5), kBackground)) << "nothing above the bar";
        }
    }
}

// Levels above full scale are not clamped: the bar rises above y = 30, out of the window if need be.
// A band count of 0 (a hand-edited settings file) draws no bars and does not divide by it.
TEST(BandPlots, BarsUnclampedAndZeroBandCount) {
    std::vector<float> bins = spectrum(0.0001f);
    BandAnalyzer tall;
    setUpSettings(tall);
    tall.setMaxVolume(1);  // every level is about 1 to 2
    tall.computeBands(bins, 0.14f, 32);
    BandAnalyzer none;
    setUpSettings(none);
    none.setMaxVolume(4);
    none.computeBands(bins, 0.14f, 32);
    none.setNumBands(0);

    const Pixels p = drawOnce(
        [&] {
            fillBackground();
            tall.drawBars();
        },
        640, 400);
    EXPECT_TRUE(colourInRow(p, 20 * 31, 5, 2, ofColor(255, 0, 0, 255))) << "the loudest bar leaves the window";
    EXPECT_TRUE(colourInRow(p, 20 * 16, 10, 2, ofColor(100, 100, 200, 255)));

    const Pixels q = drawOnce(
        [&] {
            fillBackground();
            none.drawBars();
        },
        640, 400);
    for (int y = 0; y < 400; y += 5) {
        for (int x = 0; x < 640; x += 5) ASSERT_TRUE(near(q.at(x, y), kBackground, 0)) << x << ", " << y;
    }
}

// The text block: fifteen highlighted lines at their positions with the analysis values, compared with
// the same lines drawn one by one, and checked for white text on black boxes where each line belongs.
TEST(BandPlots, InfoBlockLinesAndValues) {
    // Band 3 (bins 107 to 143) loudest; the second computation's largest level is `loudness` times the first.
    struct Case {
        float loudness;
        const char* shiftDetected;
    };
    for (const Case c : {Case{2.0f, "1"}, Case{1.0f, "0"}}) {
        SCOPED_TRACE(std::string("delta shift ") + c.shiftDetected);
        BandAnalyzer analyzer;
        setUpSettings(analyzer);
        std::vector<float> first = spectrum(0.0001f, 110, 140, 0.0005f);
        std::vector<float> second = spectrum(0.0001f * c.loudness, 110, 140, 0.0005f * c.loudness);
        analyzer.computeBands(first, 0.14f, 32);
        const float firstMax = analyzer.getMaxBandValue();
        analyzer.computeBands(second, 0.14f, 32);
        ASSERT_EQ(analyzer.getLoudestBand(), 3.0f);
        const float average = (firstMax + analyzer.getMaxBandValue()) / 2;
        const float delta = average - firstMax;

        struct Line {
            std::string text;
            int x, y;
        };
        const std::vector<Line> lines = {
            {"Loudest Band: 3", 250, 20},
            {"Curr. Max Sound Val: " + ofToString(analyzer.getMaxBandValue()), 250, 40},
            {"Super Low Avg: " + ofToString(analyzer.getSuperLow()), 250, 60},
            {"Low Avg: " + ofToString(analyzer.getLowAverage()), 250, 80},
            {"Mid Avg: " + ofToString(analyzer.getMidAverage()), 250, 100},
            {"High Avg: " + ofToString(analyzer.getHighAverage()), 250, 120},
            {"Noisiness: 0", 250, 140},
            {"SpectralCentroid: 0", 250, 160},
            {"Avg Max Sound: " + ofToString(average), 250, 180},
            {"Delta: " + ofToString(delta), 250, 200},
            {std::string("Delta Shift Detected: ") + c.shiftDetected, 250, 220},
            {"Freq Range up to: 3043.48hz", 450, 60},
            {"Freq range per bin: 95.1087hz", 450, 80},
            {"Approx Number of octaves from C0: 4.86957", 450, 100},
            {"Approx Freq of Loudest Band: 285.326hz", 450, 120},
        };

        const Pixels drawn = drawOnce(
            [&] {
                fillBackground();
                analyzer.drawInfo();
            },
            800, 240);
        const Pixels expected = drawOnce(
            [&] {
                fillBackground();
                for (const Line& line : lines) ofDrawBitmapStringHighlight(line.text, line.x, line.y, ofColor::black, ofColor::white);
            },
            800, 240);
        EXPECT_EQ(analyzer.getDelta(), delta);

        ASSERT_EQ(drawn.rgba.size(), expected.rgba.size());
        int differing = 0;
        for (std::size_t i = 0; i < drawn.rgba.size(); ++i) differing += drawn.rgba[i] != expected.rgba[i];
        EXPECT_EQ(differing, 0) << "the text block differs from the expected lines";

        for (const Line& line : lines) {
            SCOPED_TRACE(line.text);
            int black = 0, white = 0;
            const int right = line.x + 8 * static_cast<int>(line.text.size());
            for (int y = line.y - 9; y <= line.y + 1; ++y) {
                for (int x = line.x; x < right; ++x) {
                    black += near(drawn.at(x, y), ofColor(0, 0, 0, 255), 0);
                    white += near(drawn.at(x, y), ofColor(255, 255, 255, 255), 0);
                }
            }
            EXPECT_GT(black, white) << "a black box";
            EXPECT_GT(white, 4 * static_cast<int>(line.text.size())) << "white letters";
            EXPECT_TRUE(near(drawn.at(right + 12, line.y - 4), kBackground, 0)) << "nothing after the line";
        }
    }
}
