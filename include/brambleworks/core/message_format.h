#pragma once

// Texts that are ICU messages: "{player} found {count, plural, one {# coin} other {# coins}}",
// with named and numbered arguments, plural, selectordinal and select choices (nested as deep as
// a translator likes), numbers ("{n, number, percent}", "::currency/EUR", "::compact-short") and
// dates and times ("{when, date, ::yMMMd}", "{when, time, ::Hm}") in a locale's own way. Sources
// and the service opt in; the texts of the others are never read as messages.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Brambleworks::Localization {

/// One argument of a message: a whole number, a number, a text or an instant. A text is a view:
/// it must outlive the call it is passed to.
class MessageValue {
 public:
  /// What the value holds.
  enum class Kind : std::uint8_t { Integer, Double, Text, Date };

  /// Each value converts implicitly, so that arguments are written as they are.
  ///@{
  MessageValue(int n) : kind_(Kind::Integer), integer_(n) {}
  MessageValue(long n) : kind_(Kind::Integer), integer_(n) {}
  MessageValue(long long n) : kind_(Kind::Integer), integer_(n) {}
  MessageValue(unsigned n) : kind_(Kind::Integer), integer_(n) {}
  MessageValue(unsigned long n) : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(n)) {}
  MessageValue(unsigned long long n) : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(n)) {}
  MessageValue(double x) : kind_(Kind::Double), double_(x) {}
  MessageValue(std::string_view text) : kind_(Kind::Text), text_(text) {}
  MessageValue(const char* text) : kind_(Kind::Text), text_(text) {}
  MessageValue(const std::string& text) : kind_(Kind::Text), text_(text) {}
  ///@}
  /// An instant, in milliseconds since 1970-01-01 00:00 UTC, for date and time arguments.
  static MessageValue Date(double milliseconds) {
    MessageValue v(milliseconds);
    v.kind_ = Kind::Date;
    return v;
  }

  /// What the value holds.
  Kind kind() const { return kind_; }
  /// The whole number of an Integer.
  std::int64_t integer() const { return integer_; }
  /// The number of a Double or the instant of a Date.
  double number() const { return double_; }
  /// The text of a Text.
  std::string_view text() const { return text_; }
  /// The same kind and the same value.
  friend bool operator==(const MessageValue& a, const MessageValue& b);

 private:
  Kind kind_;
  std::int64_t integer_ = 0;
  double double_ = 0;
  std::string_view text_;
};

/// A message's arguments by name ("player", or "0" for the numbered argument {0}). Up to
/// kInline arguments are held in place, without allocating; names are views the caller keeps.
class MessageArgs {
 public:
  /// How many arguments are held without allocating.
  static constexpr std::size_t kInline = 4;
  /// One argument: its name and value.
  using Entry = std::pair<std::string_view, MessageValue>;

  /// No arguments.
  MessageArgs() = default;
  /// The arguments `{{"player", "Ana"}, {"0", 3}}`; a repeated name keeps its last value.
  MessageArgs(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) set(e.first, e.second);
  }
  /// Sets (or replaces) the argument `name`.
  MessageArgs& set(std::string_view name, MessageValue value);

  /// How many arguments.
  std::size_t size() const { return size_; }
  /// Whether there are none.
  bool empty() const { return size_ == 0; }
  /// Argument `i`, in the order they were set.
  const Entry& operator[](std::size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }
  /// The argument `name`, or null.
  const MessageValue* find(std::string_view name) const;

 private:
  Entry& at(std::size_t i) { return i < kInline ? inline_[i] : more_[i - kInline]; }
  std::array<Entry, kInline> inline_{Entry{{}, 0}, Entry{{}, 0}, Entry{{}, 0}, Entry{{}, 0}};
  std::vector<Entry> more_;
  std::size_t size_ = 0;
};

/// Formats messages with ICU's MessageFormat, keeping each compiled message (per locale and
/// text) and its last result: a label formatted every frame with the same arguments costs a
/// comparison and a copy. Not for several threads at once.
class MessageFormatter {
 public:
  MessageFormatter();
  ~MessageFormatter();
  MessageFormatter(const MessageFormatter&) = delete;
  MessageFormatter& operator=(const MessageFormatter&) = delete;

  /// A compiled message, owned by the formatter; valid while generation() stays the same.
  struct Prepared;
  /// Compiles `message` for the locale `locale` (a name such as "fr-CA"), or finds it compiled;
  /// null when it does not parse (or this build has no ICU), with `error` saying what is wrong
  /// and where.
  Prepared* Prepare(std::string_view locale, std::string_view message, std::string& error);
  /// Writes the prepared message formatted with `args` into `out`; false (with `error`, `out`
  /// left as it was) when ICU cannot format it with these arguments.
  bool Format(Prepared& message, const MessageArgs& args, std::string& out, std::string& error);
  /// Both at once.
  bool Format(std::string_view locale, std::string_view message, const MessageArgs& args, std::string& out,
              std::string& error);
  /// Changes whenever prepared messages are dropped (Clear, a new time zone).
  std::uint64_t generation() const;
  /// Whether `message` parses as a message; `error` says why not.
  bool Parses(std::string_view locale, std::string_view message, std::string& error);
  /// Forgets every compiled message.
  void Clear();

  /// Sets the time zone dates and times are shown in, for every formatter of the process (an
  /// Olson id such as "Europe/Paris"; the web page passes the browser's). False for an id the
  /// time zone data does not know, which leaves the zone as it was.
  static bool SetTimeZone(std::string_view id);
  /// Sets the process's default locale (the web page passes the browser's language).
  static void SetDefaultLocale(std::string_view name);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Brambleworks::Localization
