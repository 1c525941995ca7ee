/*
 * Wraps the culture name the platform currently reports in a CultureInfo, unchanged.
 */
#include "localization/culture_util.h"

#include "engine/platform.h"

namespace Brambleworks::Localization {

CultureInfo CultureUtil::SystemCultureInfo() {
  return CultureInfo{engine::Platform::instance().current_culture};
}

}  // namespace Brambleworks::Localization
