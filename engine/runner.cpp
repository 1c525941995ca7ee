#include "engine/runner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "engine/object.h"
#include "engine/schema.h"
#include "engine/settings_store.h"

namespace skimlark {

namespace {

// A float as the shortest decimal that reads back as the same float, so that 0.1f prints as
// 0.1 rather than as the double nearest to it.
nlohmann::ordered_json number(float value) {
  // JSON has no NaN or infinity, so these print as null.
  if (!std::isfinite(value)) return nullptr;
  char buffer[32];
  // to_chars writes no terminator, which strtod needs. The shortest form of a float is about 15
  // characters at most, so the terminator fits in the buffer and ec needs no check.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

nlohmann::ordered_json vector(Vec3 v) { return {number(v.x), number(v.y), number(v.z)}; }

// The longest a single frames or wait line may run, in game seconds: a day.
constexpr long long kMaxScriptSeconds = 24 * 60 * 60;

std::string_view trim(std::string_view text) {
  const char* space = " \t\r\n\v\f";
  std::size_t first = text.find_first_not_of(space);
  // Text of nothing but white space gives an empty view. Past this check the search from the end
  // must find a character.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Trailing blanks leave i equal to start, so no empty word is added.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Object names may hold spaces, so an object argument is every word after the command.
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The live scene object at `path`, or an error text.
Object* live_object(Scene& scene, const std::string& path, std::string& error) {
  // `error` must come in empty: the return below takes any text in it as a failure, even when the
  // object was found.
  Object* object = path.empty() ? nullptr : scene.find_by_path(path);
  if (!object)
    error = "no object at path '" + path + "'";
  else if (object->is_template())
    error = "'" + path + "' is a template, not a scene object";
  return error.empty() ? object : nullptr;
}

std::string call_method(Component& component, std::string_view method_name) {
  // The type can be null; the component then has no methods to call and is named "?" in the error.
  const ComponentType* type = component.type();
  const MethodInfo* method = type ? type->find_method(method_name) : nullptr;
  if (!method) {
    std::string known;
    if (type)
      for (const MethodInfo& m : type->methods) known += (known.empty() ? "" : ", ") + m.name;
    return "component '" + (type ? type->name : std::string("?")) + "' has no method '" +
           std::string(method_name) + "' (methods: " + (known.empty() ? "none" : known) + ")";
  }
  method->invoke(component);
  return {};
}

std::string frames_command(Runner& runner, const std::vector<std::string>& args) {
  // -1 stands for every kind of bad input: no argument or several, trailing characters ("10x"), or
  // a number too large for the type. A typed negative number gets the same message.
  long long count = -1;
  if (args.size() == 1) {
    const std::string& a = args[0];
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), count);
    if (ec != std::errc() || end != a.data() + a.size()) count = -1;
  }
  if (count < 0) return "frames takes one whole number of frames, 0 or more: frames N";
  // At 60 fps the limit is 86400 * 60 = 5184000 frames.
  if (count > kMaxScriptSeconds * runner.fps())
    return "frames takes at most a day of frames (" + std::to_string(kMaxScriptSeconds * runner.fps()) +
           " at this frame rate): frames N";
  for (long long i = 0; i < count && !runner.stopped(); ++i) runner.frame();
  return {};
}

std::string wait_command(Runner& runner, const std::vector<std::string>& args) {
  double seconds = -1.0;
  if (args.size() == 1) {
    const std::string& a = args[0];
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), seconds);
    if (ec != std::errc() || end != a.data() + a.size() || !std::isfinite(seconds)) seconds = -1.0;
  }
  if (seconds < 0.0) return "wait takes a number of game seconds, 0 or more: wait SECONDS";
  if (seconds > kMaxScriptSeconds)
    return "wait takes at most a day of game time (86400 seconds): wait SECONDS";
  // Frames until that much game time has passed. The tolerance absorbs the rounding of the
  // float frame time, so that "wait 1" at 60 fps is 60 frames, not 61.
  const double tolerance = std::min(1e-6 * seconds + 1e-9, 0.5 * runner.frame_time());
  // While game time stands still (time scale 0) the wait ends after as many frames as it would
  // take at normal speed, rather than never.
  const double normal_frames = std::ceil(seconds / runner.frame_time() - 1e-6);
  // Progress is read from the game clock instead of being counted in frames, so frames that
  // advance it by more or less than normal still add up to the asked time. "wait 0" runs no frame,
  // as 0 is not below 0 minus the tolerance.
  double elapsed = 0.0;
  double stalled = 0.0;
  while (elapsed < seconds - tolerance && !runner.stopped()) {
    const double before = runner.scene().time().game;
    runner.frame();
    const double advanced = runner.scene().time().game - before;
    elapsed += advanced;
    // Counts standing frames in a row; one that advances the clock starts the count again.
    stalled = advanced > 0.0 ? 0.0 : stalled + 1.0;
    // At 60 fps, "wait 0.5" with the clock standing still ends after 30 frames. The floor of 1
    // matters for tiny waits whose normal_frames is 0: without it, a frame that did advance
    // (stalled 0) would end the loop here.
    if (stalled >= std::max(normal_frames, 1.0)) break;
  }
  return {};
}

