// BandAnalyzer's plots and text: band bars, history area graphs and the block of analysis values.
// Immediate drawing through the kit; runs in the draw phase on the main thread.

#include <cmath>
#include <string>

#include "BandAnalyzer.h"
#include "ofBitmapFont.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofToString.h"

namespace {

constexpr float kGraphSize = 200;  // frame width and height in px, and the number of sampled points
constexpr int kGraphPoints = 200;

// The level scale of the graphs and bars. ofMap over an empty input range logs a warning and gives the
// output minimum; a full scale of 0 (only a hand-edited settings file gives it) would log once per point
// per frame, so it is answered here with that same output minimum, silently.
float mapLevel(float level, float top, float outputMin, float outputMax, bool clamp) {
    if (top == 0) return outputMin;
    return ofMap(level, 0, top, outputMin, outputMax, clamp);
}

// A filled area of the history sampled at 200 points across the frame, closed along the bottom edge,
// and an opaque white line at the sum of the shown values divided by the history's length. Leaves the
// colour white, fill on and alpha blending off.
void drawAreaGraph(const ofVec3f& position, const std::vector<float>& history, const ofColor& color, float top) {
    ofEnableAlphaBlending();
    ofPushMatrix();
    ofFill();
    ofSetColor(color);
    ofTranslate(position.x, position.y, 0);

    const std::size_t count = history.size();
    // An empty history (an analyser that was never set up) has nothing to show: no area, no line.
    const int points = count > 0 ? kGraphPoints : 0;
    float sum = 0;
    ofBeginShape();
    for (int i = 0; i < points; ++i) {
        if (i == 0) ofVertex(0, kGraphSize);
        // Point i shows value i / 200 of the way along the history: longer histories are sampled.
        std::size_t k = static_cast<std::size_t>(ofMap(static_cast<float>(i), 0, kGraphSize, 0, static_cast<float>(count)));
        if (k >= count) k = count - 1;
        ofVertex(static_cast<float>(i), mapLevel(history[k], top, kGraphSize, 0, true));
        sum += history[k];
        if (i == kGraphPoints - 1) ofVertex(static_cast<float>(i), kGraphSize);
    }
    ofEndShape(false);

    ofSetColor(255);
    if (count > 0) {
        const float average = sum / static_cast<float>(count);
        const float y = mapLevel(average, top, kGraphSize, 0, true);
        ofLine(0, y, kGraphSize, y);
    }
    ofPopMatrix();
    ofDisableAlphaBlending();
}

}  // namespace

void BandAnalyzer::drawHistory(ofVec3f position, HistoryType type) {
    recordHistories = true;
    switch (type) {
        case HISTORY_SUPER_LOW:
            drawHistoryGraph(position, superLowHistory, ofColor(0, 100, 255, 200));
            break;
        case HISTORY_LOW:
            drawHistoryGraph(position, lowHistory, ofColor(0, 100, 255, 200));
            break;
        case HISTORY_MID:
            drawHistoryGraph(position, midHistory, ofColor(0, 255, 100, 200));
            break;
        case HISTORY_HIGH:
            drawHistoryGraph(position, highHistory, ofColor(255, 0, 100, 200));
            break;
        case HISTORY_MAX_VOLUME:
        default:
            drawMaxHistoryGraph(position, maxHistory, ofColor(255, 100, 255, 200));
            break;
    }
}

void BandAnalyzer::drawHistoryGraph(ofVec3f position, std::vector<float> history, ofColor color) {
    const float top = normalizeOverHistory ? 1.0f : static_cast<float>(maxVolume);
    drawAreaGraph(position, history, color, top);
}

void BandAnalyzer::drawMaxHistoryGraph(ofVec3f position, std::vector<float> history, ofColor color) {
    drawAreaGraph(position, history, color, static_cast<float>(maxVolume));
}

void BandAnalyzer::drawBars() {
    // The bars are spaced by the band count; without a positive count (only a hand-edited settings file
    // gives one, for a single frame) there is no spacing to draw them with.
    if (numBands <= 0) return;

    const int width = ofGetWidth();
    const int height = ofGetHeight();
    const float top = normalizeOverHistory ? 1.0f : static_cast<float>(maxVolume);
    const float barWidth = static_cast<float>(width / numBands);

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetLineWidth(2);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (static_cast<int>(i) == loudestBand) {
            ofSetColor(255, 0, 0, 255);
        } else {
            ofSetColor(100, 100, 200, 255);
        }
        ofNoFill();
        // Not clamped: a level above full scale rises past the top of the bar area.
        const float barHeight = mapLevel(bands[i], top, 0, static_cast<float>(height - 50), false);
        const float x = static_cast<float>(i) / static_cast<float>(numBands) * static_cast<float>(width);
        ofRect(x, static_cast<float>(height - 20), barWidth, -barHeight);
    }
    ofPopStyle();
}

void BandAnalyzer::drawInfo() {
    const auto line = [](const std::string& text, int x, int y) {
        ofDrawBitmapStringHighlight(text, static_cast<float>(x), static_cast<float>(y), ofColor(0, 0, 0, 255),
                                    ofColor(255, 255, 255, 255));
    };

    ofPushMatrix();
    line("Loudest Band: " + ofToString(loudestBand), 250, 20);
    line("Curr. Max Sound Val: " + ofToString(maxBandValue), 250, 40);
    line("Super Low Avg: " + ofToString(superLow), 250, 60);
    line("Low Avg: " + ofToString(lowAverage), 250, 80);
    line("Mid Avg: " + ofToString(midAverage), 250, 100);
    line("High Avg: " + ofToString(highAverage), 250, 120);
    line("Noisiness: " + ofToString(noisiness), 250, 140);
    line("SpectralCentroid: " + ofToString(spectralCentroid), 250, 160);
    line("Avg Max Sound: " + ofToString(averageMax), 250, 180);
    line("Delta: " + ofToString(computeDelta()), 250, 200);
    const bool shiftDetected = std::fabs(computeDelta()) > 0.2f * averageMax;
    line("Delta Shift Detected: " + ofToString(shiftDetected), 250, 220);

    // Rough frequency figures: the fraction 0.23 of the spectrum is taken as 5000 Hz, 5000 Hz as 8 octaves.
    const float range = ofMap(fftPercentage, 0, 0.23f, 0, 5000);
    const float perBand = range / static_cast<float>(numBands);
    line("Freq Range up to: " + ofToString(range) + "hz", 450, 60);
    line("Freq range per bin: " + ofToString(perBand) + "hz", 450, 80);
    line("Approx Number of octaves from C0: " + ofToString(ofMap(range, 0, 5000, 0, 8)), 450, 100);
    line("Approx Freq of Loudest Band: " + ofToString(static_cast<float>(loudestBand) * perBand) + "hz", 450, 120);
    ofPopMatrix();
}
