// The core on its own: a CSV table of texts, a switch of locale, a plural and a context.
#include <cstdio>
#include <string>
#include <string_view>

#include "brambleworks/core/composite_format.h"
#include "brambleworks/core/csv_parser.h"
#include "brambleworks/core/locales_data.h"
#include "brambleworks/core/phrase_resolver.h"

using namespace Brambleworks::Localization;

namespace {

// An empty cell stores no text, so under fr-CA "title" falls back to the fr column while "car"
// finds its own "Char". "open" appears twice, told apart only by its context.
constexpr std::string_view kTexts =
    "phrase,context,en,fr,fr-CA\n"
    "title,,Treasure hunt,Chasse au trésor,\n"
    "coins#one,,{0} coin,{0} pièce,\n"
    "coins#other,,{0} coins,{0} pièces,\n"
    "open,verb,Open,Ouvrir,\n"
    "open,adjective,Open,Ouvert,\n"
    "car,,Car,Voiture,Char\n";

// Needs a non-empty chain because it reads front(); main sets a locale before each call. For 3
// coins in French, the plural look-up picks "{0} pièces" and Format makes it "3 pièces".
void Show(const PhraseResolver& resolver) {
  // Copies the view into a string because printf needs a terminating null, which a view doesn't
  // promise.
  auto text = [](std::optional<std::string_view> found) { return std::string(found.value_or("(none)")); };
  std::printf("[%s] %s | %s | %s | %s %s\n", resolver.Chain().front().c_str(),
              text(resolver.Find("title")).c_str(),
              Brambleworks::Common::Format(text(resolver.FindPlural("coins", 3)), 3).c_str(),
              text(resolver.Find("car")).c_str(), text(resolver.Find("verb", "open")).c_str(),
              text(resolver.Find("adjective", "open")).c_str());
}

}  // namespace

int main() {
  Source::TranslationParse parse = Source::parse_csv_translations(kTexts, "texts.csv");
  for (const Source::ParseProblem& problem : parse.problems)
    std::fprintf(stderr, "%s\n", problem.to_string().c_str());
  // Only the translations are moved out; parse.problems is still read for the exit status.
  TableSource texts(std::move(parse.translations));

  PhraseResolver resolver(*Database::LocalesData::database());
  resolver.AddSource(texts);
  int changes = 0;
  resolver.Subscribe([&changes] { ++changes; });

  resolver.SetLocale("en");
  Show(resolver);
  resolver.SetLocale("fr-CA");  // its own "car", the rest from its neutral parent fr
  Show(resolver);
  std::printf("changes heard: %d\n", changes);
  return parse.problems.empty() ? 0 : 1;
}
