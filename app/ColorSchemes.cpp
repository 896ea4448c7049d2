/*
 * Holds the preset colour schemes in a fixed table, each entry giving peak, quiet and loud, and
 * hands out pointers into it by number.
 */
#include "ColorSchemes.h"

namespace {
// Scheme 0 is the parameters' own defaults.
const ColorScheme kSchemes[kNumColorSchemes] = {
    {{255, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}},
    {{255, 255, 0, 255}, {0, 0, 0, 255}, {0, 255, 0, 255}},
    {{255, 148, 112, 255}, {0, 61, 245, 255}, {245, 184, 0, 255}},
    {{255, 165, 0, 255}, {116, 9, 178, 255}, {25, 255, 132, 255}},
    {{255, 165, 0, 255}, {0, 0, 0, 255}, {255, 68, 0, 255}},
    {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 0, 255}},
};
}  // namespace

const ColorScheme* findColorScheme(int scheme) {
    // Negative or too-large numbers give nullptr instead of indexing past the table.
    if (scheme < 0 || scheme >= kNumColorSchemes) return nullptr;
    return &kSchemes[scheme];
}
