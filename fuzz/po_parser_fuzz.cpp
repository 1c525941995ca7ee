// Feeds arbitrary bytes to the PO parser: it must never crash, every problem must point at a line
// of the input, and every stored text must be UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brambleworks/core/po_parser.h"

using namespace Brambleworks::Localization::Source;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  PoParse parse = parse_po(text, "fuzz.po");
  // Lines end at LF, CRLF or a lone CR.
  long lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  for (const ParseProblem& p : parse.problems)
    if (p.line < 1 || p.line > lines) std::abort();
  for (const auto& [phrase, texts] : parse.translations)
    for (const auto& [locale, value] : texts)
      if (value.empty() || !is_valid_utf8(value) || !is_valid_utf8(phrase)) std::abort();
  return 0;
}
