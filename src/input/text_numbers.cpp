// text_numbers.cpp — leading-number conversions for tunings and marker names.
#include "input/text_numbers.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of plain decimal digits (with '.' and an 'e' exponent), correctly rounded;
// false when it is out of the range of a double.
bool decimalValue(const std::string& digits, double& value) {
#if defined(__cpp_lib_to_chars)
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::general);
    return result.ec != std::errc::result_out_of_range;
#else
    // A standard library without floating-point from_chars (the WebAssembly build's): its
    // C library reads the same digits with the same rounding, and no locale applies there.
    errno = 0;
    value = std::strtod(digits.c_str(), nullptr);
    return errno != ERANGE;
#endif
}

}  // namespace

double textToDouble(const char* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    // The matched number without its sign, and where its first significant digit stands
    // relative to the decimal point (for telling overflow from underflow).
    std::string digits;
    long long firstSignificant = 0;  // decimal exponent of the first non-zero digit
    bool haveSignificant = false;
    long long intDigits = 0;
    for (; i < length && isDigit(text[i]); ++i) {
        digits.push_back(text[i]);
        if (!haveSignificant && text[i] != '0') haveSignificant = true;
        if (haveSignificant) ++intDigits;
    }
    if (haveSignificant) firstSignificant = intDigits - 1;
    bool anyDigit = !digits.empty();
    if (i < length && text[i] == '.') {
        std::size_t j = i + 1;
        long long position = 0;
        std::string fraction;
        for (; j < length && isDigit(text[j]); ++j) {
            fraction.push_back(text[j]);
            ++position;
            if (!haveSignificant && text[j] != '0') {
                haveSignificant = true;
                firstSignificant = -position;
            }
        }
        if (!fraction.empty() || anyDigit) {
            digits.push_back('.');
            digits += fraction;
            anyDigit = anyDigit || !fraction.empty();
            i = j;
        }
    }
    if (!anyDigit) return 0.0;

    long long exponent = 0;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < length && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
        if (j < length && isDigit(text[j])) {
            for (; j < length && isDigit(text[j]); ++j)
                if (exponent < 100000000) exponent = exponent * 10 + (text[j] - '0');
            if (expNegative) exponent = -exponent;
            digits += 'e';
            digits += std::to_string(exponent);
        }
    }
    if (!haveSignificant) return negative ? -0.0 : 0.0;

    double value = 0.0;
    if (!decimalValue(digits, value)) {
        const bool overflow = firstSignificant + exponent > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::int64_t textToInt64(const char* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate as a negative number: its range holds the most negative value too.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < length && isDigit(text[i]); ++i) {
        const int d = text[i] - '0';
        if (saturated) continue;
        if (value < (lowest + d) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - d;
    }
    if (saturated) return negative ? lowest : std::numeric_limits<std::int64_t>::max();
    if (negative) return value;
    return value == lowest ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::int64_t roundToInt64(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::round(value);  // halves away from zero
    if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}
