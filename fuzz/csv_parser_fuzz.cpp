// Feeds arbitrary bytes to the CSV translation parser: it must never crash, and every problem it
// reports must point at a line of the input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brambleworks/core/csv_parser.h"

using namespace Brambleworks::Localization::Source;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TranslationParse parse = parse_csv_translations(text, "fuzz.csv");
  long lines = 1 + std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');
  for (const ParseProblem& p : parse.problems)
    if (p.line < 1 || p.line > lines) std::abort();
  for (const auto& [phrase, texts] : parse.translations) {
    if (phrase.empty() || !is_valid_utf8(phrase)) std::abort();
    for (const auto& [locale, value] : texts)
      if (locale.empty() || value.empty() || !is_valid_utf8(value)) std::abort();
  }
  return 0;
}
