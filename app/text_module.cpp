// The text half of the window library, in a library of its own: FreeType and HarfBuzz, which lay
// out the window's texts, so that measuring text (check-layout) loads no SDL, sound, picture or
// drawing code.

#include "app/window_module.h"
#include "engine/backend/text_measure_ft.h"

namespace {

const app::TextModule kModule{&skimlark::backend::make_default_ft_text_measurer};

}  // namespace

extern "C" __attribute__((visibility("default"))) const app::TextModule* skimlark_text_module() {
  return &kModule;
}
