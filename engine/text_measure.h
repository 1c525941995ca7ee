#pragma once

// Text measurement with the fonts the window draws with, behind an interface: the engine and
// headless runs never depend on the font library, and the backend that has one supplies the
// measurer when it is first needed.

#include <memory>
#include <string_view>

namespace skimlark {

/// The size a text takes when drawn.
struct TextSize {
  float width = 0, height = 0;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  /// The size in canvas pixels of a label's `text` in `font` (its font asset name; "" for a plain
  /// label) of `font_size`, drawn `scale` times as tall (its object's vertical scale), its lines
  /// broken at '\n' only, as labels are drawn.
  virtual TextSize measure(std::string_view text, std::string_view font, float font_size, float scale) = 0;
};

/// Makes a measurer, or null when it cannot (no font found); may log why.
using TextMeasurerFactory = std::unique_ptr<TextMeasurer> (*)();

/// Names how to make the process's measurer; it is made at the first text_measurer() call.
/// Replacing the factory drops a measurer already made.
void set_text_measurer_factory(TextMeasurerFactory factory);
/// The process's measurer, made on first use; null when no factory is set or it failed.
TextMeasurer* text_measurer();

}  // namespace skimlark
