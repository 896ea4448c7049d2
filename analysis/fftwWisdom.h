#pragma once
// FFTW's planner memory ("wisdom"), kept between runs in the user's cache folder. The measuring planner
// spends a few hundred milliseconds timing candidate algorithms for a 16384-point plan; with the wisdom
// of an earlier run on this machine the same plan call has its answer at once. These functions hold the
// planner lock (fftwPlanner.h) while they touch FFTW.

#include <cstddef>
#include <string>

// A file beyond this size is not wisdom this program wrote (its plans take a few kilobytes): it is not read.
constexpr std::size_t kFftwWisdomMaxBytes = 256 * 1024;

// "$XDG_CACHE_HOME/vellomar/fftwf-wisdom", else "~/.cache/vellomar/fftwf-wisdom"; empty when there is no
// home folder to put it in.
std::string fftwWisdomPath();

// Adds the wisdom kept in the file to FFTW's planner. A missing, unreadable or damaged file adds nothing
// and is noted at verbose level only: without it the plans are measured, as on a first run. A file
// larger than kFftwWisdomMaxBytes is not read at all, with a warning; the next save replaces it. Temporary
// files that a killed save left beside it are removed first, as a save would.
void fftwLoadWisdom(const std::string& path);

// FFTW's wisdom as it stands now, in its text form.
std::string fftwCurrentWisdom();

// Writes FFTW's wisdom as it stands now to the file (nothing for an empty path). The file is replaced
// whole, so an interrupted write or a second instance saving at the same time never leaves a torn file;
// saves from several threads are written in the order their wisdom was taken. A failure is noted at
// verbose level: the next run measures again.
void fftwSaveWisdom(const std::string& path);
