#include "brambleworks/core/locale.h"

#include <gtest/gtest.h>

#ifdef SKIMLARK_ICU
#include <unicode/locid.h>
#endif
#include <utility>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "brambleworks/core/composite_format.h"
#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/locales_data.h"
#include "brambleworks/core/to_string_exts.h"
#include "engine/platform.h"
#include "locale_storage.h"

namespace Brambleworks::Localization {
namespace {

TEST(Locale, NormalizesWithoutRegardToCulture) {
  struct Case {
    OptionalText text;
    std::string normalized;
  } cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"FR-ca", "fr-ca"},
      {"French (Canada)", "french (canada)"},
      {"ÉCOLE Ñ", "école ñ"},
      {"ΣΟΦΙΑ", "σοφια"},
      {"Азәрбајҹан", "азәрбајҹан"},
      {"IT", "it"},
      {"İT", "i\u0307t"},  // dotted capital I keeps its dot as a combining mark in the root mapping
      // Tails of four to seven characters after whole words, the letters' neighbours among them;
      // and ASCII at both ends of a long rest after a word that is not.
      {"AZ@[", "az@["},
      {"ABCDEFGH`{AZ", "abcdefgh`{az"},
      {"ABCDEFGHIJKLMNO", "abcdefghijklmno"},
      {"NORWEGIAN BOKMÅL (NORWAY)", "norwegian bokmål (norway)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Locale::NormalizeLocaleName(c.text), c.normalized) << c.normalized;
    // The key hashes its lower-case form in the same pass: the same hash as of the finished text.
    NormalizedKey key(c.text.value_or(""));
    EXPECT_EQ(key.view(), c.normalized);
    EXPECT_EQ(key.hash(), detail::TextIndex::Hash(c.normalized)) << c.normalized;
  }
  // Words of eight, then a non-ASCII word or tail at each place the word loop can stop.
  for (const char* text : {"ABCDEFGH", "ABCDEFGHI", "ABCDEFGHÉCOLE", "ABCDEFGHIJKLMNOÉ", "ABCDEFG", "É"}) {
    NormalizedKey key(text);
    EXPECT_EQ(key.hash(), detail::TextIndex::Hash(key.view())) << text;
  }

  // Every size up to five words, ASCII (the letters' neighbours among the characters) and with a
  // Latin-1 capital first, in the middle and last: each path that a size or a character takes.
  const std::string_view ascii = "Az@[`{MZ-9 (", lowered = "az@[`{mz-9 (";
  for (std::size_t size = 1; size <= 40; ++size) {
    std::string text, normalized;
    for (std::size_t i = 0; i < size; ++i) {
      text += ascii[i % ascii.size()];
      normalized += lowered[i % lowered.size()];
    }
    for (std::size_t at : {std::string_view::npos, std::size_t{0}, size / 2, size - 1}) {
      std::string withLatin = text, withLatinLowered = normalized;
      if (at != std::string_view::npos) {
        withLatin.replace(at, 1, "É");
        withLatinLowered.replace(at, 1, "é");
      }
      NormalizedKey key(withLatin);
      EXPECT_EQ(key.view(), withLatinLowered) << withLatin;
      EXPECT_EQ(key.hash(), detail::TextIndex::Hash(withLatinLowered)) << withLatin;
    }
  }

  std::string long_ascii(200, 'A');
  EXPECT_EQ(NormalizedKey(long_ascii).view(), std::string(200, 'a'));
  EXPECT_EQ(NormalizedKey("Zh-HANT").view(), "zh-hant");
  // Invalid UTF-8 is mapped, not rejected.
  EXPECT_FALSE(Locale::NormalizeLocaleName(std::string_view("\xC3\x28\xFF")).empty());
}

TEST(Locale, TurkishCultureStillFindsItalian) {
#ifdef SKIMLARK_ICU
  icu::Locale previous = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
#endif
  skimlark::Platform::instance().current_culture = "tr-TR";
  // Not every machine has a Turkish C locale; ICU's default locale is set either way.
  std::string c_locale = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "tr_TR.UTF-8");

