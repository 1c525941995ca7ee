/*
 * Measures how far the enabled translation sources cover the phrases a scene uses, and renders the
 * result as a text report, JSON, and PO or CSV templates for translators. BuildCoverage runs
 * first: it gathers the phrases the localizers use and the texts the sources hold, then grades
 * each used phrase for each enabled locale along that locale's chain of parents. The renderers
 * read nothing but the finished CoverageReport, so they can run in whatever order and more than
 * once. The two sides meet on the phrase without its plural suffix, so held keys are reduced to it
 * before anything is compared.
 */
#include "brambleworks/scene/coverage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "brambleworks/core/csv_parser.h"
#include "brambleworks/core/phrase_key.h"
#include "brambleworks/core/plural_rules.h"
#include "brambleworks/core/po_parser.h"
#include "brambleworks/core/pseudo_locale.h"
#include "brambleworks/scene/base_translation_source.h"
#include "brambleworks/scene/catalog_merge.h"
#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/localizers.h"
#include "engine/scene.h"

namespace Brambleworks::Localization {

namespace {

// What the sources hold of one phrase in one locale: its plain text, texts by plural category,
// numbered forms (a PO catalogue's plural entries).
struct Held {
  // Set by a key without a suffix whatever its text holds: grading asks whether the entry is
  // there, not whether it has words.
  bool plain = false;
  std::string text;         // the plain text, else the text for "other", for translators
  unsigned categories = 0;  // bit c: a text under "<phrase>#<category c>"
  bool numbered = false;
};

// phrase -> locale name -> what the enabled sources hold. Locales are hashed: a wide file holds
// thousands for each phrase, and every enabled locale's walk looks them up.
using LocaleHoldings = std::unordered_map<std::string, Held, Source::TextHash, std::equal_to<>>;
using Holdings = std::map<std::string, LocaleHoldings, std::less<>>;

// Sources are walked one after another into the same maps, so flags from several sources add up,
// while a later source's plain text replaces an earlier one's. Texts are copied, so the result
// does not depend on the sources staying loaded.
Holdings CollectHoldings(const skimlark::Scene& scene) {
  Holdings held;
  for (auto* source : scene.components_of_type<Source::BaseTranslationSource>()) {
    if (!source->is_active_and_enabled()) continue;
    // Shared by both callbacks: the first sets the current key, the second files each text under
    // it. The walk must announce a key before its texts, or this pointer is still null, and the
    // key's characters must last until its texts are done, as key_kind is a view into them.
    LocaleHoldings* locales = nullptr;
    std::string_view key_kind;  // the key after its phrase: "", "#few", "[2]"
    source->WalkTexts(
        [&](std::string_view key) {
          // The phrase is taken as the start of the key, so its length marks where the suffix
          // begins: "items#few" gives "items" and "#few".
          std::string_view phrase = LocalizationService::ParsePluralKey(key).phrase;
          key_kind = key.substr(phrase.size());
          // A phrase met again, under another suffix or in another source, gets its existing
          // entry. Map nodes do not move on insertion, so the pointer holds while the walk goes
          // on.
          locales = &held.try_emplace(std::string(phrase)).first->second;
        },
        [&](std::string_view locale, std::string_view text) {
          // Looked up by view first, so a string is built just for a locale new to this phrase.
          auto found = locales->find(locale);
          if (found == locales->end()) found = locales->emplace(std::string(locale), Held{}).first;
          Held& h = found->second;
          if (key_kind.empty()) {
            h.plain = true;
            h.text = text;
          } else if (key_kind.front() == '[') {
            // A numbered form leaves only this mark; its text is not kept for translators.
            h.numbered = true;
          } else if (std::optional<PluralCategory> c = ParsePluralCategory(key_kind.substr(1))) {
            h.categories |= 1u << static_cast<unsigned>(*c);
            // Plain text outranks category texts, "other" replaces what another category left, and
            // the rest only fill a gap. Given "one", "other", then "few", the text of "other"
            // stays.
            if (!h.plain && (*c == PluralCategory::Other || h.text.empty())) h.text = text;
          }
        });
  }
  return held;
}

// Merges a use into its phrase's entry or appends a new one, so the list keeps the order of first
// use and holds each phrase once. The renderers inherit that order.
void AddUse(const skimlark::Component& localizer, const PhraseUse& use, std::vector<UsedPhrase>& used) {
  if (use.phrase.empty()) return;
  UsedPhrase* entry = nullptr;
  for (UsedPhrase& u : used)
    if (u.phrase == use.phrase) entry = &u;
  if (!entry) entry = &used.emplace_back(UsedPhrase{use.phrase, {}, false, {}});
  // One path per use: an object with two localizers for the same phrase appears twice.
  entry->objects.push_back(localizer.object().path());
  // One counted use makes the phrase counted for good; a later plain use does not undo it.
  entry->counted = entry->counted || use.counted;
}

// Every phrase a phrased localizer uses, in scene order.
std::vector<UsedPhrase> CollectUses(const skimlark::Scene& scene) {
  std::vector<UsedPhrase> used;
  scene.for_each_component([&](skimlark::Component& c) {
    for (const PhraseUseReader& read : PhraseUseReaders())
      if (std::optional<PhraseUse> use = read(c)) {
        AddUse(c, *use, used);
        // The first reader to recognise a component claims it, so a component adds at most one
        // phrase and the readers' order settles ties.
        break;
      }
  });
  return used;
}

// The locales a look-up in `locale` walks: itself, its neutral parents; for a pseudo-locale, the
// default locale's walk in their place.
std::vector<std::string> Walk(const LocaleDatabase& db, const std::string& locale,
                              const std::string& default_locale) {
  // The locale itself is always at index 0, known to the database or not. BuildCoverage relies on
  // this when it reads step 0 as the locale's own text.
  std::vector<std::string> names{locale};
  Locale::TextView parent = db[locale].Parent();
  // A database record of the same name takes precedence over the pseudo-locale and keeps its own
  // parents.
  if (!db.ContainsLocale(locale) && FindPseudoLocale(locale)) {
    names.push_back(default_locale);
    parent = db[default_locale].Parent();
  }
  // An unset or empty parent ends the walk; the step limit ends it when parents form a loop. If
  // "de-AT" has parent "de" and "de" has none, the result is "de-AT", "de".
  for (int step = 0; parent && !parent->empty() && step < 32; ++step) {
    const Locale& up = db[*parent];
    if (!up.Name()) break;
    // The record's own name is listed, not the spelling in the child's parent field, so holdings
    // are looked up as the database spells the locale.
    names.emplace_back(*up.Name());
    parent = up.Parent();
  }
  return names;
}

// Two of three phrases give "66.7". Coverage runs from 0 to 100, so "100.0" is the longest result:
// five characters, the width CoverageText pads to.
std::string Percent(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The text and JSON reports share these words, so changing one changes both outputs.
const char* StatusName(PhraseCoverage::Status status) {
  switch (status) {
    case PhraseCoverage::Status::Translated:
      return "translated";
    case PhraseCoverage::Status::Parent:
      return "parent";
    case PhraseCoverage::Status::Missing:
      break;
  }
  return "missing";
}

// A text on one line of the report: in quotes, its line breaks written as \n.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text)
    out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// A text found through a parent does not count as missing, and a report without locales gives
// false.
bool CoverageReport::any_missing() const {
  for (const LocaleCoverage& l : locales)
    if (l.missing > 0) return true;
  return false;
}

// Writes error on failure only, so a caller who tests it must pass it in empty. On failure the
// returned report has no phrases and no locales.
CoverageReport BuildCoverage(const skimlark::Scene& scene, std::string& error) {
  CoverageReport report;
  const LocalizationService* service = nullptr;
  // The first enabled service in component order is used; later ones are ignored.
  for (const LocalizationService* s : scene.components_of_type<LocalizationService>())
    if (!service && s->is_active_and_enabled()) service = s;
  if (!service) {
    error = "the scene has no enabled LocalizationService";
    return report;
  }
  const LocaleDatabase& db = service->localeDatabase();
  report.default_locale = service->_defaultLocale.Name().value_or("");

  report.used = CollectUses(scene);
  Holdings held = CollectHoldings(scene);

  const std::vector<std::string> default_walk = Walk(db, report.default_locale, report.default_locale);
  for (UsedPhrase& u : report.used) {
    auto it = held.find(u.phrase);
    // A phrase no source holds keeps an empty default text, and is graded missing in every locale
    // below.
    if (it == held.end()) continue;
    for (const std::string& name : default_walk) {
      auto found = it->second.find(name);
      // Unlike the grading, this walk passes over an empty text, because a translator needs words
      // to work from: a parent's wording is taken instead.
      if (found != it->second.end() && !found->second.text.empty()) {
        u.default_text = found->second.text;
        break;
      }
    }
  }

  for (const Locale& enabled : service->GetLocales()) {
    LocaleCoverage coverage;
    coverage.locale = enabled.Name().value_or("");
    // The same test as in Walk. The two must agree, or a locale would be labelled one way and
    // walked the other.
    coverage.pseudo = !db.ContainsLocale(coverage.locale) && FindPseudoLocale(coverage.locale);
    for (const auto& [category, sample] : PluralRules::For(coverage.locale, &db)->Categories())
      coverage.categories.push_back(category);
    // Where the service's look-up goes: the locale, then its neutral parents (a pseudo-locale:
    // the default locale's walk). The default locale's text is no fallback of another locale.
    const std::vector<std::string> walk = Walk(db, coverage.locale, report.default_locale);
    for (const UsedPhrase& u : report.used) {
      PhraseCoverage p{u.phrase, PhraseCoverage::Status::Missing, {}};
      auto it = held.find(u.phrase);
      // The first step of the walk where `found` holds; walk.size() for none.
      auto first_step = [&](auto found) {
        // The iterator is tested first because the phrase may be in no source, and its entry can't
        // be read then. The counter is a std::size_t so that both returns deduce the same type.
        for (std::size_t i = 0; it != held.end() && i < walk.size(); ++i)
          if (auto h = it->second.find(walk[i]); h != it->second.end() && found(h->second)) return i;
        return walk.size();
      };
      // The final answer for an uncounted phrase, and the fallback for each category of a counted
      // one.
      std::size_t step = first_step([](const Held& h) { return h.plain; });
      if (u.counted) {
        // A count's text: its category's, else "other", else a numbered form, at the first step
        // having one; else the plain phrase. Every category the locale uses must find one.
        std::size_t last = 0;
        for (PluralCategory c : coverage.categories) {
          const unsigned bits =
              1u << static_cast<unsigned>(c) | 1u << static_cast<unsigned>(PluralCategory::Other);
          // A category's own text and "other" are weighed at the same step, so a locale's own
          // "other" is chosen before its parent's exact category.
          std::size_t at = first_step([bits](const Held& h) { return (h.categories & bits) || h.numbered; });
          // The worst category decides. With the walk "de-AT", "de", a "one" text in "de-AT" and
          // an "other" text in "de", "one" is found at step 0 and "other" at 1, so the phrase
          // counts as parent. A category that finds nothing, with no plain phrase either, gives
          // walk.size(), which is missing.
          last = std::max(last, at < walk.size() ? at : step);
        }
        // Without categories the loop leaves last at 0, which would read as translated, so the
        // plain phrase decides.
        step = coverage.categories.empty() ? step : last;
      }
      if (step < walk.size()) {
        p.status = step == 0 ? PhraseCoverage::Status::Translated : PhraseCoverage::Status::Parent;
        if (step > 0) p.via = walk[step];
      }
      // The conditional picks the counter itself, not a copy, so each phrase raises exactly one of
      // the three.
      ++(p.status == PhraseCoverage::Status::Translated ? coverage.translated
         : p.status == PhraseCoverage::Status::Parent   ? coverage.parent
                                                        : coverage.missing);
      coverage.phrases.push_back(std::move(p));
    }
    // Texts from a parent are left out of the percentage: of four phrases, three own and one
    // through a parent give 75. The test avoids dividing by zero.
    if (!report.used.empty())
      coverage.percent = 100.0 * coverage.translated / static_cast<double>(report.used.size());
    report.locales.push_back(std::move(coverage));
  }

  // The map is ordered, so unused phrases come out sorted, and one held only under plural keys is
  // listed once, without its suffix.
  for (const auto& [phrase, locales] : held) {
    bool used = false;
    for (const UsedPhrase& u : report.used) used = used || u.phrase == phrase;
    if (!used) report.unused.push_back(phrase);
  }
  return report;
}

std::string CoverageText(const CoverageReport& report) {
  std::string out = std::to_string(report.used.size()) + " phrases used, " +
                    std::to_string(report.locales.size()) + " locales enabled, default " +
                    report.default_locale + "\n";
  for (const LocaleCoverage& l : report.locales) {
    std::string percent = Percent(l.percent);
    // Pads the locale to eight columns but keeps at least one space: "fr" gets six, a name of
    // eight or more characters gets one. The percentage is right-aligned, so "75.0" gets one space
    // before it.
    out += l.locale + std::string(l.locale.size() < 8 ? 8 - l.locale.size() : 1, ' ') +
           std::string(percent.size() < 5 ? 5 - percent.size() : 0, ' ') + percent +
           "% translated: " + std::to_string(l.translated) + " own, " + std::to_string(l.parent) +
           " through a parent, " + std::to_string(l.missing) + " missing" +
           (l.pseudo ? " (a pseudo-locale: its texts are made from " + report.default_locale + "'s)" : "") +
           "\n";
    for (const PhraseCoverage& p : l.phrases) {
      if (p.status == PhraseCoverage::Status::Translated) continue;
      // A pseudo-locale normally draws on the default locale, one step along its walk, so listing
      // those phrases would bury the missing ones.
      if (l.pseudo && p.status == PhraseCoverage::Status::Parent) continue;
      out += "  " + std::string(StatusName(p.status)) + " " + ReadableKey(p.phrase);
      if (!p.via.empty()) out += " (from " + p.via + ")";
      if (p.status == PhraseCoverage::Status::Missing)
        for (const UsedPhrase& u : report.used)
          if (u.phrase == p.phrase && !u.default_text.empty())
            out += " (" + report.default_locale + ": " + Quoted(u.default_text) + ")";
      out += "\n";
    }
  }
  out += "unused phrases:";
  for (const std::string& phrase : report.unused) out += " " + ReadableKey(phrase);
  out += report.unused.empty() ? " none\n" : "\n";
  return out;
}

std::string CoverageJson(const CoverageReport& report) {
  nlohmann::ordered_json json;
  json["default"] = report.default_locale;
  nlohmann::ordered_json used = nlohmann::ordered_json::array();
  for (const UsedPhrase& u : report.used)
    used.push_back({{"phrase", u.phrase}, {"objects", u.objects}, {"counted", u.counted}});
  json["used"] = std::move(used);
  nlohmann::ordered_json locales = nlohmann::ordered_json::array();
  for (const LocaleCoverage& l : report.locales) {
    nlohmann::ordered_json phrases = nlohmann::ordered_json::array();
    for (const PhraseCoverage& p : l.phrases) {
      // A braced list whose items are all pairs starting with a string becomes a JSON object, not
      // an array. "via" is left out when empty, so readers must treat it as optional.
      nlohmann::ordered_json entry = {{"phrase", p.phrase}, {"status", StatusName(p.status)}};
      if (!p.via.empty()) entry["via"] = p.via;
      phrases.push_back(std::move(entry));
    }
    locales.push_back({{"locale", l.locale},
                       {"pseudo", l.pseudo},
                       {"percent", std::round(l.percent * 10.0) / 10.0},
                       {"translated", l.translated},
                       {"parent", l.parent},
                       {"missing", l.missing},
                       {"phrases", std::move(phrases)}});
  }
  json["locales"] = std::move(locales);
  json["unused"] = report.unused;
  // Written on one line with non-ASCII text unescaped. Invalid UTF-8 in a phrase or path becomes a
  // replacement character; the library's default handler would throw.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string PoTemplate(const CoverageReport& report) {
  // The entry with an empty msgid is the PO header, so it has to come before the phrases.
  std::string out = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  // As gettext's templates do: the translator fills this in when the file has plural entries.
  for (const UsedPhrase& u : report.used)
    if (u.counted) {
      out += "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n";
      break;
    }
  for (const UsedPhrase& u : report.used) {
    out += "\n";
    if (!u.default_text.empty()) {
      std::string_view text = u.default_text;
      // One comment line per line of the text.
      for (std::size_t start = 0; start <= text.size();) {
        // The loop also runs when start equals the text's size, so a final line break yields one
        // more, empty comment line: "a\n" gives two.
        std::size_t end = text.find('\n', start);
        std::string line(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        std::replace(line.begin(), line.end(), '\r', ' ');  // a CR would end the comment line
        out += "#. " + line + "\n";
        if (end == std::string_view::npos) break;
        start = end + 1;
      }
    }
    for (std::string object : u.objects) {
      // A reference is one comment line, whatever the object's name holds.
      for (char& c : object)
        if (c == '\n' || c == '\r') c = ' ';
      out += "#: " + object + "\n";
    }
    std::string_view id = u.phrase;
    // A key with a context is split at the first separator, and msgctxt goes before msgid as the
    // PO format requires.
    std::size_t separator = id.find(Source::kPoContextSeparator);
    if (separator != std::string_view::npos) {
      out += "msgctxt " + Source::po_string_literal(id.substr(0, separator)) + "\n";
      id = id.substr(separator + 1);
    }
    out += "msgid " + Source::po_string_literal(id) + "\n";
    if (u.counted)
      out += "msgid_plural " + Source::po_string_literal(id) + "\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n";
    else
      out += "msgstr \"\"\n";
  }
  return out;
}

std::string CsvTemplate(const CoverageReport& report) {
  // A context column when some phrase has a context (csv_parser.h).
  const bool contexts = std::any_of(report.used.begin(), report.used.end(),
                                    [](const UsedPhrase& u) { return !SplitKey(u.phrase).context.empty(); });
  std::string out = "phrase";
  if (contexts) out += "," + std::string(Source::kContextColumn);
  for (const LocaleCoverage& l : report.locales) out += "," + CsvCell(l.locale);
  out += "\n";
  // One comma per locale: with three locales, ",,," ends the key's cell and leaves three empty
  // ones, matching the header.
  std::string empty_cells(report.locales.size(), ',');
  auto row = [&](std::string_view key, std::string_view suffix) {
    const KeyParts parts = SplitKey(key);
    out += CsvCell(std::string(parts.phrase) + std::string(suffix));
    // Follows the same flag as the header; otherwise the locale cells would shift by one column.
    if (contexts) out += "," + CsvCell(parts.context);
    out += empty_cells + "\n";
  };
  for (const UsedPhrase& u : report.used) {
    if (!u.counted) {
      row(u.phrase, "");
      continue;
    }
    // Every category some enabled locale uses for whole numbers.
    std::set<PluralCategory> categories;
    for (const LocaleCoverage& l : report.locales)
      categories.insert(l.categories.begin(), l.categories.end());
    for (PluralCategory c : categories)
      row(u.phrase,
          std::string(1, LocalizationService::kPluralSeparator) + std::string(PluralCategoryName(c)));
  }
  return out;
}

}  // namespace Brambleworks::Localization
