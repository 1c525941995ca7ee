#pragma once

namespace skimlark {
class Object;
}

namespace Brambleworks::Common {

/// Questions the editor asks of objects.
class EditorUtilities {
 public:
  /// Whether `go` belongs to the main stage (not an isolated editing stage). The running program
  /// has only the main stage, so this is true for every object.
  static bool IsInMainStage(const skimlark::Object& go);
};

}  // namespace Brambleworks::Common
