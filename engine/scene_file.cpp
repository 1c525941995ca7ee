#include "engine/scene_file.h"

namespace engine {
void load_scene_file(Scene&, const std::string&) {}
void load_scene_text(Scene&, std::string_view, const std::string&, const std::string&) {}
}  // namespace engine
