/*
 * Forwards every call to the one ofRtAudioSoundStream created at construction and held through a
 * shared pointer, so set-up, input, closing and the queries all act on that single back end.
 */
#include "ofSoundStream.h"

#include "ofSoundStream_rtaudio.h"

ofSoundStream::ofSoundStream() : soundStream(std::make_shared<ofRtAudioSoundStream>()) {}

void ofSoundStream::listDevices() { soundStream->listDevices(); }

bool ofSoundStream::setup(int nOutputChannels, int nInputChannels, int sampleRate, int bufferSize, int nBuffers) {
    return soundStream->setup(nOutputChannels, nInputChannels, sampleRate, bufferSize, nBuffers);
}

void ofSoundStream::setInput(ofBaseSoundInput* soundInput) { soundStream->setInput(soundInput); }
// Passes the object's address, so only the pointer overload can clear the input with null.
void ofSoundStream::setInput(ofBaseSoundInput& soundInput) { soundStream->setInput(&soundInput); }
void ofSoundStream::close() { soundStream->close(); }
bool ofSoundStream::isRunning() const { return soundStream->isRunning(); }
unsigned long long ofSoundStream::getTickCount() const { return soundStream->getTickCount(); }
