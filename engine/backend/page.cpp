/*
 * Connects the frame loop to the browser in Emscripten builds: next_frame() waits for an animation
 * frame and then reads and clears the page's hidden flag, and frame_done() asks the page to save
 * changed data.
 */
#include "engine/backend/page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

// clang-format off
EM_ASYNC_JS(int, wait_for_animation_frame, (), {
  await new Promise(function(resolve) { requestAnimationFrame(resolve); });
  skimlarkFrameStarted = performance.now();
  var hidden = skimlarkHidden;
  skimlarkHidden = false;
  return hidden ? 1 : 0;
});

EM_JS(void, save_data_when_changed, (), { skimlarkSaveWhenChanged(); });
// clang-format on

}  // namespace

namespace engine::backend::page {

bool next_frame() { return wait_for_animation_frame() != 0; }

void frame_done() { save_data_when_changed(); }

}  // namespace engine::backend::page

#endif
