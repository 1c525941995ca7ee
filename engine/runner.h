#pragma once

// The headless runner: steps a scene at a fixed frame time, driven by script lines, and prints
// `dump` lines. Later layers add commands and dump sections.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"

namespace skimlark {

/// A script line that cannot run: its 1-based line number and why.
struct ScriptError {
  int line = 0;
  std::string reason;
};

/// Bytes of a bad line an error shows at most.
inline constexpr std::size_t kShownLineBytes = 200;
/// `reason` as an error shows it for a line of `line_bytes` bytes: a long line's reason cut to its
/// first kShownLineBytes bytes and told the line's length.
std::string clip_reason(std::string reason, std::size_t line_bytes);

/// The ranks of the engine's own dump sections: the game time first, the settings and the
/// objects next, the layout problems late and the log last; other layers' sections go between.
struct DumpRank {
  static constexpr int kTime = 0;
  static constexpr int kSettings = 200;
  static constexpr int kObjects = 300;
  static constexpr int kLayout = 900;
  static constexpr int kLog = 1000;
};

class Runner {
 public:
  /// A command: receives the words after the command name; returns an error text, or empty.
  using Command = std::function<std::string(Runner&, const std::vector<std::string>& args)>;
  /// A dump section: writes its member of the dump object.
  using DumpSection = std::function<nlohmann::ordered_json(Runner&)>;

  /// Runs `scene` at `fps` frames per second (fps > 0); captures log lines for `dump`.
  Runner(Scene& scene, int fps);
  /// Gives the platform clock back if start_local_clock replaced it.
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  Scene& scene() { return scene_; }
  float frame_time() const { return 1.0f / static_cast<float>(fps_); }
  /// Frames per second of the fixed frame step.
  int fps() const { return fps_; }

  /// Adds (or replaces) the command `name`.
  void add_command(std::string name, Command command);
  /// Adds (or replaces, keeping its place) the dump section `name`. A dump prints its sections
  /// by rising `rank`, those of one rank in the order added; each layer picks the ranks of its
  /// own sections beside the engine's (DumpRank).
  void add_dump_section(std::string name, int rank, DumpSection section);
  /// Adds extra members to each object entry of `dump` (label text, slider direction, ...).
  void add_object_details(std::function<void(const Object&, nlohmann::ordered_json&)> details);
  /// Names the component that `call METHOD` (without an object) addresses: the game controller.
  /// `find` may return null while there is none.
  void set_controller(std::function<Component*()> find);
  /// Makes the platform's local time `start` plus the game time elapsed, so that a run's dates
  /// depend on its script only.
  void start_local_clock(LocalDateTime start);

  /// Runs every line of `script`; `out` receives dump lines. Stops at the first bad line.
  /// Returns the error, or nullopt-like {0, ""} on success.
  ScriptError run_script(std::istream& script, std::ostream& out);
  /// Runs one line (no comment, trimmed); returns an error text or empty.
  std::string run_line(std::string_view line, std::ostream& out);

  /// Steps one frame (through the frame set by set_frame, if any).
  void frame();
  /// Makes each frame of the script `run` instead of a bare step (the window's own frame:
  /// events, step, drawing).
  void set_frame(std::function<void()> run) { frame_ = std::move(run); }
  /// Ends the script after the line that runs now (the window was closed); frames asked for
  /// after this do nothing.
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  /// The dump object as `dump` prints it.
  nlohmann::ordered_json dump();

 private:
  Scene& scene_;
  int fps_;
  LogCapture capture_;
  std::map<std::string, Command, std::less<>> commands_;
  struct Section {
    std::string name;
    int rank = 0;
    DumpSection write;
  };
  std::vector<Section> sections_;  // by rank
  std::vector<std::function<void(const Object&, nlohmann::ordered_json&)>> details_;
  std::function<Component*()> controller_;
  std::function<LocalDateTime()> previous_clock_;
  Platform* clock_platform_ = nullptr;  // whose clock start_local_clock replaced
  std::function<void()> frame_;
  bool stopped_ = false;
};

}  // namespace skimlark
