#include "ofToString.h"

#include <cstdio>

namespace {
// %g, then the exponent widened to at least three digits.
std::string formatGeneral(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    std::string s = buf;
    const auto e = s.find('e');
    if (e == std::string::npos || e + 2 > s.size()) return s;
    std::string digits = s.substr(e + 2);  // after "e+" / "e-"
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    return s.substr(0, e + 2) + digits;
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

std::string ofToString(float value) { return formatGeneral(value); }
std::string ofToString(double value) { return formatGeneral(value); }
std::string ofToString(float value, int precision) { return formatFixed(value, precision); }
std::string ofToString(double value, int precision) { return formatFixed(value, precision); }
