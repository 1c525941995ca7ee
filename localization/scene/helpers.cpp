/*
 * Reads the edit-mode flag from the process-wide platform at each call.
 */
#include "brambleworks/scene/helpers.h"

#include "engine/platform.h"

namespace Brambleworks::Common {

bool Helpers::IsEditMode() { return skimlark::Platform::instance().edit_mode; }

}  // namespace Brambleworks::Common
