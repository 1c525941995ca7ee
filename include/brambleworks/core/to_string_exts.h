#pragma once

#include <string>

#include "brambleworks/core/format_arg.h"

namespace Brambleworks::Common {

/// The text forms of lists and values, as the package's log lines write them.
class ToStringExts {
 public:
  /// "[" + the text forms of the items joined by ", " + "]"; an empty list gives "[]" and a null
  /// item (an empty optional, a null pointer) an empty piece.
  template <class List>
  static std::string ToStringExt(const List& list) {
    std::string out = "[";
    bool first = true;
    for (const auto& item : list) {
      if (!first) out += ", ";
      first = false;
      MakeFormatArg(item).append_to(out);
    }
    out += ']';
    return out;
  }
};

}  // namespace Brambleworks::Common
