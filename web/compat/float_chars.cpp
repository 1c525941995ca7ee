#include "web/compat/float_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace web_compat {

namespace {

double read_back(const char* text, double) { return std::strtod(text, nullptr); }
float read_back(const char* text, float) { return std::strtof(text, nullptr); }

std::to_chars_result put(char* first, char* last, std::string_view text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// The fewest significant digits that read back as `value` (positive, finite, not zero), with
// the decimal exponent of the first digit. At each precision the correctly rounded digits come
// first; at a power of two, where the values that read back lie unevenly around it, the digits
// one unit above or below may read back when those do not.
template <class F>
void shortest_digits(F value, std::string& digits, int& exponent) {
  char buffer[64];
  for (int precision = 1; precision <= std::numeric_limits<F>::max_digits10; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
    const char* e = std::strchr(buffer, 'e');
    unsigned long long rounded = 0;
    for (const char* p = buffer; p != e; ++p)
      if (*p != '.') rounded = rounded * 10 + static_cast<unsigned long long>(*p - '0');
    const int scale = std::atoi(e + 1) - (precision - 1);
    for (long long delta : {0LL, -1LL, 1LL}) {
      unsigned long long candidate = rounded + static_cast<unsigned long long>(delta);
      if (candidate == 0) continue;
      char text[64];
      std::snprintf(text, sizeof text, "%llue%d", candidate, scale);
      if (read_back(text, value) != value) continue;
      digits = std::to_string(candidate);
      exponent = scale + static_cast<int>(digits.size()) - 1;
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      return;
    }
  }
}

std::string scientific_form(const std::string& digits, int exponent) {
  std::string out(1, digits[0]);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + tail;
}

// An integer prints exactly, all its digits (as the standard library does), which is as long as
// the shortest digits padded with zeros.
template <class F>
std::string fixed_form(F value, const std::string& digits, int exponent) {
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  if (exponent >= count - 1) {
    char buffer[320];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
    return buffer;
  }
  return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
         digits.substr(static_cast<std::size_t>(exponent + 1));
}

template <class F>
std::to_chars_result to_chars_shortest(char* first, char* last, F value, std::chars_format format) {
  std::string text = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return put(first, last, text + "nan");
  if (std::isinf(value)) return put(first, last, text + "inf");
  std::string digits = "0";
  int exponent = 0;
  if (value != 0) shortest_digits(std::fabs(value), digits, exponent);

  if (format == std::chars_format::scientific)
    return put(first, last, text + scientific_form(digits, exponent));
  F magnitude = std::fabs(value);
  if (format == std::chars_format::fixed)
    return put(first, last, text + fixed_form(magnitude, digits, exponent));
  std::string fixed = fixed_form(magnitude, digits, exponent);
  std::string scientific = scientific_form(digits, exponent);
  return put(first, last, text + (scientific.size() < fixed.size() ? scientific : fixed));
}

bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((text[i] | 0x20) != word[i]) return false;
  return true;
}

// The length of the longest prefix of `text` that is a number in from_chars' general form
// (after an optional '-'), 0 when there is none.
std::size_t number_length(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::string_view rest = text.substr(i);
  if (starts_with_word(rest, "infinity")) return i + 8;
  if (starts_with_word(rest, "inf")) return i + 3;
  if (starts_with_word(rest, "nan")) {
    std::size_t j = 3;
    if (j < rest.size() && rest[j] == '(') {
      std::size_t k = j + 1;
      while (k < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[k])) || rest[k] == '_')) ++k;
      if (k < rest.size() && rest[k] == ')') j = k + 1;
    }
    return i + j;
  }
  auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  std::size_t start = i;
  while (digit(i)) ++i;
  bool any = i > start;
  if (i < text.size() && text[i] == '.') {
    std::size_t after = i + 1;
    while (digit(after)) ++after;
    if (after > i + 1 || any) {
      any = any || after > i + 1;
      i = after;
    }
  }
  if (!any) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (digit(j)) {
      while (digit(j)) ++j;
      i = j;
    }
  }
  return i;
}

template <class F>
std::from_chars_result from_chars_general(const char* first, const char* last, F& value) {
  std::string_view text(first, static_cast<std::size_t>(last - first));
  std::size_t length = number_length(text);
  if (length == 0) return {first, std::errc::invalid_argument};
  // strtod on exactly the accepted text, so that it cannot read a hexadecimal form or more
  // than from_chars would.
  std::string copy(text.substr(0, length));
  errno = 0;
  F parsed;
  if constexpr (std::is_same_v<F, float>)
    parsed = std::strtof(copy.c_str(), nullptr);
  else
    parsed = std::strtod(copy.c_str(), nullptr);
  // ERANGE also flags a subnormal result, which is a value; only overflow and underflow to
  // zero are out of range.
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed)))
    return {first + length, std::errc::result_out_of_range};
  value = parsed;
  return {first + length, std::errc()};
}

}  // namespace

std::to_chars_result to_chars(char* first, char* last, float value, std::chars_format format) {
  return to_chars_shortest(first, last, value, format);
}

std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format) {
  return to_chars_shortest(first, last, value, format);
}

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return from_chars_general(first, last, value);
}

std::from_chars_result from_chars(const char* first, const char* last, float& value) {
  return from_chars_general(first, last, value);
}

}  // namespace web_compat
