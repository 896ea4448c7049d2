#pragma once
// Environment control for tests that open the sound input.

#include <cstdlib>

// Points every audio system at nothing, so a set-up finds no device on any machine: the blocks a unit
// test feeds by hand are then the only ones that arrive.
inline void hideAudioDevices() {
    setenv("PULSE_SERVER", "unix:/nonexistent/vellomar-no-server", 1);  // an explicit server: no autospawn
    setenv("JACK_DEFAULT_SERVER", "vellomar-no-server", 1);
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);  // no "hw" or "default" devices defined
}
