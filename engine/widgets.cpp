/*
 * Reads and writes the colour and method-binding fields of components, describes the widgets'
 * fields to the schema, and carries out button clicks, animator state changes and audio starts and
 * stops. A binding's component type and method are checked against the TypeRegistry when it is
 * read, so types must be registered before data that binds to them is loaded. Its target object is
 * resolved only in Button::click(), which then finds the component by type name and invokes the
 * method.
 */
#include "engine/widgets.h"

#include <string>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/settings_store.h"

namespace skimlark {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool parse_hex_color(std::string_view text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float parts[4] = {1, 1, 1, 1};
  // Runs three times for 7 characters and four for 9, so alpha stays 1 when it is not given.
  // "#ff8000" gives 1, 128/255 (about 0.502) and 0.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int hi = hex_digit(text[1 + i * 2]);
    int lo = hex_digit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  // Assigned only once every digit has parsed, so a bad text leaves `out` as it was.
  out = Color{parts[0], parts[1], parts[2], parts[3]};
  return true;
}

std::string_view strip_at(std::string_view path) {
  if (!path.empty() && path.front() == '@') path.remove_prefix(1);
  return path;
}

}  // namespace

void FieldTraits<Color>::read(Color& out, const json::Value& v, const FieldReadContext& ctx) {
  constexpr const char* kExpected = "a colour: [r, g, b], [r, g, b, a] (0 to 1) or \"#rrggbb\"";
  if (auto text = v.string()) {
    if (!parse_hex_color(*text, out)) ctx.fail(kExpected);
    return;
  }
  // The code below relies on ctx.fail() not returning: a longer array would overrun `parts`, and
  // `*n` would read an empty optional.
  if (v.type() != json::Type::Array || (v.size() != 3 && v.size() != 4)) ctx.fail(kExpected);
  float parts[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < v.size(); ++i) {
    auto n = v.at(i).number();
    if (!n || *n < 0.0 || *n > 1.0) ctx.element(i).fail("a number from 0 to 1");
    parts[i] = static_cast<float>(*n);
  }
  out = Color{parts[0], parts[1], parts[2], parts[3]};
}

void FieldTraits<MethodBinding>::read(MethodBinding& out, const json::Value& v, const FieldReadContext& ctx) {
  if (v.is_null()) {
    out = MethodBinding{};
    return;
  }
  if (v.type() != json::Type::Object)
    ctx.fail("a method binding {\"target\": \"path\", \"component\": \"Type\", \"method\": \"Name\"}");
  // Unknown members are refused first, so a misspelt "method" is reported under the name as
  // written and not as a missing member.
  v.for_each_member([&](std::string_view key, json::Value) {
    if (key != "target" && key != "component" && key != "method")
      ctx.member(key).fail("no unknown member: a method binding has target, component and method");
  });
  // The two arrays run in parallel: parts[i] receives the member names[i], so their order must
  // match. All three members are required.
  std::string* parts[] = {&out.target, &out.component, &out.method};
  const char* names[] = {"target", "component", "method"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto member = v.find(names[i]);
    auto text = member ? member->string() : std::nullopt;
    if (!text) ctx.member(names[i]).fail("a string");
    parts[i]->assign(*text);
  }
  // Checked here so that a wrong name fails when the data is read, not at the first click.
  const ComponentType* type = TypeRegistry::instance().find(out.component);
  if (!type) ctx.member("component").fail("a registered component type, not '" + out.component + "'");
  if (!type->find_method(out.method))
    ctx.member("method").fail("a registered method of " + out.component + ", not '" + out.method + "'");
}

void FieldTraits<MethodBinding>::write(const MethodBinding& value, json::Writer out) {
  // An empty method means nothing is bound, the same test click() makes; a target or component
  // left beside it is not written.
  if (value.method.empty()) return out.null();
  out.member("target").string(value.target);
  out.member("component").string(value.component);
  out.member("method").string(value.method);
}

void RecordSchema<AnimatorState>::describe(RecordBuilder<AnimatorState>& r) {
  r.field("name", &AnimatorState::name);
  r.field("color", &AnimatorState::color);
  r.field("blink", &AnimatorState::blink);
  r.field("alpha", &AnimatorState::alpha);
  r.field("flash", &AnimatorState::flash);
  r.field("fade", &AnimatorState::fade);
}

void Label::describe(SchemaBuilder<Label>& s) {
  s.field("text", &Label::text);
  s.field("font_size", &Label::font_size);
  s.field("color", &Label::color);
}

void RichLabel::describe(SchemaBuilder<RichLabel>& s) {
  s.field("text", &RichLabel::text);
  s.field("font", &RichLabel::font);
  s.field("font_size", &RichLabel::font_size);
  s.field("color", &RichLabel::color);
}

void Image::describe(SchemaBuilder<Image>& s) {
  s.field("sprite", &Image::sprite);
  s.field("size", &Image::size);
  s.field("color", &Image::color);
  s.field("shape", &Image::shape);
  s.field("blocks_presses", &Image::blocks_presses);
  s.field("modal", &Image::modal);
}

