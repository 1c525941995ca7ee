/*
 * Builds the controller's scene in code and gives tests ways to step it and look into it. The
 * constructor connects the store and services, creates the ball and fills the controller's
 * references; nothing runs until the first frame is stepped. Tests then advance fixed frames of
 * 1/60 s and find objects by name, so the names given here are part of what the tests rely on.
 */
#include "tests/game/game_world.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "engine/schema.h"
#include "game/register.h"

namespace game_test {
namespace {

skimlark::Object& make(skimlark::Scene& scene, const char* name, bool active = true) {
  skimlark::Object& o = scene.create_object(name);
  o.set_active(active);
  return o;
}

// The label sits on an object of the same name, which is how text() finds it again later.
game::move::LabelRef label(skimlark::Scene& scene, const char* name) {
  return &make(scene, name).add_component<skimlark::Label>();
}

// The tag and the wall or coin component are set on the template, for its copies to carry. The
// name matters as well: copies of "blue wall" are counted as "blue wall(Clone)".
skimlark::ObjectRef spawn_template(skimlark::Scene& scene, const char* name, const char* tag, bool is_wall) {
  skimlark::Object& t = scene.create_template(name);
  t.set_tag(tag);
  if (is_wall)
    t.add_component<game::wall>();
  else
    t.add_component<game::coin>();
  // A kinematic body: the copies touch the scene's static bodies without being integrated.
  skimlark::Rigidbody& body = t.add_component<skimlark::Rigidbody>();
  body.kinematic = true;
  body.use_gravity = false;
  t.add_component<skimlark::BoxCollider>().size = {0.6f, 1.0f, 1.0f};
  return &t;
}

// A source on an inactive holder does not start, so a holder created hidden stays silent until
// something activates it.
skimlark::ObjectRef holder(skimlark::Scene& scene, const char* name, bool active = true) {
  skimlark::Object& o = make(scene, name, active);
  o.add_component<skimlark::AudioSource>();
  return &o;
}

skimlark::AnimatorState named_state(std::string_view name) {
  skimlark::AnimatorState state;
  state.name = std::string(name);
  return state;
}

}  // namespace

// Members are initialised in the order the class declares them: own_platform, own_services,
// services, then scene. The reference can therefore bind to own_services, and the scene is
// destroyed before the services it uses. Moving those declarations would break this.
GameWorld::GameWorld(skimlark::SettingsStore& store, Services* given)
    : own_services(given ? nullptr : std::make_unique<Services>(own_platform)),
      services(given ? *given : *own_services) {
  game::register_game_types();
  scene.set_settings(store);
  services.provide_to(scene);

  ball_object = &scene.create_object("ball");
  ball_object->set_tag("Player");
  ball_object->transform().local_position = {0.0f, 10.0f, 0.0f};
  body = &ball_object->add_component<skimlark::Rigidbody>();
  body->use_gravity = false;
  skimlark::Animator& colours = ball_object->add_component<skimlark::Animator>();
  // Each colour adds two states, a plain one and its flash. An animator that has a state list
  // warns about names outside it and keeps its current state, so a missing entry would show up as
  // a colour that does not change.
  for (const game::BallColor& c : game::kBallColors) {
    colours.states.push_back(named_state(c.state));
    colours.states.push_back(named_state(c.flash));
  }
  colours.state = "normal";
  ball = &ball_object->add_component<game::move>();
  // The scene's values; the start-up sequence runs at the first frame.
  game::move& m = *ball;
  m.play = ball_object;
  m.coincard = label(scene, "coincard");
  m.scorecard = label(scene, "scorecard");
  m.lifecard = label(scene, "lifecard");
  m.highscorecard = label(scene, "highscorecard");
  m.highscorecard2 = label(scene, "highscorecard2");
  m.totallife = label(scene, "totallife");
  m.totalcoin = label(scene, "totalcoin");
  m.endscreent = label(scene, "endscreent");
  m.mutiplyer1 = label(scene, "mutiplyer1");
  m.mutiplyer2 = label(scene, "mutiplyer2");
  m.reward = label(scene, "reward");
  m.yellowbuttontext = label(scene, "yellowbuttontext");
  m.greenbuttontext = label(scene, "greenbuttontext");
  m.purplebuttontext = label(scene, "purplebuttontext");
  m.pinkbuttontext = label(scene, "pinkbuttontext");
  m.mutebuttontext = label(scene, "mutebuttontext");

  m.bluewall = spawn_template(scene, "blue wall", "wallb", true);
  m.Redwall = spawn_template(scene, "red wall", "wallr", true);
  m.Coin = spawn_template(scene, "coin", "coin", false);
  m.lifecoin = spawn_template(scene, "token", "token", false);
  // These four fields share the templates above instead of having their own; coin2 is the life
  // token, not a second coin.
  m.wallblue = m.bluewall;
  m.wallred = m.Redwall;
  m.coin1 = m.Coin;
  m.coin2 = m.lifecoin;

  // Startscreen is the one full screen active at the start. The red overlay is active too, but in
  // its "blank" state.
  m.Startscreen = &make(scene, "Startscreen");
  m.mainscreen = &make(scene, "mainscreen", false);
  m.howtoplay = &make(scene, "howtoplay", false);
  m.endscreen = &make(scene, "endscreen", false);
  skimlark::Object& red = make(scene, "red");
  skimlark::Animator& overlay = red.add_component<skimlark::Animator>();
  for (const char* state : {"blank", "end", "red"}) overlay.states.push_back(named_state(state));
  overlay.state = "blank";
  m.red = &red;
  m.uselifetoken = &make(scene, "uselifetoken", false);
  m.store = &make(scene, "store", false);
  m.Multiplierbutton = &make(scene, "Multiplierbutton");
  m.restartbutton = &make(scene, "restartbutton");
  m.startbutton = &make(scene, "startbutton");
  m.lifecoinbutton = &make(scene, "lifecoinbutton");
  m.videolifebutton = &make(scene, "videolifebutton");
  m.ratescreen = &make(scene, "ratescreen", false);
  m.dailyrewardscreen = &make(scene, "dailyrewardscreen", false);
  m.instructions = &make(scene, "instructions", false);
  m.optionsscreen = &make(scene, "optionsscreen", false);

  m.jumpholder = holder(scene, "jumpholder");
  m.dieingholder = holder(scene, "dieingholder", false);
  m.deadholder = holder(scene, "deadholder");
  m.coinholder = holder(scene, "coinholder");
  m.mainholder = holder(scene, "mainholder", false);
}

void GameWorld::frames(int n) {
  for (int i = 0; i < n; ++i) scene.step(kFrame);
}

void GameWorld::seconds(double seconds) {
  // Whole frames are run, so the time can pass the end by part of a frame. The small slack keeps
  // rounding in the summed frame times from costing an extra frame: seconds(1.0) runs 60, not 61.
  const double end = scene.time().game + seconds - 1e-6;
  while (scene.time().game < end) scene.step(kFrame);
}

// The wait is one second plus two frames, about 1.033 s: one frame for the scheduling and one to
// spare, so that Startgame has run on return.
void GameWorld::start_round() {
  ball->Startb();
  // The next frame schedules Startgame one second later.
  seconds(1.0 + 2 * kFrame);
}

void GameWorld::start_spawning_round() {
  // The start-up has to run first, because it could otherwise overwrite the two values set next.
  frames(1);
  ball->firstplay = false;
  ball->speed = 5;
  start_round();
}

void GameWorld::clear_copies(float x) {
  // Templates are skipped because later spawns are copied from them, and copies already on their
  // way out are not requested twice. The comparison is strict: a copy exactly at x stays.
  for (skimlark::Object* o : scene.objects())
    if (!o->is_template() && o->name().ends_with("(Clone)") && !o->is_being_destroyed() &&
        o->world_position().x < x)
      scene.destroy(*o);
}

// Returns the first exact match, hidden objects included, so names should be unique. A copy never
// matches its template's name because of the "(Clone)" suffix. An unknown name throws, which ends
// the test with the name in the message.
skimlark::Object& GameWorld::object(std::string_view name) const {
  for (skimlark::Object* o : scene.objects())
    if (o->name() == name) return *o;
  throw std::logic_error("no object named " + std::string(name));
}

// The object must exist and carry a Label; the reference points into that component and lasts no
// longer than it does.
const std::string& GameWorld::text(std::string_view name) const {
  return object(name).get_component<skimlark::Label>()->text;
}

skimlark::AudioSource& GameWorld::sound(std::string_view holder_name) const {
  return *object(holder_name).get_component<skimlark::AudioSource>();
}

skimlark::Animator& GameWorld::overlay() const { return *object("red").get_component<skimlark::Animator>(); }
skimlark::Animator& GameWorld::ball_animator() const {
  return *ball_object->get_component<skimlark::Animator>();
}

// Inactive copies count as well; only templates and copies being destroyed are left out.
int GameWorld::count(std::string_view name) const {
  int n = 0;
  for (skimlark::Object* o : scene.objects())
    if (o->name() == name && !o->is_template() && !o->is_being_destroyed()) ++n;
  return n;
}

std::string fields_json(const skimlark::Component& component) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // typeid on the reference gives the component's actual class, not the base class. That class
  // must have been registered before this call.
  const skimlark::ComponentType* type = skimlark::TypeRegistry::instance().find(typeid(component));
  // The ordered object keeps the fields in schema order, so two components with equal fields give
  // identical text and can be compared as strings.
  for (const skimlark::FieldInfo& f : type->fields) f.write(component, skimlark::json::Writer(out[f.name]));
  return out.dump();
}

}  // namespace game_test
