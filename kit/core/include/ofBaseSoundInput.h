#pragma once
// What the sound stream delivers captured blocks to.
//
// The stream calls the five-argument audioIn on its audio thread with each block of interleaved 32-bit float
// samples. By default each audio-in form forwards to the next, so an input that overrides only
// audioReceived still receives every block.

struct ofAudioEventArgs {
    float* buffer = nullptr;  // bufferSize x nChannels interleaved samples
    int bufferSize = 0;       // frames in the block
    int nChannels = 0;
};

class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;

    // deviceID is the stream's device index, tickCount the number of blocks delivered before this one.
    virtual void audioIn(float* input, int bufferSize, int nChannels, int deviceID, unsigned long long tickCount) {
        (void)deviceID;
        (void)tickCount;
        audioIn(input, bufferSize, nChannels);
    }
    virtual void audioIn(float* input, int bufferSize, int nChannels) { audioReceived(input, bufferSize, nChannels); }
    virtual void audioReceived(float* input, int bufferSize, int nChannels) {
        (void)input;
        (void)bufferSize;
        (void)nChannels;
    }
};
