#pragma once
// Number-to-text rules used on screen.

#include <string>

namespace sky {

/// The numeric pattern "#": the value rounded to a whole number; a value that comes out as
/// zero gives the empty text; negative values keep their sign.
std::string FormatHash(double value);

/// Rounds to 2 decimal places, ties to even (on the exact binary value).
double Round2(double value);
/// The same through printf's text: the reference Round2 agrees with (slower).
double Round2ByText(double value);
/// Shortest decimal text that reads back as the same double ("12.5", "3", "0.07").
std::string ShortestText(double value);
/// Speed read-out text: Round2, then ShortestText.
std::string FormatSpeed(double value);

}  // namespace sky
