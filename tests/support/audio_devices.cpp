#include "audio_devices.h"

#include <cstdlib>

void hideAudioDevices() {
    setenv("PULSE_SERVER", "unix:/nonexistent/vellomar-no-server", 1);  // an explicit server: no autospawn
    setenv("JACK_DEFAULT_SERVER", "vellomar-no-server", 1);
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);  // no "hw" or "default" devices defined
}
