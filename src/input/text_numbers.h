// text_numbers.h — numbers read from the leading part of 8-bit text.
//
// Tunings and marker-file names are untrusted text, so these conversions never fail and
// never overflow: they read what parses at the front and stop at the first other byte.
#pragma once

#include <cstddef>
#include <cstdint>

// Like the C library's string-to-double conversion, without locale, hex or inf/nan forms:
// leading blanks, optional sign, digits, fraction, exponent. 0 when nothing parses; a
// magnitude beyond double range gives ±infinity, one below it gives 0.
double textToDouble(const char* text, std::size_t length);

// Leading decimal integer (leading blanks, optional sign, digits), saturated to the
// 64-bit range. 0 when nothing parses.
std::int64_t textToInt64(const char* text, std::size_t length);

// Nearest integer, halves away from zero, saturated to the 64-bit range (NaN gives 0).
std::int64_t roundToInt64(double value);
