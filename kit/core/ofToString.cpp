#include "ofToString.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {
// %g (to_chars' general form with six significant digits is exactly that, without a locale and
// without parsing a format), then the exponent widened to at least three digits.
template <class T>
char* writeGeneral(char* out, T value) {
    // Six significant digits take at most 13 characters ("-1.23457e+308"); the widening adds one.
    char* end = std::to_chars(out, out + OF_FLOAT_TEXT_MAX, value, std::chars_format::general, 6).ptr;
    char* e = std::find(out, end, 'e');
    if (e != end) {
        char* digits = e + 2;  // after "e+" / "e-"
        const std::ptrdiff_t missing = 3 - (end - digits);
        if (missing > 0) {
            std::memmove(digits + missing, digits, static_cast<std::size_t>(end - digits));
            std::fill(digits, digits + missing, '0');
            end += missing;
        }
    }
    return end;
}

template <class T>
std::string formatGeneral(T value) {
    char buf[OF_FLOAT_TEXT_MAX];
    return std::string(buf, writeGeneral(buf, value));
}

std::string formatFixed(double value, int precision) {
    if (precision < 0) precision = 0;
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, value);
    std::string s(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(&s[0], s.size(), "%.*f", precision, value);
    s.pop_back();
    return s;
}
}  // namespace

std::string ofToString(float value) {
    char buf[OF_FLOAT_TEXT_MAX];
    return std::string(buf, ofWriteFloatText(buf, value));
}
std::string ofToString(double value) { return formatGeneral(value); }
std::string ofToString(float value, int precision) { return formatFixed(value, precision); }
std::string ofToString(double value, int precision) { return formatFixed(value, precision); }
