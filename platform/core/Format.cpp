#include "core/Format.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (rest > 0.5 || (rest == 0.5 && std::fmod(n, 2.0) != 0))
        n += 1;
    else if (rest < -0.5 || (rest == -0.5 && std::fmod(n, 2.0) != 0))
        n -= 1;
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

namespace {
// As std::to_chars without a format: the shorter of the fewest-digit fixed and scientific
// texts that read back as the same value (through strtod, or strtof for a float), fixed on a tie.
template <class T>
std::string ShortestTextByPrintfOf(T value, T (*convert)(const char*, char**)) {
    if (value == 0) return "0";
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    char scientific[64];
    for (int digits = 0; digits <= 16; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits, double(value));
        if (convert(scientific, nullptr) == value) break;
    }
    char fixed[400];
    for (int decimals = 0; decimals <= 340; ++decimals) {
        std::snprintf(fixed, sizeof fixed, "%.*f", decimals, double(value));
        if (convert(fixed, nullptr) == value) break;
    }
    return std::strlen(fixed) <= std::strlen(scientific) ? fixed : scientific;
}
}  // namespace

std::string ShortestTextByPrintf(double value) { return ShortestTextByPrintfOf<double>(value, &std::strtod); }
std::string ShortestTextByPrintf(float value) { return ShortestTextByPrintfOf<float>(value, &std::strtof); }

namespace {
template <class T>
bool ParseDecimalText(std::string_view text, T* out, T (*convert)(const char*, char**)) {
    // What from_chars refuses, strtod would take: a sign '+', leading spaces, hexadecimal.
    if (text.empty() || text.size() > 256 || text.front() == '+' || text.front() == ' ' ||
        text.find_first_of("xX\t\n\v\f\r") != std::string_view::npos)
        return false;
    char buf[258];
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = 0;
    char* end = nullptr;
    errno = 0;
    T value = convert(buf, &end);
    if (end != buf + text.size() || errno == ERANGE) return false;
    *out = value;
    return true;
}
}  // namespace

bool ParseDecimalByStrtod(std::string_view text, double* out) {
    return ParseDecimalText<double>(text, out, &std::strtod);
}
bool ParseDecimalByStrtod(std::string_view text, float* out) {
    return ParseDecimalText<float>(text, out, &std::strtof);
}

#if defined(__cpp_lib_to_chars)
namespace {
template <class T>
std::string ShortestTextOf(T value) {
    if (value == 0) return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}
}  // namespace

std::string ShortestText(double value) { return ShortestTextOf(value); }
std::string ShortestText(float value) { return ShortestTextOf(value); }

bool ParseDecimal(std::string_view text, double* out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, float* out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}
#else
std::string ShortestText(double value) { return ShortestTextByPrintf(value); }
std::string ShortestText(float value) { return ShortestTextByPrintf(value); }
bool ParseDecimal(std::string_view text, double* out) { return ParseDecimalByStrtod(text, out); }
bool ParseDecimal(std::string_view text, float* out) { return ParseDecimalByStrtod(text, out); }
#endif

std::string FormatSpeed(double value) { return ShortestText(Round2(value)); }

}  // namespace sky
