#pragma once
// The reference for the kit's float texts, computed another way: C's %g of the value, the exponent then
// widened to at least three digits.

#include <cstdio>
#include <string>

inline std::string printfFloatText(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
    std::string s = buf;
    const auto e = s.find('e');
    if (e != std::string::npos && s.size() - (e + 2) < 3) s.insert(e + 2, 3 - (s.size() - (e + 2)), '0');
    return s;
}
