#pragma once

// Helpers for the localization tests: the package's static lines carry a configurable prefix, so
// tests match messages at the end of a line; records compare by all seven fields.

#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/locale.h"
#include "engine/log.h"

namespace localization_test {

/// The texts of the captured lines of `type`, in order.
inline std::vector<std::string> Messages(const skimlark::LogCapture& capture, skimlark::LogType type) {
  std::vector<std::string> out;
  for (const skimlark::LogLine& line : capture.lines()) {
    if (line.type == type) out.push_back(line.text);
  }
  return out;
}

/// Whether some captured line of `type` ends with `message`.
inline bool Logged(const skimlark::LogCapture& capture, skimlark::LogType type, std::string_view message) {
  for (const skimlark::LogLine& line : capture.lines()) {
    if (line.type == type && line.text.ends_with(message)) return true;
  }
  return false;
}

/// Whether two records agree in all seven fields (Locale's own equality looks at names only).
inline bool SameRecord(const Brambleworks::Localization::Locale& a,
                       const Brambleworks::Localization::Locale& b) {
  return a.Name() == b.Name() && a.EnglishName() == b.EnglishName() && a.NativeName() == b.NativeName() &&
         a.Iso() == b.Iso() && a.Parent() == b.Parent() && a.IsRTL() == b.IsRTL() &&
         a.IsNeutral() == b.IsNeutral();
}

}  // namespace localization_test
