/*
 * Turns ICU message patterns and named arguments into UTF-8 text. A pattern is compiled once per
 * locale name and pattern text and kept in the formatter, failures included, so later calls go
 * straight from the cache to ICU. Each compiled pattern also remembers its last arguments and
 * output, which answers a repeated call without running ICU. A time zone change raises a counter
 * shared by the formatters, and each of them drops its cache at its next Prepare. Prepared
 * pointers live until the cache is dropped, so a holder compares generation() before using one
 * again.
 */
#include "brambleworks/core/message_format.h"

#include <unordered_map>

#include "brambleworks/core/translation_table.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/parseerr.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace Brambleworks::Localization {

// Values of different kinds are unequal even when the numbers agree: the integer 1 is not the
// double 1.0. Doubles and dates share one field, so both leave the switch for the last comparison.
bool operator==(const MessageValue& a, const MessageValue& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case MessageValue::Kind::Integer:
      return a.integer_ == b.integer_;
    case MessageValue::Kind::Text:
      return a.text_ == b.text_;
    case MessageValue::Kind::Double:
    case MessageValue::Kind::Date:
      break;
  }
  return a.double_ == b.double_;
}

MessageArgs& MessageArgs::set(std::string_view name, MessageValue value) {
  for (std::size_t i = 0; i < size_; ++i)
    if (at(i).first == name) {
      // A repeated name replaces the value in place, so names stay unique and keep the order in
      // which they were first set.
      at(i).second = value;
      return *this;
    }
  // The first kInline entries sit in the object itself and the later ones in more_; size_ counts
  // both.
  if (size_ < kInline)
    inline_[size_] = Entry{name, value};
  else
    more_.emplace_back(name, value);
  ++size_;
  return *this;
}

const MessageValue* MessageArgs::find(std::string_view name) const {
  for (std::size_t i = 0; i < size_; ++i)
    if ((*this)[i].first == name) return &(*this)[i].second;
  return nullptr;
}

namespace {

// Bumped by SetTimeZone: formats compiled before it keep the zone they were made with.
std::uint64_t s_zoneGeneration = 0;

// Lengths are cast to ICU's 32-bit type, so a text must be shorter than 2 GiB.
icu::UnicodeString FromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// An argument as kept for the last call: the name and a text value owned.
struct KeptArgument {
  std::string name;
  // For a text argument this holds the kind with an empty view, and the characters are in `text`,
  // so nothing here points into the caller's memory after the call.
  MessageValue value{0};
  std::string text;
};

}  // namespace

// A null format means the pattern did not parse and error says why. The last_ fields mean
// something only once has_last is set.
struct MessageFormatter::Prepared {
  std::unique_ptr<icu::MessageFormat> format;
  std::string error;  // why it does not parse; empty when it does
  bool has_last = false;
  std::vector<KeptArgument> last_args;
  std::string last_out;
};

struct MessageFormatter::Impl {
  using Compiled = Prepared;
  // The ICU locale is built once for each name and shared by the patterns compiled under it.
  struct PerLocale {
    icu::Locale locale;
    std::unordered_map<std::string, Compiled, Source::TextHash, std::equal_to<>> compiled;
  };
  std::unordered_map<std::string, PerLocale, Source::TextHash, std::equal_to<>> locales;
  std::uint64_t zone_generation = s_zoneGeneration;
  // Starts at 1 and only grows, which leaves 0 free for generation() to report a stale cache.
  std::uint64_t generation = 1;
  icu::UnicodeString result;  // reused, so a warm format allocates nothing for its output

  Compiled& Compile(std::string_view locale_name, std::string_view message) {
    // Compiled date formats hold the zone they were made with, so the cache is emptied before the
    // lookup; otherwise an old format would be found and used. This invalidates the Prepared
    // pointers handed out earlier.
    if (zone_generation != s_zoneGeneration) {
      locales.clear();
      ++generation;
      zone_generation = s_zoneGeneration;
    }
    auto per = locales.find(locale_name);
    if (per == locales.end()) {
      UErrorCode status = U_ZERO_ERROR;
      icu::Locale locale = icu::Locale::forLanguageTag(
          icu::StringPiece(locale_name.data(), static_cast<int32_t>(locale_name.size())), status);
      // A name ICU reports an error for is formatted with the root locale, and is cached under the
      // name as given.
      if (U_FAILURE(status)) locale = icu::Locale::getRoot();
      per = locales.emplace(std::string(locale_name), PerLocale{locale, {}}).first;
    }
    auto it = per->second.compiled.find(message);
    if (it != per->second.compiled.end()) return it->second;
    Compiled compiled;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    compiled.format =
        std::make_unique<icu::MessageFormat>(FromUtf8(message), per->second.locale, parse, status);
    // The failed result is cached like a good one, so a broken pattern is parsed once and later
    // calls only copy its error.
    if (U_FAILURE(status)) {
      compiled.format.reset();
      compiled.error = std::string(u_errorName(status));
      if (parse.offset >= 0)
        compiled.error +=
            " at line " + std::to_string(parse.line + 1) + ", offset " + std::to_string(parse.offset);
    }
    // References to elements of an unordered_map survive later insertions, so the result may be
    // kept until `locales` is cleared.
    return per->second.compiled.emplace(std::string(message), std::move(compiled)).first->second;
  }

  // Compares arguments by position: the same pairs set in another order count as different, which
  // costs one more format but gives no wrong text.
  static bool SameAsLast(const Compiled& c, const MessageArgs& args) {
    if (!c.has_last || c.last_args.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const KeptArgument& kept = c.last_args[i];
      if (kept.name != args[i].first) return false;
      const MessageValue& v = args[i].second;
      if (v.kind() == MessageValue::Kind::Text ? kept.value.kind() != v.kind() || kept.text != v.text()
                                               : !(kept.value == v))
        return false;
    }
    return true;
  }

