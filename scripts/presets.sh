# Sourced by the scripts, from the repository's root: every build goes through a preset of
# CMakePresets.json, where the build settings live, and all use one job count (every core;
# CMAKE_BUILD_PARALLEL_LEVEL=N sets another).
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# build_preset PRESET [TARGET...]: configures the preset's build folder and builds the targets (all when none).
build_preset() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" ${1:+--target "$@"}
}

# test_preset PRESET: runs the tests the preset selects, with the environment it sets.
test_preset() {
  ctest --preset "$1" -j"$jobs"
}
