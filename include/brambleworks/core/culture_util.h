#pragma once

#include <string>

namespace Brambleworks::Localization {

/// A culture as the platform reports it.
struct CultureInfo {
  /// A tag of language, optional script and optional region joined by hyphens ("en-US").
  std::string Name;
};

/// The platform's culture for automatic locale detection.
class CultureUtil {
 public:
  /// The culture the platform reports as current for the running program.
  static CultureInfo SystemCultureInfo();
};

}  // namespace Brambleworks::Localization
