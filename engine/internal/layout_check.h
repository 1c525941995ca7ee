#pragma once

// The text-fit check: measures every shown label, rich label and button of a frame with the
// font it is drawn with and reports what does not fit: a text wider or taller than its box (the
// button it captions, else the image on its object), a text or button that leaves the canvas,
// and two shown texts or buttons that overlap although neither is laid out inside the other and
// neither lies under a screen drawn above it (a shown image that takes presses).

#include <string>
#include <vector>

#include "engine/canvas.h"

namespace skimlark {

class Scene;
class TextMeasurer;

/// One problem found.
struct LayoutProblem {
  enum class Kind { TooWide, TooTall, OffCanvas, Overlap };
  std::string path;  ///< the object's path
  Kind kind = Kind::TooWide;
  std::string text;   ///< the text measured; empty for a button without one
  float amount = 0;   ///< canvas pixels: the excess width or height, the distance past the
                      ///< canvas edge, or the overlap's smaller side
  std::string other;  ///< for an overlap: the other object's path
  PixelRect rect;     ///< where the text or button is, in canvas pixels
};

/// "too-wide", "too-tall", "off-canvas" or "overlap".
const char* layout_problem_kind_name(LayoutProblem::Kind kind);

/// Checks the shown texts and buttons of `scene` as laid out by `layout`, in creation order.
/// Differences under half a pixel are rounding and not problems.
std::vector<LayoutProblem> check_layout(const Scene& scene, const Layout& layout, TextMeasurer& measurer);

}  // namespace skimlark