  static void KeepArgs(Compiled& c, const MessageArgs& args) {
    c.last_args.resize(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      KeptArgument& kept = c.last_args[i];
      // Assigning into the kept strings reuses their memory from the call before. After a change
      // from text to a number, the old kept.text stays behind but is not read, because the kind is
      // compared first.
      kept.name.assign(args[i].first);
      kept.value = args[i].second;
      if (args[i].second.kind() == MessageValue::Kind::Text) {
        kept.text.assign(args[i].second.text());
        kept.value = MessageValue(std::string_view());  // the kept text is compared, not the view
      }
    }
    c.has_last = true;
  }
};

MessageFormatter::MessageFormatter() : impl_(std::make_unique<Impl>()) {}
MessageFormatter::~MessageFormatter() = default;

// Invalidates every Prepared pointer of this formatter; the raised generation tells their holders.
void MessageFormatter::Clear() {
  impl_->locales.clear();
  ++impl_->generation;
}

// For example, a holder that noted 1 sees 0 right after SetTimeZone and 2 after the next Prepare,
// so its old pointer matches neither.
std::uint64_t MessageFormatter::generation() const {
  // A new time zone drops what was prepared at the next Prepare; a holder of a prepared message
  // must see that now.
  return impl_->zone_generation == s_zoneGeneration ? impl_->generation : 0;
}

bool MessageFormatter::Parses(std::string_view locale, std::string_view message, std::string& error) {
  return Prepare(locale, message, error) != nullptr;
}

// Returns null and sets error when the pattern does not parse; on success error is left as it was.
MessageFormatter::Prepared* MessageFormatter::Prepare(std::string_view locale, std::string_view message,
                                                      std::string& error) {
  Impl::Compiled& c = impl_->Compile(locale, message);
  if (c.format) return &c;
  error = c.error;
  return nullptr;
}

bool MessageFormatter::Format(std::string_view locale, std::string_view message, const MessageArgs& args,
                              std::string& out, std::string& error) {
  Prepared* prepared = Prepare(locale, message, error);
  return prepared && Format(*prepared, args, out, error);
}

// Does not look at the time zone counter itself, so `c` must come from this formatter's present
// generation. The shared result buffer also means that one formatter serves one call at a time.
bool MessageFormatter::Format(Prepared& c, const MessageArgs& args, std::string& out, std::string& error) {
  if (Impl::SameAsLast(c, args)) {
    out.assign(c.last_out);
    return true;
  }
  // Names and values on the stack for the few arguments a text has; a short name fits in a
  // UnicodeString's own buffer.
  constexpr std::size_t kStack = MessageArgs::kInline;
  icu::UnicodeString stack_names[kStack];
  icu::Formattable stack_values[kStack];
  std::vector<icu::UnicodeString> heap_names;
  std::vector<icu::Formattable> heap_values;
  icu::UnicodeString* names = stack_names;
  icu::Formattable* values = stack_values;
  // Names and values are parallel arrays, so both move to the heap together when there are more
  // than kStack arguments.
  if (args.size() > kStack) {
    heap_names.resize(args.size());
    heap_values.resize(args.size());
    names = heap_names.data();
    values = heap_values.data();
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    names[i] = FromUtf8(args[i].first);
    const MessageValue& v = args[i].second;
    switch (v.kind()) {
      case MessageValue::Kind::Integer:
        // Passed as a 64-bit integer, because a double would round whole numbers above 2^53.
        values[i].setInt64(v.integer());
        break;
      case MessageValue::Kind::Double:
        values[i].setDouble(v.number());
        break;
      case MessageValue::Kind::Text:
        values[i].setString(FromUtf8(v.text()));
        break;
      case MessageValue::Kind::Date:
        // ICU takes a date as milliseconds since the start of 1970 UTC, so number() must already
        // be in that unit.
        values[i].setDate(v.number());
        break;
    }
  }
  // ICU appends to the result, so the text of the previous call has to go first.
  impl_->result.remove();
  UErrorCode status = U_ZERO_ERROR;
  c.format->format(names, values, static_cast<int32_t>(args.size()), impl_->result, status);
  // Returns before the last_ fields are touched, so the last good arguments and output still
  // belong together.
  if (U_FAILURE(status)) {
    error = u_errorName(status);
    return false;
  }
  // toUTF8String appends as well, hence the clear.
  c.last_out.clear();
  impl_->result.toUTF8String(c.last_out);
  Impl::KeepArgs(c, args);
  out.assign(c.last_out);
  return true;
}

bool MessageFormatter::SetTimeZone(std::string_view id) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(FromUtf8(id)));
  icu::UnicodeString found;
  // ICU answers an unknown id with the zone Etc/Unknown instead of null, so the id has to be
  // checked too; the default zone then stays as it was.
  if (!zone || zone->getID(found) == icu::UnicodeString(u"Etc/Unknown")) return false;
  // ICU takes ownership of the zone here, which is why it is released from the unique_ptr.
  icu::TimeZone::adoptDefault(zone.release());
  ++s_zoneGeneration;
  return true;
}

void MessageFormatter::SetDefaultLocale(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale =
      icu::Locale::forLanguageTag(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())), status);
  // A name that cannot be read leaves the default locale unchanged.
  if (U_SUCCESS(status)) icu::Locale::setDefault(locale, status);
}

}  // namespace Brambleworks::Localization
