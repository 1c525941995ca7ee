#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Brambleworks::Localization {

class LocaleDatabase;
namespace Database {
struct BuiltInTables;
}

/// A text that may be null; null and empty are told apart.
using OptionalText = std::optional<std::string>;

/// One locale ("fr", "az-Cyrl", "fr-CA"): its names, three-letter code, parent and two flags.
/// A plain value: copied on assignment, equal to another by exact name only. A record views its
/// five texts in one immutable block that it shares with its copies and that lives as long as
/// any of them: its own, a whole JSON load's, or the built-in table's constants. A copy never
/// copies a text, and a view it gives out holds while the record or a copy of it lives.
class Locale {
 public:
  /// A view of a text that may be null (nullopt).
  using TextView = std::optional<std::string_view>;
  /// The five texts of a record, each of which may be null.
  struct Texts {
    /// The texts, in this order.
    ///@{
    TextView name, englishName, nativeName, iso, parent;
    ///@}
  };

  /// The empty record: every text null, both flags false.
  Locale() = default;
  /// All seven values, in this order (not the order of the fields); the texts are copied into a
  /// block of the record's own.
  Locale(TextView name, TextView englishName, TextView nativeName, bool isNeutral, TextView parent,
         TextView iso, bool isRTL);
  /// Selects the constructor that copies the texts from views, for readers that hold them elsewhere.
  struct CopyTexts {};
  /// The same seven values, the texts copied from views.
  Locale(CopyTexts, TextView name, TextView englishName, TextView nativeName, bool isNeutral, TextView parent,
         TextView iso, bool isRTL)
      : Locale(name, englishName, nativeName, isNeutral, parent, iso, isRTL) {}
  /// The record of `texts`, which `owner` keeps alive (a block that several records share).
  Locale(const Texts& texts, std::shared_ptr<const void> owner, bool isNeutral, bool isRTL)
      : texts_(&texts), owner_(std::move(owner)), isRTL(isRTL), isNeutral(isNeutral) {}

  /// The locale code as stored, such as "fr-CA"; its letter case is kept.
  TextView Name() const { return texts_->name; }
  /// Display name in English, such as "French (Canada)".
  TextView EnglishName() const { return texts_->englishName; }
  /// Display name in the locale's own language and script (travels with the record).
  TextView NativeName() const { return texts_->nativeName; }
  /// Three-letter language code, such as "fra" (travels with the record).
  TextView Iso() const { return texts_->iso; }
  /// Name of the parent locale; null or empty for a locale without parent.
  TextView Parent() const { return texts_->parent; }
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
  static std::string NormalizeLocaleName(const TextView& localeName) {
    return localeName ? NormalizeLocaleName(*localeName) : std::string();
  }
  static std::string NormalizeLocaleName(std::string_view localeName);
  ///@}

  /// True when both names are equal by exact, case-sensitive comparison (two nulls are equal).
  bool Equals(const Locale& other) const { return Name() == other.Name(); }
  /// As Equals.
  friend bool operator==(const Locale& a, const Locale& b) { return a.Equals(b); }

  /// The text form: the name (null when the name is null).
  TextView ToString() const { return Name(); }

  /// Converts a text to a locale: the record of the registered localization service's database
  /// when that database contains `str`, otherwise a stand-alone record named `str` whose other
  /// texts are "_" and whose flags are false.
  static Locale FromString(const TextView& str);

  /// Gives the database of the registered localization service, or null when none is
  /// registered. Set by the service; unset, every conversion gives a stand-alone record.
  ///@{
  using DatabaseHook = const LocaleDatabase* (*)();
  static inline DatabaseHook ServiceDatabaseHook = nullptr;
  ///@}

 private:
  friend struct Database::BuiltInTables;

  // A record of the built-in table, whose texts are constants.
  constexpr Locale(const Texts& texts, bool isNeutral, bool isRTL)
      : texts_(&texts), isRTL(isRTL), isNeutral(isNeutral) {}

  static constexpr Texts kNoTexts{};
  // Never null; `owner_` keeps them alive, and is empty for constant texts.
  const Texts* texts_ = &kNoTexts;
  std::shared_ptr<const void> owner_;
  bool isRTL = false;
  bool isNeutral = false;
};

/// The shared record that lookups yield when they find nothing: texts null, flags false.
const Locale& EmptyLocale();

}  // namespace Brambleworks::Localization
