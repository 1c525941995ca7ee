/*
 * Wraps the culture name reported by the current host services in a CultureInfo.
 */
#include "brambleworks/core/culture_util.h"

#include "brambleworks/core/host_services.h"

namespace Brambleworks::Localization {

CultureInfo CultureUtil::SystemCultureInfo() { return CultureInfo{GetHostServices().CurrentCulture()}; }

}  // namespace Brambleworks::Localization