std::string set_active_command(Runner& runner, const std::vector<std::string>& args, bool active) {
  std::string error;
  Object* object = live_object(runner.scene(), joined(args), error);
  if (!object) return error;
  object->set_active(active);
  return {};
}

}  // namespace

Runner::Runner(Scene& scene, int fps) : scene_(scene), fps_(fps > 0 ? fps : 60) {
  add_command("frames", frames_command);
  add_command("wait", wait_command);
  add_command("activate",
              [](Runner& r, const std::vector<std::string>& a) { return set_active_command(r, a, true); });
  add_command("deactivate",
              [](Runner& r, const std::vector<std::string>& a) { return set_active_command(r, a, false); });
  add_command("call", [](Runner& r, const std::vector<std::string>& args) -> std::string {
    const std::string target = joined(args);
    const std::size_t method_dot = target.rfind('.');
    if (target.empty()) return "call takes METHOD or OBJECT.Component.METHOD";
    if (method_dot == std::string::npos) {
      Component* controller = r.controller_ ? r.controller_() : nullptr;
      if (!controller)
        return "there is no game controller for 'call " + target + "'; use call OBJECT.Component.METHOD";
      return call_method(*controller, target);
    }
    const std::size_t component_dot = method_dot == 0 ? std::string::npos : target.rfind('.', method_dot - 1);
    if (component_dot == std::string::npos)
      return "call takes METHOD or OBJECT.Component.METHOD, not '" + target + "'";
    std::string error;
    Object* object = live_object(r.scene(), target.substr(0, component_dot), error);
    if (!object) return error;
    const std::string component_name = target.substr(component_dot + 1, method_dot - component_dot - 1);
    for (const auto& component : object->components())
      if (component->type() && component->type()->name == component_name)
        return call_method(*component, std::string_view(target).substr(method_dot + 1));
    return "object '" + object->path() + "' has no component '" + component_name + "'";
  });
  add_dump_section("time", DumpRank::kTime, [](Runner& r) -> nlohmann::ordered_json {
    // Microseconds are plenty and keep the sum of float frame times from printing as 1.0000000521.
    return std::round(r.scene().time().game * 1e6) / 1e6;
  });
  add_dump_section("settings", DumpRank::kSettings, [](Runner& r) {
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    for (const SettingsStore::Entry& e : r.scene().settings().entries()) {
      if (e.integer)
        settings[e.key] = *e.integer;
      else
        settings[e.key] = e.text;
    }
    return settings;
  });
  add_dump_section("objects", DumpRank::kObjects, [](Runner& r) {
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const Object* o : r.scene().objects()) {
      if (o->is_template()) continue;
      nlohmann::ordered_json entry = {{"name", o->name()},
                                      {"path", o->path()},
                                      {"tag", o->tag()},
                                      {"active", o->active_in_hierarchy()},
                                      {"position", vector(o->world_position())},
                                      {"scale", vector(o->transform().local_scale)}};
      for (const auto& details : r.details_) details(*o, entry);
      objects.push_back(std::move(entry));
    }
    return objects;
  });
  add_dump_section("log", DumpRank::kLog, [](Runner& r) {
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (LogLine& line : r.capture_.take())
      lines.push_back({{"type", std::string(log_type_name(line.type))}, {"text", std::move(line.text)}});
    return lines;
  });
}

Runner::~Runner() {
  if (clock_platform_) clock_platform_->local_now = std::move(previous_clock_);
}