  const LocaleDatabase& db = *Database::LocalesData::database();
  EXPECT_EQ(db["IT"].Name(), "it");
  EXPECT_EQ(db["IT-IT"].Name(), "it-IT");
  EXPECT_TRUE(db.ContainsLocale("ITALIAN"));
  EXPECT_EQ(Locale::NormalizeLocaleName(std::string_view("TIGRINYA (ERITREA)")), "tigrinya (eritrea)");

  std::setlocale(LC_ALL, c_locale.c_str());
  skimlark::Platform::instance().current_culture = "en-US";
#ifdef SKIMLARK_ICU
  icu::Locale::setDefault(previous, status);
#endif
}

TEST(Locale, EqualityIsByExactName) {
  Locale full("fr-FR", "French (France)", "français (France)", false, "fr", "fra", false);
  EXPECT_EQ(full, Locale("fr-FR", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false));
  EXPECT_NE(full, Locale("fr-fr", "French (France)", "français (France)", false, "fr", "fra", false));
  EXPECT_EQ(EmptyLocale(), Locale());
  EXPECT_NE(EmptyLocale(), Locale("", "", "", false, "", "", false));  // null is not empty
  EXPECT_EQ(full.ToString(), "fr-FR");
  EXPECT_EQ(EmptyLocale().ToString(), std::nullopt);
}

TEST(Locale, ListsPrintTheirNames) {
  using Common::ToStringExts;
  const Locale fr("fr", "French", "français", true, "", "fra", false);
  const Locale de("de", "German", "Deutsch", true, "", "deu", false);
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<Locale>{}), "[]");
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<Locale>{fr, de}), "[fr, de]");
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<Locale>{fr, EmptyLocale(), de}), "[fr, , de]");
  EXPECT_EQ(ToStringExts::ToStringExt(std::vector<std::reference_wrapper<const Locale>>{de, fr}), "[de, fr]");
  EXPECT_EQ(Common::Format("{0}!", fr), "fr!");
}

TEST(Locale, EmptyLocaleHasNullTextsAndNoFlags) {
  const Locale& empty = EmptyLocale();
  EXPECT_FALSE(empty.Name() || empty.EnglishName() || empty.NativeName() || empty.Iso() || empty.Parent());
  EXPECT_FALSE(empty.IsNeutral() || empty.IsRTL());
  EXPECT_EQ(empty.NormalizedName(), "");
  EXPECT_EQ(empty.NormalizedEnglishName(), "");
}

TEST(Locale, ConversionWithoutServiceGivesStandAloneRecord) {
  // Earlier tests in the same process may have installed a service's hook.
  const auto saved = std::exchange(Locale::ServiceDatabaseHook, nullptr);
  for (const OptionalText& text : {OptionalText("xx"), OptionalText("fr"), OptionalText()}) {
    Locale converted = Locale::FromString(text);
    EXPECT_EQ(converted.Name(), text);
    EXPECT_EQ(converted.EnglishName(), "_");
    EXPECT_EQ(converted.NativeName(), "_");
    EXPECT_EQ(converted.Iso(), "_");
    EXPECT_EQ(converted.Parent(), "_");
    EXPECT_FALSE(converted.IsNeutral() || converted.IsRTL());
  }
  Locale::ServiceDatabaseHook = saved;
}

TEST(Locale, ConversionUsesTheServiceDatabase) {
  Locale::ServiceDatabaseHook = [] {
    return static_cast<const LocaleDatabase*>(Database::LocalesData::database().get());
  };
  Locale french = Locale::FromString("French (Canada)");
  Locale unknown = Locale::FromString("xx");
  Locale::ServiceDatabaseHook = nullptr;

  EXPECT_EQ(french.Name(), "fr-CA");
  EXPECT_EQ(french.Parent(), "fr");
  EXPECT_EQ(unknown.Parent(), "_");
}

}  // namespace
}  // namespace Brambleworks::Localization
