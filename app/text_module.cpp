// The text half of the window library, in a library of its own: only the font library and what
// it needs, so that measuring text (check-layout) loads no sound, picture or drawing code.

#include "app/window_module.h"
#include "engine/backend/text_measure_ttf.h"

namespace {

const app::TextModule kModule{&skimlark::backend::make_default_ttf_text_measurer};

}  // namespace

extern "C" __attribute__((visibility("default"))) const app::TextModule* skimlark_text_module() {
  return &kModule;
}
