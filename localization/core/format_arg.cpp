#include "brambleworks/core/format_arg.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace Brambleworks::Common {

namespace {

// A decimal number as digits and the position of the decimal point among them: value =
// 0.d1d2d3... × 10^point. Digits carry no leading zeros; zero has no digits.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;
};

Decimal decimal_of_unsigned(unsigned long long value, bool negative) {
  Decimal d;
  d.negative = negative;
  if (value == 0) return d;
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  d.digits.assign(buf, end);
  d.point = static_cast<int>(d.digits.size());
  return d;
}

// The shortest digits that read back as the same value (finite values only).
template <class F>
Decimal decimal_of_float(F value) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific).ptr;
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  std::size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  int exponent = 0;
  std::string_view exp_text = text.substr(e + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  d.point = exponent + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Rounds to `decimals` digits after the point, half away from zero, on the decimal digits.
void round_to(Decimal& d, int decimals) {
  long long keep = static_cast<long long>(d.point) + decimals;
  if (keep >= static_cast<long long>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[i - 1];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
}

// Integer digits (at least `min_digits`, "0"-padded) and fraction digits (between
// `min_decimals` and `max_decimals`), after rounding.
struct Parts {
  std::string integer;
  std::string fraction;
  bool zero = true;
};

Parts split(Decimal d, int min_digits, int min_decimals, int max_decimals) {
  round_to(d, max_decimals);
  Parts p;
  p.zero = d.digits.empty();
  int n = static_cast<int>(d.digits.size());
  for (int i = 0; i < d.point; ++i) p.integer.push_back(i < n ? d.digits[static_cast<std::size_t>(i)] : '0');
  if (static_cast<int>(p.integer.size()) < min_digits)
    p.integer.insert(0, static_cast<std::size_t>(min_digits) - p.integer.size(), '0');
  for (int i = d.point; i < n; ++i) p.fraction.push_back(i < 0 ? '0' : d.digits[static_cast<std::size_t>(i)]);
  if (static_cast<int>(p.fraction.size()) < min_decimals)
    p.fraction.append(static_cast<std::size_t>(min_decimals) - p.fraction.size(), '0');
  return p;
}

std::string grouped(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// A number in the form the formatter works on: a decimal, or NaN / an infinity.
struct Number {
  Decimal decimal;
  bool is_integer = false;
  bool nan = false;
  bool infinite = false;
  unsigned long long magnitude = 0;  // integers only
};

void append_special(std::string& out, const Number& n) {
  if (n.nan)
    out += "NaN";
  else
    out += n.decimal.negative ? "-Infinity" : "Infinity";
}

void append_default(std::string& out, const Number& n, double value_d, float value_f, bool is_float) {
  if (n.nan || n.infinite) return append_special(out, n);
  char buf[64];
  char* end = n.is_integer ? nullptr
              : is_float   ? std::to_chars(buf, buf + sizeof buf, value_f).ptr
                           : std::to_chars(buf, buf + sizeof buf, value_d).ptr;
  if (end) {
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    out += text;
    return;
  }
  if (n.decimal.negative && n.magnitude != 0) out.push_back('-');
  out += n.magnitude == 0 ? "0" : n.decimal.digits;
}

// Standard formats: a letter and an optional precision of up to nine digits. Returns false for a
// letter this formatter does not know or that does not apply to the value.
bool append_standard(std::string& out, const Number& n, char letter, int precision, bool has_precision) {
  char upper = static_cast<char>(letter & ~0x20);
  if (n.nan || n.infinite) {
    if (upper == 'D' || upper == 'X') return false;
    append_special(out, n);
    return true;
  }
  switch (upper) {
    case 'F':
    case 'N': {
      int decimals = has_precision ? precision : 2;
      Parts p = split(n.decimal, 1, decimals, decimals);
      if (n.decimal.negative && !p.zero) out.push_back('-');
      out += upper == 'N' ? grouped(p.integer) : p.integer;
      if (!p.fraction.empty()) out += "." + p.fraction;
      return true;
    }
    case 'D': {
      if (!n.is_integer) return false;
      std::string digits = n.magnitude == 0 ? "0" : n.decimal.digits;
      if (n.decimal.negative && n.magnitude != 0) out.push_back('-');
      if (static_cast<int>(digits.size()) < precision)
        out.append(static_cast<std::size_t>(precision) - digits.size(), '0');
      out += digits;
      return true;
    }
    case 'X': {
      if (!n.is_integer) return false;
      // Negative integers print their 64-bit two's complement, as a hexadecimal dump would.
      unsigned long long bits = n.decimal.negative ? 0 - n.magnitude : n.magnitude;
      char buf[24];
      auto end = std::to_chars(buf, buf + sizeof buf, bits, 16).ptr;
      std::string digits(buf, end);
      if (letter == 'X')
        for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (static_cast<int>(digits.size()) < precision)
        out.append(static_cast<std::size_t>(precision) - digits.size(), '0');
      out += digits;
      return true;
    }
    default:
      return false;
  }
}

// Custom formats: '0' a digit that is always written, '#' a digit written when significant, '.'
// the decimal point, ',' between digit placeholders of the integer part groups by thousands,
// '%' multiplies by 100, '\' escapes the next character, '...' and "..." are literal text;
// every other character is written as it is.
void append_custom(std::string& out, Number n, std::string_view spec) {
  if (n.nan || n.infinite) return append_special(out, n);
  // First pass: count the placeholders on each side of the decimal point.
  int int_places = 0, first_zero = -1, frac_places = 0, last_frac_zero = -1;
  bool seen_point = false, grouping = false, percent = false;
  for (std::size_t i = 0; i < spec.size(); ++i) {
    char c = spec[i];
    if (c == '\\') {
      ++i;
    } else if (c == '\'' || c == '"') {
      std::size_t close = spec.find(c, i + 1);
      i = close == std::string_view::npos ? spec.size() : close;
    } else if (c == '0' || c == '#') {
      if (seen_point) {
        if (c == '0') last_frac_zero = frac_places;
        ++frac_places;
      } else {
        if (c == '0' && first_zero < 0) first_zero = int_places;
        ++int_places;
      }
    } else if (c == '.') {
      seen_point = true;
    } else if (c == ',' && !seen_point && int_places > 0 && i + 1 < spec.size() &&
               (spec[i + 1] == '0' || spec[i + 1] == '#')) {
      grouping = true;
    } else if (c == '%') {
      percent = true;
    }
  }
  if (percent && !n.decimal.digits.empty()) n.decimal.point += 2;
  int min_digits = first_zero < 0 ? 0 : int_places - first_zero;
  Parts p = split(n.decimal, min_digits, last_frac_zero + 1, frac_places);
  if (n.decimal.negative && !p.zero) out.push_back('-');
  // Second pass: write literals in place and the digits into their placeholders.
  int int_index = 0, frac_index = 0;
  bool point_written = false;
  seen_point = false;
  int leading = static_cast<int>(p.integer.size()) - int_places;  // digits beyond the placeholders
  for (std::size_t i = 0; i < spec.size(); ++i) {
    char c = spec[i];
    if (c == '\\') {
      if (i + 1 < spec.size()) out.push_back(spec[++i]);
    } else if (c == '\'' || c == '"') {
      std::size_t close = spec.find(c, i + 1);
      std::size_t stop = close == std::string_view::npos ? spec.size() : close;
      out.append(spec.substr(i + 1, stop - i - 1));
      i = stop;
    } else if ((c == '0' || c == '#') && !seen_point) {
      if (grouping) {
        if (int_index == 0) out += grouped(p.integer);
      } else {
        if (int_index == 0 && leading > 0) out.append(p.integer, 0, static_cast<std::size_t>(leading));
        int at = leading + int_index;
        if (at >= 0) out.push_back(p.integer[static_cast<std::size_t>(at)]);
      }
      ++int_index;
    } else if ((c == '0' || c == '#') && seen_point) {
      if (frac_index < static_cast<int>(p.fraction.size())) {
        if (!point_written) {
          out.push_back('.');
          point_written = true;
        }
        out.push_back(p.fraction[static_cast<std::size_t>(frac_index)]);
      }
      ++frac_index;
    } else if (c == '.') {
      if (!seen_point && int_places == 0 && leading > 0) out += p.integer;
      seen_point = true;
    } else if (c == ',' && !seen_point) {
      // grouping marker or a stray comma: neither is written
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

bool FormatArg::append_to(std::string& out, std::string_view spec) const {
  Number n;
  double value_d = 0;
  float value_f = 0;
  bool is_float = false;
  switch (value_.index()) {
    case 0:
      return true;
    case 1:
      out += std::get<std::string_view>(value_);
      return true;
    case 2:
      out += std::get<std::string>(value_);
      return true;
    case 3:
      out += std::get<bool>(value_) ? "True" : "False";
      return true;
    case 4:
      out.push_back(std::get<char>(value_));
      return true;
    case 5: {
      long long v = std::get<long long>(value_);
      n.is_integer = true;
      n.magnitude = v < 0 ? 0 - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
      n.decimal = decimal_of_unsigned(n.magnitude, v < 0);
      break;
    }
    case 6:
      n.is_integer = true;
      n.magnitude = std::get<unsigned long long>(value_);
      n.decimal = decimal_of_unsigned(n.magnitude, false);
      break;
    case 7:
      value_f = std::get<float>(value_);
      is_float = true;
      n.nan = std::isnan(value_f);
      n.infinite = std::isinf(value_f);
      n.decimal.negative = std::signbit(value_f);
      if (!n.nan && !n.infinite) n.decimal = decimal_of_float(value_f);
      break;
    default:
      value_d = std::get<double>(value_);
      n.nan = std::isnan(value_d);
      n.infinite = std::isinf(value_d);
      n.decimal.negative = std::signbit(value_d);
      if (!n.nan && !n.infinite) n.decimal = decimal_of_float(value_d);
      break;
  }
  if (spec.empty()) {
    append_default(out, n, value_d, value_f, is_float);
    return true;
  }
  char first = spec.front();
  if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) {
    std::string_view digits = spec.substr(1);
    bool standard = digits.size() <= 9;
    for (char c : digits) standard = standard && c >= '0' && c <= '9';
    if (standard) {
      int precision = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), precision);
      if ((first == 'G' || first == 'g') && digits.empty()) {
        append_default(out, n, value_d, value_f, is_float);
        return true;
      }
      // Fixed-point precision is bounded so that one placeholder cannot ask for gigabytes.
      if (precision > 99) return false;
      return append_standard(out, n, first, precision, !digits.empty());
    }
  }
  append_custom(out, std::move(n), spec);
  return true;
}

}  // namespace Brambleworks::Common
