#pragma once
// SoundMesh: grows a coloured 3-D mesh from the live sound, one time slice per sampled frame.
//
// It owns the band analysis of the audio input, the mesh, the orbit camera that shows it and the
// parameters of the panel. Every frame update() checks the shape and band count, runs the analysis,
// hands the panel's sound settings on and grows at most one slice with the builder of the selected shape.
// The parameters are public: the application hands `parameters` to the panel and reads the switches its
// keys flip. The camera, the analysis, the mesh and the growth state are the class's own.
//
// One class, defined in two libraries. vellomar_growth: set-up and parameters (SoundMeshParameters.cpp),
// the growth step (SoundMeshGrowth.cpp), the shape builders (SoundMeshShapes.cpp) and the vertex colour
// they ask for (SoundMeshVertexColor.cpp). vellomar_program: draw() and drawDebug() (SoundMeshDraw.cpp),
// which need the analysis plots, and saveMesh() (SoundMeshSave.cpp), which needs the song-name dialog.
// What links only vellomar_growth (the growth tests and benchmarks) grows and reads meshes and never
// calls those three.

#include <string>
#include <vector>

#include "BandAnalyzer.h"
#include "SliceTriangles.h"
#include "ShapeType.h"
#include "ofColor.h"
#include "ofEasyCam.h"
#include "ofMesh.h"
#include "ofParameter.h"
#include "ofVec3f.h"

class SoundMesh {
public:
    SoundMesh() = default;
    SoundMesh(const SoundMesh&) = delete;
    SoundMesh& operator=(const SoundMesh&) = delete;

    // Starts the analysis (and the audio input), then gives every parameter its label, default and range.
    void setup();

    void setShowDebug(bool value);
    void setPauseMesh(bool value);
    // Sets "Peak Color", "Quiet Color" and "Loud Color" to preset `scheme` (0..5); other numbers change nothing.
    void setColorScheme(int scheme);

    // One frame of growth (SoundMeshGrowth.cpp), and emptying the mesh to start again.
    void update();
    void reset();

    // Drawing (SoundMeshDraw.cpp, in vellomar_program): the mesh through `cam`, then the debug overlay
    // while "Show Debug" is on.
    void draw();

    // Asks for the song's name and writes the mesh as a PLY file in the data folder (SoundMeshSave.cpp, in
    // vellomar_program).
    void saveMesh();

    // Members in this order: constructed in it. The growth state among them is private.
private:
    ofEasyCam cam;
    BandAnalyzer bandAnalyzer;
    ofMesh mesh;

public:
    ofParameterGroup parameters;  // the top group, never named: the panel's content
    ofParameterGroup soundParams;
    ofParameterGroup colorControls;
    ofParameterGroup shapeControls;
    ofParameterGroup selectShape;
    ofParameterGroup camPositionControls;

    ofParameter<int> numFftBins;  // the number of bands, whatever its label says
    ofParameter<int> maxVolume;

private:
    int lastBandCount = 0;

public:
    ofParameter<float> fftPercentage;
    ofParameter<float> exponentCurve;  // "Exponent Curve": shown, saved and loaded, never applied
    ofParameter<float> scaleMesh;
    ofParameter<float> spinSpeed;
    ofParameter<float> spinRadius;
    ofParameter<float> spikeScaleFactor;
    ofParameter<float> radToSpike;
    ofParameter<int> meshSpacingWidth;
    ofParameter<int> timePointSpacing;
    ofParameter<int> maxMeshLength;
    ofParameter<int> thickness;
    ofParameter<int> maxSpikeSize;
    ofParameter<int> normVolHistoryLength;
    ofParameter<int> sampleFrameSkip;
    ofParameter<int> meshX;
    ofParameter<int> meshY;
    ofParameter<int> meshZ;
    ofParameter<bool> showDebug;
    ofParameter<bool> autoResetMesh;  // "Auto reset mesh": shown, saved and loaded, never applied
    ofParameter<bool> normalizeOverHistory;
    ofParameter<bool> translateMesh;  // never named, in no group, always false
    ofParameter<bool> drawBars;
    ofParameter<bool> showWireframe;
    ofParameter<bool> pauseMesh;
    ofParameter<int> selectType;

private:
    int lastShapeType = 0;

public:
    ofParameter<std::string> typeName;
    ofParameter<ofColor> peakColor;
    ofParameter<ofColor> bottomColor;  // "Bottom Color": shown, saved and loaded, never applied
    ofParameter<ofColor> quietColor;
    ofParameter<ofColor> loudColor;

private:
    ofFloatColor peakFloatColor{1, 1, 1, 1};
    int timeIndex = 0;
    float progress = 0;

