#pragma once
// What tests reach inside a BandAnalyzer: its capture front end, to feed it blocks as the audio thread
// would.

#include "BandAnalyzer.h"

class BandAnalyzerProbe {
public:
    static ofxEasyFft& easyFft(BandAnalyzer& analyzer) { return analyzer.easyFft; }
};
