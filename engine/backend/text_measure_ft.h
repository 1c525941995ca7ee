#pragma once

// A text measurer on FreeType and HarfBuzz alone: the sizes the window's font library gives the
// same texts, to the pixel (it lays them out with these libraries, with the same hinting, shaping
// and rounding), without loading that library, SDL or anything of a window, so that a run's first
// check-layout starts quickly.

#include <memory>

#include "engine/backend/fonts.h"
#include "engine/text_measure.h"

namespace skimlark::backend {

/// A measurer on `fonts`; null, after a log line, when FreeType or the body face cannot open.
std::unique_ptr<TextMeasurer> make_ft_text_measurer(const Fonts& fonts);
/// The same on the window's fonts: a factory for set_text_measurer_factory.
std::unique_ptr<TextMeasurer> make_default_ft_text_measurer();

}  // namespace skimlark::backend
