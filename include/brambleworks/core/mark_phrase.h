#pragma once

// A marker for phrase keys that code looks up through a key it builds at run time ("color_" +
// name): writing each possible key once as MarkPhrase("color_red") lets `locale-db extract` find
// it, as it finds the literal keys of the service's look-ups.

#include <string_view>

namespace Brambleworks::Localization {

/// `phrase`, unchanged; its only effect is to mark the literal for `locale-db extract`.
constexpr std::string_view MarkPhrase(std::string_view phrase) { return phrase; }

}  // namespace Brambleworks::Localization
