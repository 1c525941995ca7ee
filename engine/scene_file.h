#pragma once

// Scene files: one JSON document with "objects" (live) and "templates" (copied only).
// Each object is created and its components created and enabled, in file order (children after
// their parent), before the next object goes live; references ("@path") may point anywhere in
// the file, templates included. Any fault is a LoadError naming the file and the JSON path.

#include <string>
#include <string_view>

#include "engine/scene.h"

namespace skimlark {

/// Loads the scene file at `path` into `scene`.
void load_scene_file(Scene& scene, const std::string& path);
/// Loads scene JSON `text` into `scene`; `file` names it in errors, `base_dir` is where relative
/// asset paths start.
void load_scene_text(Scene& scene, std::string_view text, const std::string& file = "<memory>",
                     const std::string& base_dir = {});

}  // namespace skimlark
