#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Brambleworks::Localization {

class LocaleDatabase;
namespace Database {
struct BuiltInTables;
}

/// A text that may be null; null and empty are told apart.
using OptionalText = std::optional<std::string>;

/// One locale ("fr", "az-Cyrl", "fr-CA"): its names, three-letter code, parent and two flags.
/// A plain value: copied on assignment, equal to another by exact name only. A record of the
/// built-in table (and every copy of one) reads its texts from the table's constant rows the
/// first time any of them is asked for, so the table costs nothing until a record is read; like
/// the database, such a record is read from the main thread only.
class Locale {
 public:
  /// The empty record: every text null, both flags false.
  // Not "= default": value-initialising a record (as emplace_back() does) would first zero all
  // of its bytes.
  Locale() {}
  /// All seven values, in this order (not the order of the fields).
  Locale(OptionalText name, OptionalText englishName, OptionalText nativeName, bool isNeutral,
         OptionalText parent, OptionalText iso, bool isRTL);

  /// A view of a text that may be null (nullopt).
  using TextView = std::optional<std::string_view>;
  /// Selects the constructor that copies the texts from views, for readers that hold them elsewhere.
  struct CopyTexts {};
  /// The same seven values, the texts copied from views straight into the record.
  Locale(CopyTexts, TextView name, TextView englishName, TextView nativeName, bool isNeutral, TextView parent,
         TextView iso, bool isRTL);

  /// The locale code as stored, such as "fr-CA"; its letter case is kept.
  const OptionalText& Name() const {
    FillFromTable();
    return name;
  }
  /// Display name in English, such as "French (Canada)".
  const OptionalText& EnglishName() const {
    FillFromTable();
    return englishName;
  }
  /// Display name in the locale's own language and script (travels with the record).
  const OptionalText& NativeName() const {
    FillFromTable();
    return nativeName;
  }
  /// Three-letter language code, such as "fra" (travels with the record).
  const OptionalText& Iso() const {
    FillFromTable();
    return iso;
  }
  /// Name of the parent locale; null or empty for a locale without parent.
  const OptionalText& Parent() const {
    FillFromTable();
    return parent;
  }
  /// Whether the locale is a language without a region (a neutral parent of regional ones).
  bool IsNeutral() const { return isNeutral; }
  /// Whether the locale's script runs right to left.
  bool IsRTL() const { return isRTL; }

  /// The database key of the name: lower case, never null.
  std::string NormalizedName() const { return NormalizeLocaleName(Name()); }
  /// The database key of the English name: lower case, never null.
  std::string NormalizedEnglishName() const { return NormalizeLocaleName(EnglishName()); }

  /// "" for a null or empty text, else its lower-case form by Unicode's default case mapping,
  /// the same under every culture ("IT" is "it" under a Turkish culture too).
  ///@{
  static std::string NormalizeLocaleName(const OptionalText& localeName);
  static std::string NormalizeLocaleName(std::string_view localeName);
  ///@}

  /// True when both names are equal by exact, case-sensitive comparison (two nulls are equal).
  bool Equals(const Locale& other) const { return Name() == other.Name(); }
  /// As Equals.
  friend bool operator==(const Locale& a, const Locale& b) { return a.Equals(b); }

  /// The text form: the name (null when the name is null).
  const OptionalText& ToString() const { return Name(); }

  /// Converts a text to a locale: the record of the registered localization service's database
  /// when that database contains `str`, otherwise a stand-alone record named `str` whose other
  /// texts are "_" and whose flags are false.
  static Locale FromString(const OptionalText& str);

  /// Gives the database of the registered localization service, or null when none is
  /// registered. Set by the service; unset, every conversion gives a stand-alone record.
  ///@{
  using DatabaseHook = const LocaleDatabase* (*)();
  static inline DatabaseHook ServiceDatabaseHook = nullptr;
  ///@}

  /// Copies and moves of every member: a copy of a built-in record reads the same row, which
  /// outlives every copy.
  ///@{
  Locale(const Locale& other) = default;
  Locale(Locale&& other) noexcept = default;
  Locale& operator=(const Locale& other) = default;
  Locale& operator=(Locale&& other) noexcept = default;
  ///@}
  ~Locale() = default;

 private:
  friend struct Database::BuiltInTables;
  friend class LocaleDatabase;

  // The texts, in this order.
  enum Text { kName, kEnglishName, kNativeName, kIso, kParent, kTexts };

  // The record of row `row` of the built-in table: its flags now, its texts on first read.
  constexpr Locale(std::uint16_t row, bool isNeutral, bool isRTL)
      : isRTL(isRTL), isNeutral(isNeutral), tableRow(static_cast<std::uint16_t>(row + 1)) {}

  void FillFromTable() const {
    if (tableRow != 0) TakePendingTexts();
  }
  void TakePendingTexts() const;
  // One text without taking the pending ones: what the database reads while it indexes.
  TextView View(Text which) const;
  OptionalText& Own(Text which) const;

  // Mutable only for the first read of a built-in record, which fills them once from its row.
  mutable OptionalText name;
  mutable OptionalText englishName;
  mutable OptionalText nativeName;
  mutable OptionalText iso;
  mutable OptionalText parent;
  bool isRTL = false;
  bool isNeutral = false;
  // 1 + the built-in table's row whose texts this record has yet to take; 0 when it has none.
  mutable std::uint16_t tableRow = 0;
};

/// The shared record that lookups yield when they find nothing: texts null, flags false.
const Locale& EmptyLocale();

namespace detail {
/// Writes the lower-case form of `text` to `out` (room for text.size() characters) when the text
/// holds only ASCII and Latin-1 characters, whose lower-case forms have the same length; returns
/// false, with `out` unspecified, for any other text, which needs the full case mapping. With
/// `hash`, also sets it to the database index's hash of the lower-case form, computed in the same
/// pass.
bool LowerSimpleText(std::string_view text, char* out, std::uint64_t* hash = nullptr);
}  // namespace detail

/// The key of `text` for lookups without building a string when the text is ASCII: holds the
/// lower-case form in a small inline buffer, or in a string for long or non-ASCII text, and the
/// database index's hash of it.
class NormalizedKey {
 public:
  /// The key of `text`.
  explicit NormalizedKey(std::string_view text);
  NormalizedKey(const NormalizedKey&) = delete;
  NormalizedKey& operator=(const NormalizedKey&) = delete;

  /// The lower-case form.
  std::string_view view() const { return view_; }
  /// The index's hash of the lower-case form.
  std::uint64_t hash() const { return hash_; }

 private:
  static constexpr std::size_t kInline = 96;
  char buffer_[kInline];
  std::string long_;
  std::string_view view_;
  std::uint64_t hash_ = 0;
};

}  // namespace Brambleworks::Localization
