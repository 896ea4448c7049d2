#pragma once
// Environment control for tests and benchmarks that open the sound input.

// Points every audio system at nothing, so a set-up finds no device on any machine: the blocks a test
// feeds by hand are then the only ones that arrive.
void hideAudioDevices();
