// ofxFft::create: the one place that knows every back end, so the base class never includes its subclasses.

#include <memory>

#include "ofxFft.h"
#include "ofxFftBasic.h"
#include "ofxFftw.h"

ofxFft* ofxFft::create(int signalSize, ofxFftWindowType windowType, ofxFftImplementation implementation) {
    std::unique_ptr<ofxFft> fft;
    switch (implementation) {
        case OF_FFT_BASIC: fft.reset(new ofxFftBasic()); break;
        case OF_FFT_FFTW: fft.reset(new ofxFftw()); break;
        default: return nullptr;
    }
    fft->setup(signalSize, windowType);  // virtual: the back end adds its own buffers
    return fft.release();
}
