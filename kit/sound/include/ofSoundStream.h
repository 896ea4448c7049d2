#pragma once
// The kit's sound stream: captures the default audio input and hands each block to an ofBaseSoundInput on
// the audio back end's own thread. Copies share one stream (held behind a shared pointer); the last copy
// to go closes it.
//
//   ofSoundStream stream;
//   stream.listDevices();
//   stream.setup(0, 1, 48000, 256, 2);   // no output, one input channel, 48 kHz, 256-frame blocks
//   stream.setInput(myInput);            // myInput.audioReceived(...) now runs on the audio thread
//   ...
//   stream.close();                      // no block arrives after this returns
//
// Without a device or a sound server set-up logs an error and returns false; the program carries on and
// receives no blocks until the stream, trying every 2 s, finds an input. A sound server that does not
// answer holds up neither listing nor set-up for more than a second.

#include <memory>

class ofBaseSoundInput;
class ofRtAudioSoundStream;

class ofSoundStream {
public:
    ofSoundStream();

    void listDevices();
    bool setup(int nOutputChannels, int nInputChannels, int sampleRate, int bufferSize, int nBuffers);
    void setInput(ofBaseSoundInput* soundInput);
    void setInput(ofBaseSoundInput& soundInput);
    void close();

    bool isRunning() const;
    unsigned long long getTickCount() const;

private:
    std::shared_ptr<ofRtAudioSoundStream> soundStream;
};
