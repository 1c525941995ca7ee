/*
 * Turns script lines into input for the scene and adds widget state to the dump's object entries.
 * `press`, `drag` and `release` check their arguments, then pass an action and a canvas pixel to a
 * device callback; by default that callback drives one Pointer on the scene. `tap` and `jump` go
 * to the scene's input instead, and `click` calls the button itself. A command that refuses its
 * line returns an error text before it has changed anything.
 */
#include "engine/runner_world.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets.h"

namespace skimlark {

namespace {

// Object names may hold spaces, so an object argument is every word after the command.
std::string path_of(const std::vector<std::string>& args) {
  // The words are joined by single spaces: `Main`, `Menu/Play` gives "Main Menu/Play". No words
  // give an empty path, which the callers report as a usage error.
  std::string path;
  for (const std::string& word : args) path += (path.empty() ? "" : " ") + word;
  return path;
}

// The whole word must be a number: "12px" stops the parse at 'p' and is refused. from_chars also
// accepts "inf" and "nan", hence the finite check.
std::optional<float> number(const std::string& word) {
  float value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The canvas point of `X Y`, checked to lie on the canvas; else an error text.
std::string point_of(Runner& r, const std::vector<std::string>& args, float& x, float& y) {
  // The count is checked before either word is read, so a short line never indexes past the end.
  const std::optional<float> px = args.size() == 2 ? number(args[0]) : std::nullopt;
  const std::optional<float> py = args.size() == 2 ? number(args[1]) : std::nullopt;
  const Layout layout = Layout::of(r.scene());
  // The text starts with "takes" because callers put the command name before it. On an error x and
  // y keep their old values.
  if (!px || !py || !layout.on_canvas(*px, *py))
    return "takes a canvas pixel X Y from 0 0 to " + std::to_string(static_cast<int>(layout.canvas_width)) +
           " " + std::to_string(static_cast<int>(layout.canvas_height)) + " (origin top left)";
  x = *px;
  y = *py;
  return {};
}

// Rounds to hundredths in double, since JSON numbers are stored as double: a float 0.1 would print
// as 0.10000000149011612.
double rounded(float value) { return std::round(static_cast<double>(value) * 100.0) / 100.0; }

}  // namespace

void add_world_commands(Runner& runner) {
  // The device is copied into three commands; sharing one Pointer lets a drag or release act on
  // the same one as the press before it.
  auto pointer = std::make_shared<Pointer>(runner.scene());
  add_pointer_commands(runner, [pointer](PointerAction action, float x, float y) {
    switch (action) {
      case PointerAction::Press:
        pointer->press(x, y);
        break;
      case PointerAction::Drag:
        pointer->drag(x, y);
        break;
      case PointerAction::Release:
        pointer->release();
        break;
    }
  });
  runner.add_command("screenshot", [](Runner&, const std::vector<std::string>&) -> std::string {
    return "screenshot FILE.png takes a picture of the window; a headless run draws nothing";
  });
  runner.add_command("tap", [](Runner& r, const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "tap takes no arguments";
    // The touch begins in the next frame's snapshot and ends in the one after.
    r.scene().input().touch_began(0, Vec3{});
    r.scene().input().touch_ended(0, Vec3{});
    return {};
  });
  runner.add_command("jump", [](Runner& r, const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "jump takes no arguments";
    r.scene().input().press_button("Jump");
    return {};
  });
  // Needs no on-screen rect, unlike `press` with an object, as neither the pointer nor the layout
  // takes part.
  runner.add_command("click", [](Runner& r, const std::vector<std::string>& args) -> std::string {
    const std::string path = path_of(args);
    if (path.empty()) return "click takes one object path";
    Object* object = r.scene().find_by_path(path);
    if (!object) return "no object at '" + path + "'";
    auto* button = object->get_component<Button>();
    if (!button) return "'" + path + "' has no Button";
    button->click();  // a hidden or inactive button does nothing
    return {};
  });
  runner.add_object_details([](const Object& object, nlohmann::ordered_json& out) {
    // An object with both kinds of label shows the Label's text.
    if (const auto* label = object.get_component<Label>())
      out["text"] = label->text;
    else if (const auto* rich = object.get_component<RichLabel>())
      out["text"] = rich->text;
    if (const auto* slider = object.get_component<Slider>())
      FieldTraits<SliderDirection>::write(slider->direction, json::Writer(out["direction"]));
    if (const auto* animator = object.get_component<Animator>()) out["state"] = animator->state;
    // Leaves the whole function, so details meant for other objects must be written above this
    // line.
    if (!object.get_component<Button>() && !object.get_component<Image>() && !object.get_component<Slider>())
      return;
    if (const std::optional<PixelRect> rect = ui_rect_of(object, Layout::of(object.scene())))
      out["rect"] = {rounded(rect->x), rounded(rect->y), rounded(rect->w), rounded(rect->h)};
  });
}

void add_pointer_commands(Runner& runner, PointerDevice device) {
  runner.add_command("press", [device](Runner& r, const std::vector<std::string>& args) -> std::string {
    float x = 0, y = 0;
    // Two numbers always mean a pixel, and one off the canvas is an error, not tried as a path.
    // `press Level 2` has two words but "Level" is no number, so it names the object "Level 2".
    if (args.size() == 2 && number(args[0]) && number(args[1])) {
      if (std::string error = point_of(r, args, x, y); !error.empty()) return "press " + error;
    } else {
      const std::string path = path_of(args);
      if (path.empty()) return "press takes a canvas pixel X Y or an object path";
      Object* object = r.scene().find_by_path(path);
      // find_by_path also finds templates, which never go live, so they count as absent here.
      if (!object || object->is_template()) return "no object at '" + path + "'";
      const std::optional<PixelRect> rect = ui_rect_of(*object, Layout::of(r.scene()));
      if (!rect) return "'" + path + "' is not shown on the canvas (hidden, or no button, image or slider)";
      // Aims at the middle of the rect: x 100 and width 50 give 125.
      x = rect->x + rect->w * 0.5f;
      y = rect->y + rect->h * 0.5f;
    }
    device(PointerAction::Press, x, y);
    return {};
  });
  runner.add_command("drag", [device](Runner& r, const std::vector<std::string>& args) -> std::string {
    float x = 0, y = 0;
    if (std::string error = point_of(r, args, x, y); !error.empty()) return "drag " + error;
    device(PointerAction::Drag, x, y);
    return {};
  });
  runner.add_command("release", [device](Runner&, const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "release takes no arguments";
    // A release carries no position; the zeros only fill the signature, and the default device
    // ignores them.
    device(PointerAction::Release, 0, 0);
    return {};
  });
}

}  // namespace skimlark