    // Tests look at the growth state through one probe of their own.
    friend class SoundMeshProbe;

    // The panel's parameters; "Mesh X", "Mesh Y" and "Mesh Z" take their ranges from the window's size
    // at that moment (ofGetWidth and ofGetHeight: 0 while no window is open).
    void setupParameters();

    // Growth engine (SoundMeshGrowth.cpp).
    void updateShapeType();
    void growSlice();
    void addSliceIndices();
    // Appends the colour of the band vertex just appended at band position k; the height is not used
    // (SoundMeshVertexColor.cpp).
    void addVertexColor(int k, float height);

    void drawDebug();

    // Shape builders: each appends one band's vertex of the slice at position c (and, at the first and
    // last band, the base vertices that close the slice), each vertex followed by its colour.
    void addDiscVertex(int k, float height, int c);
    void addWavyDiscVertex(int k, float height, int c);
    void addPlaneVertex(int k, float height, int c);
    void addStaffVertex(int k, float height, int c);
    void addCircularVertex(int k, float height, int c);
    void addSpiralVertex(int k, float height, int c);
    void addCurvyVertex(int k, float height, int c);
    void addSpireVertex(int k, float height, int c);
    void addSpringVertex(int k, float height, int c);

    // One end of a slice: its floor vertex, displaced by "Thickness" from the band surface, and its edge
    // vertex, where the band surface meets the end; each with its fixed colour.
    struct SliceEnd {
        ofVec3f floor, edge;
        ofColor floorColor, edgeColor;
    };

    // The frame every builder but "Staff" follows (defined in SoundMeshShapes.cpp): at band position 0 the first
    // end (floor, then edge), then the band vertex with its level colour, then at the last band position
    // the last end (edge, then floor). An end is left out when the gate (the band's height, or for "Plane"
    // its spike) is exactly 0. The ends are made by the callables only when they are appended.
    template <class FirstEnd, class LastEnd>
    void addBandWithEnds(int k, float height, float gate, const ofVec3f& band, FirstEnd firstEnd, LastEnd lastEnd);
    void addBandVertex(int k, float height, const ofVec3f& position);
    void addBaseVertex(const ofVec3f& position, const ofColor& color);

    // Sine and cosine of the angle of slice position c around the shape's axis ("Spin Speed" applied).
    // Every band of a slice has the same angle, so the last pair is kept and reused while c, "Max Mesh
    // Length" and "Spin Speed" stay the same.
    struct SliceTurn {
        float sinA = 0, cosA = 1;
    };
    SliceTurn sliceTurn(int c);

    // The circle a ring slice lies on: its angle and the radii of the band surface and the inner wall.
    struct Ring {
        float sinA, cosA;
        float outer;  // radius of the band surface for the current band's height
        float floor;  // radius of the inner wall
        ofVec3f at(float x, float radius) const { return {x, radius * sinA, radius * cosA}; }
    };
    Ring ringAt(int c, float height);
    // An end of a ring slice at x: floor on the inner wall, edge on the band surface, both white.
    static SliceEnd ringEnd(const Ring& ring, float x);

    // Guards for values that only a hand-edited settings file can give.
    int effectiveFrameSkip();
    bool meshLengthUsable();
    void reserveMeshRun(int bands);
    int usableBandCount();  // "Num FFT Bins", at most the spectrum's bin count

    // The band values of the slice being grown, copied once per slice; the growth step, the colouring and
    // the "Plane" builder read them.
    std::vector<float> frameBands;
    // The band of band position k (k / "Mesh Spacing Width"), and its value in frameBands (0 past the end)
    // (SoundMeshVertexColor.cpp).
    int bandAt(int k) const;
    float frameBandValue(int k) const;

    struct TurnCache {
        bool valid = false;
        int c = 0, length = 0;
        float speed = 0;
        SliceTurn turn;
    };
    TurnCache turnCache;

    // Where the previous and the current slice sit in the mesh, for joining them by triangles, and the
    // triangles of the newest join on their way into the mesh. While every slice since the mesh was last
    // emptied held all its vertices, slices are joined by the fixed pattern of their time index.
    SliceLayout previousSlice;
    SliceLayout currentSlice;
    bool onlyFullSlices = true;
    std::vector<ofIndexType> sliceIndices;

    // The last out-of-range value each guard has logged, so that a bad value is reported once.
    int loggedFrameSkip = 1;
    int loggedMeshLength = 1;
    int loggedBandCount = 1;
};
