/*
 * Answers every main-stage query with true, whatever object is passed.
 */
#include "brambleworks/scene/editor_utilities.h"

namespace Brambleworks::Common {

bool EditorUtilities::IsInMainStage(const skimlark::Object& /*go*/) { return true; }

}  // namespace Brambleworks::Common
