// Feeds arbitrary bytes to the scene loader as a scene file of the game's component types: it
// must never crash, and may only fail with a LoadError, leaving nothing of the file behind.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/load_error.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "game/register.h"
#include "tests/game/services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    skimlark::set_log_handler([](skimlark::LogType, std::string_view, const skimlark::Object*) {});
    game::register_game_types();
    return true;
  }();
  (void)ready;
  skimlark::Platform platform;
  game_test::Services services(platform);
  skimlark::Scene scene;
  services.provide_to(scene);
  try {
    skimlark::load_scene_text(scene, std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json",
                              "/nonexistent");
  } catch (const skimlark::LoadError&) {
    if (!scene.objects().empty()) std::abort();
    return 0;
  }
  // A scene that loaded runs its first frames like any other.
  for (int i = 0; i < 3; ++i) scene.step(1.0f / 60.0f);
  return 0;
}
