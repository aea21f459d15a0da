#include "core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sky {

std::string FormatHash(double value) {
    // Whole number, halves away from zero as a pattern formatter rounds them.
    double rounded = std::round(value);
    if (rounded == 0.0 || std::isnan(rounded)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", rounded);
    return buf;
}

double Round2(double value) {
    if (!std::isfinite(value)) return value;
    // glibc's printf rounds the exact binary value correctly, with exact ties to even.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return std::strtod(buf, nullptr);
}

std::string ShortestText(double value) {
    if (value == 0.0) return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string FormatSpeed(double value) { return ShortestText(Round2(value)); }

}  // namespace sky
