#pragma once

// One value handed to the composite formatter, and the text form of any value: text as it is,
// integers in decimal, floats in their shortest round-trip form, bools as "True"/"False", null
// as empty text, and any other type through its own text form (a `ToString()` member, a
// `to_string(value)` found by argument-dependent lookup, or an `operator<<`).

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Brambleworks::Common {

/// A formattable value. Text arguments are borrowed: a FormatArg lives only for the call that
/// formats it.
class FormatArg {
 public:
  /// Null: prints as empty text.
  FormatArg() = default;
  /// Each value converts implicitly, so that a call takes its arguments as they are.
  ///@{
  FormatArg(std::nullptr_t) {}  // NOLINT: implicit on purpose, like every constructor below
  FormatArg(std::string_view text) : value_(text) {}  // NOLINT
  FormatArg(const char* text) {                       // NOLINT
    if (text) value_ = std::string_view(text);
  }
  FormatArg(const std::string& text) : value_(std::string_view(text)) {}  // NOLINT
  ///@}
  /// Text produced for this call (the text form of a value with no built-in form).
  static FormatArg owned(std::string text) {
    FormatArg arg;
    arg.value_ = std::move(text);
    return arg;
  }
  /// Numbers, characters and booleans, printed as the composite format's specifiers say.
  ///@{
  FormatArg(bool value) : value_(value) {}  // NOLINT
  FormatArg(char value) : value_(value) {}  // NOLINT
  template <std::signed_integral I>
  requires(!std::same_as<I, char> && !std::same_as<I, bool>) FormatArg(I value)
      : value_(static_cast<long long>(value)) {}  // NOLINT
  template <std::unsigned_integral I>
  requires(!std::same_as<I, char> && !std::same_as<I, bool>) FormatArg(I value)
      : value_(static_cast<unsigned long long>(value)) {}               // NOLINT
  FormatArg(float value) : value_(value) {}                             // NOLINT
  FormatArg(double value) : value_(value) {}                            // NOLINT
  FormatArg(long double value) : value_(static_cast<double>(value)) {}  // NOLINT
  ///@}

  /// Appends the value's text to `out`. `spec` is the format specifier of the placeholder (the
  /// part after ':'; empty for none): numbers honour custom formats ("0.00", "#,##0.0#", "0%")
  /// and the standard ones F, N, D, X and G; other values ignore it. Returns false, appending
  /// nothing, when a number's specifier is not a valid one.
  bool append_to(std::string& out, std::string_view spec = {}) const;

 private:
  // append_to switches on the alternative's index: keep the order.
  std::variant<std::monostate, std::string_view, std::string, bool, char, long long, unsigned long long,
               float, double>
      value_;
};

namespace detail {
template <class T>
concept HasToStringMember = requires(const T& v) {
  { v.ToString() } -> std::convertible_to<std::string>;
};
// A text form that may be null, such as a record whose name is null.
template <class T>
concept HasOptionalToStringMember = requires(const T& v) {
  { v.ToString().has_value() } -> std::convertible_to<bool>;
  { *v.ToString() } -> std::convertible_to<std::string_view>;
};
template <class T>
concept HasAdlToString = requires(const T& v) {
  { to_string(v) } -> std::convertible_to<std::string>;
};
template <class T>
concept Streamable = requires(std::ostream& os, const T& v) {
  os << v;
};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsReferenceWrapper : std::false_type {};
template <class T>
struct IsReferenceWrapper<std::reference_wrapper<T>> : std::true_type {};
template <class T>
struct IsSmartPointer : std::false_type {};
template <class T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
}  // namespace detail

/// The FormatArg for any value: built-in forms first, then the value's own text form. An empty
/// optional, a null pointer and a text form that is null are null; a reference wrapper is read
/// through.
template <class T>
FormatArg MakeFormatArg(const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_constructible_v<FormatArg, const V&> && !std::is_pointer_v<V>) {
    return FormatArg(value);
  } else if constexpr (std::is_pointer_v<V> || std::is_array_v<V>) {
    if constexpr (std::is_convertible_v<const V&, const char*>) {
      return FormatArg(static_cast<const char*>(value));
    } else {
      if (value == nullptr) return FormatArg();
      return MakeFormatArg(*value);
    }
  } else if constexpr (detail::IsOptional<V>::value || detail::IsSmartPointer<V>::value) {
    if (!value) return FormatArg();
    return MakeFormatArg(*value);
  } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    return FormatArg(std::string_view(value));
  } else if constexpr (detail::IsReferenceWrapper<V>::value) {
    return MakeFormatArg(value.get());
  } else if constexpr (detail::HasToStringMember<V>) {
    return FormatArg::owned(std::string(value.ToString()));
  } else if constexpr (detail::HasOptionalToStringMember<V>) {
    const auto& text = value.ToString();
    if (!text.has_value()) return FormatArg();
    return FormatArg::owned(std::string(std::string_view(*text)));
  } else if constexpr (detail::HasAdlToString<V>) {
    return FormatArg::owned(std::string(to_string(value)));
  } else if constexpr (std::is_enum_v<V>) {
    return FormatArg(static_cast<std::underlying_type_t<V>>(value));
  } else {
    static_assert(detail::Streamable<V>, "the value has no text form");
    std::ostringstream os;
    os << value;
    return FormatArg::owned(std::move(os).str());
  }
}

/// The text form of any value (as MakeFormatArg reads it, with no format specifier).
template <class T>
std::string TextOf(const T& value) {
  std::string out;
  MakeFormatArg(value).append_to(out);
  return out;
}

}  // namespace Brambleworks::Common
