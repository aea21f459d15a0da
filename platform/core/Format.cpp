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

namespace {

// Round2 without text where it can be done exactly: the whole number of hundredths nearest to
// the exact value (ties to even), over 100. For 1/8 <= |value| < 2^40 the rest value x 100 - n
// is a whole multiple of ulp(value) x 4 below 1, so the fused multiply-add gives it exactly.
bool Round2Exactly(double value, double* out) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 0.125 && magnitude < 1099511627776.0)) return false;
    double n = std::nearbyint(value * 100);
    const double rest = std::fma(value, 100.0, -n);
    if (rest > 0.5 || (rest == 0.5 && std::fmod(n, 2.0) != 0)) n += 1;
    else if (rest < -0.5 || (rest == -0.5 && std::fmod(n, 2.0) != 0)) n -= 1;
    *out = n == 0 ? std::copysign(0.0, value) : n / 100;
    return true;
}

}  // namespace

double Round2(double value) {
    if (!std::isfinite(value)) return value;
    double fast;
    if (Round2Exactly(value, &fast)) return fast;
    return Round2ByText(value);
}

double Round2ByText(double value) {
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
