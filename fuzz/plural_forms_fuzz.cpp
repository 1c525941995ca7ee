// Feeds arbitrary bytes to the Plural-Forms reader: parsing must stay bounded and never crash, and
// every count must give an index below nplurals.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "brambleworks/core/plural_forms.h"

using namespace Brambleworks::Localization::Source;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = PluralForms::Parse(text);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    if (error->empty()) std::abort();
    return 0;
  }
  const PluralForms& forms = std::get<PluralForms>(parsed);
  if (forms.nplurals() < 1 || forms.nplurals() > PluralForms::kMaxForms) std::abort();
  for (unsigned long n : {0UL, 1UL, 2UL, 5UL, 11UL, 21UL, 100UL, 1000001UL, ~0UL})
    if (forms.Index(n) >= forms.nplurals()) std::abort();
  return 0;
}
