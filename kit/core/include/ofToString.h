#pragma once
// Number texts. These strings end up in stored files (settings, PLY), so their exact form matters:
//  - integers in plain decimal, bool as 1 or 0;
//  - floats as %g with 6 significant digits, the exponent signed and at least three digits wide
//    (0.00001 -> "1e-005", 1510000 -> "1.51e+006");
//  - ofToString(value, precision): fixed notation with exactly that many decimals.

#include <cstddef>
#include <sstream>
#include <string>
#include <type_traits>

// The text ofToString(float) gives, written at `out` without making a string, for writers of large
// files: no terminator, and the OF_FLOAT_TEXT_MAX bytes at out may all be written (the text is shorter;
// what follows it is scratch). Returns the end of the text.
constexpr std::size_t OF_FLOAT_TEXT_MAX = 16;
char* ofWriteFloatText(char* out, float value);

std::string ofToString(float value);
std::string ofToString(double value);
std::string ofToString(float value, int precision);
std::string ofToString(double value, int precision);
inline std::string ofToString(const std::string& value) { return value; }
inline std::string ofToString(const char* value) { return value; }

template <class T>
std::string ofToString(const T& value) {
    static_assert(!std::is_floating_point<T>::value, "floating point has its own overloads");
    std::ostringstream out;
    out << value;
    return out.str();
}