void Slider::describe(SchemaBuilder<Slider>& s) {
  s.field("direction", &Slider::direction);
  s.field("value", &Slider::value);
  s.field("size", &Slider::size);
}

// A new shake replaces one still running. Called with 0.5 at real time 10, it ends at 10.5; the
// start is the end less the length.
void Button::shake(float seconds) {
  shake_end_ = scene().time().real + seconds;
  shake_length_ = seconds;
}

bool Button::click() {
  // An unbound button returns without a log line; a binding that cannot be resolved is logged as
  // an error below.
  if (!is_active_and_enabled() || onClick.method.empty()) return false;
  const Logger& log = default_logger();
  Object* target = scene().find_by_path(strip_at(onClick.target));
  if (!target) {
    log.error("Button '" + object().path() + "': no object at '" + onClick.target + "' to click", &object());
    return false;
  }
  for (const auto& c : target->components()) {
    // The first component whose type name matches decides; later ones of the same type are not
    // tried.
    if (!c->type() || c->type()->name != onClick.component) continue;
    const MethodInfo* method = c->type()->find_method(onClick.method);
    if (!method) break;
    // The handler's writes (a purchase) commit together, also when a press outside a frame
    // calls it.
    SettingsStore::Batch batch(scene().settings());
    // Counted before the handler runs, so code inside it already sees this press in clicks(). The
    // batch closes on return, after the handler has finished.
    ++clicks_;
    method->invoke(*c);
    return true;
  }
  log.error("Button '" + object().path() + "': '" + onClick.target + "' has no " + onClick.component +
                " with a method '" + onClick.method + "'",
            &object());
  return false;
}

// `dimmed`, the click count and the shake are left out, being run-time state that the schema does
// not carry.
void Button::describe(SchemaBuilder<Button>& s) {
  s.field("onClick", &Button::onClick);
  s.field("size", &Button::size);
}

void Animator::play(std::string_view name) {
  // Returning here keeps state_started, so a blink in progress does not restart. A name equal to
  // `state` that is missing from a filled table goes on to the warning.
  if (name == state && (current() || states.empty())) return;
  // An animator without a state table only keeps the name (there is nothing to show).
  bool known = states.empty();
  for (const AnimatorState& s : states) known = known || s.name == name;
  if (known) {
    state.assign(name);
    // Game time, unlike Button::shake(), which counts in real time; the two must not be compared.
    state_started = scene().time().game;
    return;
  }
  default_logger().warning("Animator on '" + object().path() + "': no state named '" + std::string(name) +
                               "'; it stays in '" + state + "'",
                           &object());
}

// With duplicate names the first entry wins. The pointer leads into `states`, so it must not be
// kept across a change to that vector.
const AnimatorState* Animator::current() const {
  for (const AnimatorState& s : states)
    if (s.name == state) return &s;
  return nullptr;
}

// Only warns: the unknown name stays in `state`, and current() gives null until play() is called
// with a known one. An empty initial state is accepted silently.
void Animator::on_create() {
  if (!state.empty() && !states.empty() && !current())
    default_logger().warning("Animator on '" + object().path() + "': no state named '" + state + "'",
                             &object());
}

void Animator::describe(SchemaBuilder<Animator>& s) {
  s.field("states", &Animator::states);
  s.field("state", &Animator::state);
}

void AudioSource::play() {
  if (!is_active_and_enabled()) return;
  playing_ = true;
  // A count and not a flag, so two starts between two looks by the backend both show.
  ++plays_requested;
}

// Leaves plays_requested alone, so a play() followed at once by stop() still shows a request while
// is_playing() is false.
void AudioSource::stop() { playing_ = false; }

void AudioSource::describe(SchemaBuilder<AudioSource>& s) {
  s.field("clip", &AudioSource::clip);
  s.field("loop", &AudioSource::loop);
  s.field("volume", &AudioSource::volume);
}

void ShapeRenderer::describe(SchemaBuilder<ShapeRenderer>& s) {
  s.field("shape", &ShapeRenderer::shape);
  s.field("look", &ShapeRenderer::look);
  s.field("color", &ShapeRenderer::color);
  s.field("size", &ShapeRenderer::size);
}

void Camera::describe(SchemaBuilder<Camera>& s) {
  s.field("view_height", &Camera::view_height);
  s.field("background", &Camera::background);
  s.field("canvas_size", &Camera::canvas_size);
}

// The strings are the names that a binding's "component" must give, so changing one breaks data
// that uses the old name.
void register_engine_components() {
  register_component<Rigidbody>("Rigidbody");
  register_component<SphereCollider>("SphereCollider");
  register_component<BoxCollider>("BoxCollider");
  register_component<Label>("Label");
  register_component<RichLabel>("RichLabel");
  register_component<Image>("Image");
  register_component<Slider>("Slider");
  register_component<Button>("Button");
  register_component<Animator>("Animator");
  register_component<AudioSource>("AudioSource");
  register_component<ShapeRenderer>("ShapeRenderer");
  register_component<Camera>("Camera");
}

}  // namespace skimlark
