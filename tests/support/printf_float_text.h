#pragma once
// The reference for the kit's float texts, computed another way: C's %g of the value, the exponent then
// widened to at least three digits.

#include <cstdio>
#include <cstring>
#include <string>

// Writes the text at out (room for 32 characters) and returns its length.
inline std::size_t printfFloatText(float value, char* out) {
    int n = std::snprintf(out, 32, "%g", static_cast<double>(value));
    const char* e = std::strchr(out, 'e');
    if (e != nullptr) {
        char* digits = out + (e - out) + 2;
        const int have = static_cast<int>(out + n - digits);
        if (have < 3) {
            std::memmove(digits + (3 - have), digits, static_cast<std::size_t>(have) + 1);
            std::memset(digits, '0', static_cast<std::size_t>(3 - have));
            n += 3 - have;
        }
    }
    return static_cast<std::size_t>(n);
}

inline std::string printfFloatText(float value) {
    char buf[32];
    return std::string(buf, printfFloatText(value, buf));
}
