#pragma once

namespace Brambleworks::Common {

/// Questions about the running program.
class Helpers {
 public:
  /// True only while the program runs as the editor without playing; false on a device.
  static bool IsEditMode();
};

}  // namespace Brambleworks::Common
