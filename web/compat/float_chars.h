#pragma once

// Floating-point <charconv> conversions written on the C library, for standard libraries that
// lack them (the WebAssembly toolchain's libc++ has only the integer ones). They give the same
// text as a complete library: the shortest digits that read back as the same value.

#include <charconv>

namespace web_compat {

/// The shortest decimal that reads back as `value`, as std::to_chars writes it: with `general`
/// the shorter of the fixed and the scientific form (fixed on a tie); "inf", "-inf", "nan",
/// "-nan" for the special values. errc::value_too_large when it does not fit.
std::to_chars_result to_chars(char* first, char* last, float value,
                              std::chars_format format = std::chars_format::general);
std::to_chars_result to_chars(char* first, char* last, double value,
                              std::chars_format format = std::chars_format::general);

/// Reads a decimal number as std::from_chars does with chars_format::general: an optional '-'
/// (never '+', never leading spaces), digits with an optional point and exponent, or inf,
/// infinity, nan. Nothing is written to `value` on an error.
std::from_chars_result from_chars(const char* first, const char* last, double& value);
std::from_chars_result from_chars(const char* first, const char* last, float& value);

}  // namespace web_compat
