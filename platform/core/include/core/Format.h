#pragma once
// Number-to-text rules used on screen.

#include <string>
#include <string_view>

namespace sky {

/// The numeric pattern "#": the value rounded to a whole number; a value that comes out as
/// zero gives the empty text; negative values keep their sign.
std::string FormatHash(double value);

/// Rounds to 2 decimal places, ties to even (on the exact binary value).
double Round2(double value);
/// The same through printf's text: the reference Round2 agrees with (slower).
double Round2ByText(double value);
/// Shortest decimal text that reads back as the same double ("12.5", "3", "0.07"), or as the
/// same float (0.1f gives "0.1").
std::string ShortestText(double value);
std::string ShortestText(float value);
/// Speed read-out text: Round2, then ShortestText.
std::string FormatSpeed(double value);

/// Reads the whole text as a decimal number the way std::from_chars does ("-1.5", "2e3"; no
/// leading '+' or spaces, no hexadecimal); false when anything is left over or it is out of
/// range. (Some standard libraries still lack from_chars for floating point.)
bool ParseDecimal(std::string_view text, double* out);
bool ParseDecimal(std::string_view text, float* out);

/// The same two through strtod / strtof and printf, which the functions above use where the
/// standard library has no floating-point <charconv> (the browser build's).
bool ParseDecimalByStrtod(std::string_view text, double* out);
bool ParseDecimalByStrtod(std::string_view text, float* out);
std::string ShortestTextByPrintf(double value);
std::string ShortestTextByPrintf(float value);

}  // namespace sky