void Runner::add_command(std::string name, Command command) {
  commands_[std::move(name)] = std::move(command);
}

void Runner::add_dump_section(std::string name, int rank, DumpSection section) {
  for (Section& existing : sections_)
    if (existing.name == name) {
      existing.write = std::move(section);
      return;
    }
  sections_.push_back({std::move(name), rank, std::move(section)});
  std::stable_sort(sections_.begin(), sections_.end(),
                   [](const Section& a, const Section& b) { return a.rank < b.rank; });
}

void Runner::add_object_details(std::function<void(const Object&, nlohmann::ordered_json&)> details) {
  details_.push_back(std::move(details));
}

void Runner::set_controller(std::function<Component*()> find) { controller_ = std::move(find); }

void Runner::start_local_clock(LocalDateTime start) {
  // The platform is remembered: the runner may outlive its scene, and gives the clock back.
  Platform& platform = scene_.platform();
  if (!clock_platform_) previous_clock_ = platform.local_now;
  clock_platform_ = &platform;
  const double game_at_start = scene_.time().game;
  platform.local_now = [this, start, game_at_start] {
    return start.plus_seconds(static_cast<std::int64_t>(std::floor(scene_.time().game - game_at_start)));
  };
}

void Runner::frame() {
  if (stopped_) return;
  // A frame function set on the runner replaces the scene step entirely, so it has to step the
  // scene itself for game time to pass.
  if (frame_)
    frame_();
  else
    scene_.step(frame_time());
}

nlohmann::ordered_json Runner::dump() {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (Section& section : sections_) out[section.name] = section.write(*this);
  return out;
}

std::string Runner::run_line(std::string_view line, std::ostream& out) {
  // A line's writes (a click on a purchase) commit together when it is done; frames it runs
  // commit at their own ends.
  SettingsStore::Batch batch(scene_.settings());
  std::vector<std::string> words = split_words(trim(line));
  if (words.empty()) return {};
  // Copied, not referenced, because the erase below moves the other words down over the first.
  const std::string name = words.front();
  words.erase(words.begin());
  // Handled ahead of the table because it needs `out`, which commands are not given. A command
  // registered as "dump" is therefore never reached.
  if (name == "dump") {
    if (!words.empty()) return "dump takes nothing after it";
    // Texts from scene files or saved settings may not be valid UTF-8; a dump must still print.
    out << dump().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n'
        << std::flush;
    return {};
  }
  auto command = commands_.find(name);
  if (command == commands_.end()) {
    std::vector<std::string_view> known{"dump"};
    for (const auto& entry : commands_) known.push_back(entry.first);
    std::sort(known.begin(), known.end());
    std::string list;
    for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    return "unknown command '" + name + "' (commands: " + list + ")";
  }
  return command->second(*this, words);
}

std::string clip_reason(std::string reason, std::size_t line_bytes) {
  // A reason quotes words of its line: for a long line only its start is shown, so that a
  // megabyte line gives one short error line, not a megabyte of it.
  if (line_bytes <= kShownLineBytes) return reason;
  std::size_t cut = std::min(reason.size(), kShownLineBytes);
  while (cut > 0 && cut < reason.size() && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80) --cut;
  if (cut < reason.size()) {
    reason.resize(cut);
    reason += "...";
  }
  return reason + " (the line is " + std::to_string(line_bytes) + " bytes long)";
}

ScriptError Runner::run_script(std::istream& script, std::ostream& out) {
  std::string read;
  int number = 0;
  while (!stopped_ && std::getline(script, read)) {
    // A lone CR ends a line too (old Mac line ends); the CR of a CRLF ends the one line.
    std::string_view rest(read);
    if (rest.ends_with('\r')) rest.remove_suffix(1);
    for (;;) {
      const std::size_t cr = rest.find('\r');
      ++number;
      std::string_view text = rest.substr(0, cr);
      text = trim(text.substr(0, text.find('#')));
      if (!text.empty()) {
        std::string error = run_line(text, out);
        if (!error.empty()) return ScriptError{number, clip_reason(std::move(error), text.size())};
      }
      if (cr == std::string_view::npos || stopped_) break;
      rest.remove_prefix(cr + 1);
    }
  }
  return {};
}

}  // namespace skimlark
