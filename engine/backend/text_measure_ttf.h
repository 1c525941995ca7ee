#pragma once

// The text measurer of the SDL_ttf backend: the fonts, faces and sizes the window draws labels
// with, without opening a window (only the font library starts).

#include <memory>

#include "engine/backend/fonts.h"
#include "engine/text_measure.h"

namespace skimlark::backend {

/// A measurer on `fonts`; null, after a log line, when the font library or the body face cannot
/// open.
std::unique_ptr<TextMeasurer> make_ttf_text_measurer(const Fonts& fonts);
/// The same on the window's fonts: a factory for set_text_measurer_factory.
std::unique_ptr<TextMeasurer> make_default_ttf_text_measurer();

}  // namespace skimlark::backend
