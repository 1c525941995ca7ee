#include "brambleworks/scene/editor_utilities.h"

namespace Brambleworks::Common {

bool EditorUtilities::IsInMainStage(const engine::Object& /*go*/) { return true; }

}  // namespace Brambleworks::Common
