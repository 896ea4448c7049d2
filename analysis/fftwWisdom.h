#pragma once
// FFTW's planner memory ("wisdom"), kept between runs in the user's cache folder. The measuring planner
// spends a few hundred milliseconds timing candidate algorithms for a 16384-point plan; with the wisdom
// of an earlier run on this machine the same plan call has its answer at once. Main thread only, like
// every FFTW planner call.

#include <string>

// "$XDG_CACHE_HOME/vellomar/fftwf-wisdom", else "~/.cache/vellomar/fftwf-wisdom"; empty when there is no
// home folder to put it in.
std::string fftwWisdomPath();

// Adds the wisdom kept in the file to FFTW's planner. A missing, unreadable or damaged file adds nothing
// and is noted at verbose level only: without it the planner measures, as it would on a first run.
// Returns FFTW's wisdom as it then stands, for fftwSaveWisdom to compare with.
std::string fftwLoadWisdom(const std::string& path);

// FFTW's wisdom as it stands now, in its text form.
std::string fftwCurrentWisdom();

// Writes FFTW's wisdom to the file when planning has added to what fftwLoadWisdom returned. The file is
// replaced whole, so an interrupted write or a second instance saving at the same time never leaves a
// torn file. A failure is noted at verbose level: the next run measures again.
void fftwSaveWisdom(const std::string& path, const std::string& loaded);
