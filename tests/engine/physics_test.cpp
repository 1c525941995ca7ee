#include "engine/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

using skimlark::BoxCollider;
using skimlark::Object;
using skimlark::Rigidbody;
using skimlark::Scene;
using skimlark::SphereCollider;
using skimlark::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// Records the tags of the contacts its object begins.
class ContactLog : public skimlark::Component {
 public:
  std::vector<std::string> tags;
  void on_contact_begin(const skimlark::Contact& contact) override { tags.emplace_back(contact.other_tag); }
  static void describe(skimlark::SchemaBuilder<ContactLog>&) {}
};

// Kicks its body by `move_speed` upward for a "Jump" press and for a touch that began this frame.
class Kicker : public skimlark::Component {
 public:
  float move_speed = 5.0f;
  void on_frame() override {
    auto& input = scene().input();
    if (input.button_down("Jump")) jump();
    if (input.touch_count() > 0 && input.touches()[0].phase == skimlark::TouchPhase::Began) jump();
  }
  void jump() { object().get_component<Rigidbody>()->add_velocity_change({0, move_speed, 0}); }
};

// Moves its object left at `speed` units per second in its own axes.
class Mover : public skimlark::Component {
 public:
  float speed = 5.0f;
  void on_frame() override { object().translate_local(Vec3{-1, 0, 0} * speed * scene().time().delta); }
  static void describe(skimlark::SchemaBuilder<Mover>& s) { s.field("speed", &Mover::speed); }
};

// Copies of templates need their components' types registered.
class Physics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skimlark::register_engine_components();
    skimlark::register_component<ContactLog>("ContactLog");
    skimlark::register_component<Mover>("Mover");
  }
};

Object& body(Scene& scene, const std::string& name, Vec3 position, bool gravity = false) {
  Object& o = scene.create_object(name);
  o.set_tag(name);
  o.transform().local_position = position;
  o.add_component<Rigidbody>().use_gravity = gravity;
  return o;
}

void expect_near(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(Physics, KickAddsExactlyMoveSpeedToTheVerticalVelocity) {
  Scene scene;
  Object& ball = body(scene, "ball", {0, 10, 0});
  auto& rb = *ball.get_component<Rigidbody>();
  rb.velocity = {1.5f, -2.25f, 0};
  rb.add_velocity_change({0, 5.0f, 0});
  EXPECT_EQ(rb.velocity, (Vec3{1.5f, 2.75f, 0}));
  rb.set_velocity({0, 0, 0});
  EXPECT_EQ(rb.velocity, (Vec3{}));
}

TEST_F(Physics, TouchAndJumpInOneFrameGiveTwoKicks) {
  Scene scene;
  Object& ball = body(scene, "ball", {0, 10, 0});
  ball.add_component<Kicker>();
  scene.step(kFrame);
  scene.input().press_button("Jump");
  scene.input().touch_began(0, {});
  scene.input().touch_ended(0, {});
  scene.step(kFrame);
  EXPECT_FLOAT_EQ(ball.get_component<Rigidbody>()->velocity.y, 10.0f);
  scene.step(kFrame);  // the touch has ended: no further kick
  EXPECT_FLOAT_EQ(ball.get_component<Rigidbody>()->velocity.y, 10.0f);
}

TEST_F(Physics, GravityIntegratesOnlyFreeBodies) {
  Scene scene;
  Object& falling = body(scene, "falling", {0, 10, 0}, true);
  Object& floating = body(scene, "floating", {0, 10, 0}, false);
  Object& kinematic = body(scene, "kinematic", {0, 10, 0}, true);
  kinematic.get_component<Rigidbody>()->kinematic = true;
  kinematic.get_component<Rigidbody>()->velocity = {1, 0, 0};
  floating.get_component<Rigidbody>()->velocity = {2, 0, 0};

  scene.step(0.5f);
  EXPECT_NEAR(falling.get_component<Rigidbody>()->velocity.y, -9.81f * 0.5f, 1e-5f);
  expect_near(falling.world_position(), {0, 10 - 9.81f * 0.25f, 0});
  expect_near(floating.world_position(), {1, 10, 0});
  expect_near(kinematic.world_position(), {0, 10, 0});
}

TEST_F(Physics, ContactIsReportedOnceToEachSideWithTheOtherTag) {
  Scene scene;
  Object& ball = body(scene, "Player", {0, 5, 0});
  ball.add_component<SphereCollider>().radius = 0.5f;
  auto& ball_log = ball.add_component<ContactLog>();
  Object& wall = scene.create_object("wall");
  wall.set_tag("wallb");
  wall.transform().local_position = {0.9f, 5, 0};
  wall.add_component<BoxCollider>();
  auto& wall_log = wall.add_component<ContactLog>();

  for (int i = 0; i < 5; ++i) scene.step(kFrame);
  EXPECT_EQ(ball_log.tags, std::vector<std::string>{"wallb"});
  EXPECT_EQ(wall_log.tags, std::vector<std::string>{"Player"});

  // Separated, then touching again: a new contact.
  wall.transform().local_position = {3, 5, 0};
  scene.step(kFrame);
  wall.transform().local_position = {0, 5, 0};
  scene.step(kFrame);
  EXPECT_EQ(ball_log.tags.size(), 2u);
  EXPECT_EQ(wall_log.tags.size(), 2u);
}

TEST_F(Physics, OverlapTestsUseWorldPositionsAndScale) {
  struct Case {
    const char* name;
    bool sphere_a, sphere_b;
    Vec3 b_position;
    Vec3 b_scale;
    bool touching;
    Vec3 b_euler = {};
    bool b_child = false;  // placed and scaled by a parent instead of itself
  };
  // A: unit shape at the origin (sphere radius 0.5 or box 1x1x1); B likewise at b_position.
  const Case cases[] = {
      {"spheres apart", true, true, {1.1f, 0, 0}, {1, 1, 1}, false},
      {"spheres overlapping", true, true, {0.9f, 0, 0}, {1, 1, 1}, true},
      {"sphere grown by scale", true, true, {1.4f, 0, 0}, {2, 1, 1}, true},
      {"sphere beside box corner", true, false, {0.9f, 0.9f, 0}, {1, 1, 1}, false},
      {"sphere touching box face", true, false, {0.95f, 0, 0}, {1, 1, 1}, true},
      {"boxes apart in z", false, false, {0, 0, 1.2f}, {1, 1, 1}, false},
      {"boxes overlapping", false, false, {0.8f, 0.8f, 0.8f}, {1, 1, 1}, true},
      {"box stretched by scale", false, false, {1.9f, 0, 0}, {3, 1, 1}, true},
      {"stretched box turned away", false, false, {1.9f, 0, 0}, {3, 1, 1}, false, {0, 0, 90}},
      {"stretched box turned toward", false, false, {0, 1.9f, 0}, {3, 1, 1}, true, {0, 0, 90}},
      {"box placed by its parent", false, false, {0.8f, 0, 0}, {1, 1, 1}, true, {}, true},
      {"box kept away by its parent", false, false, {1.2f, 0, 0}, {1, 1, 1}, false, {}, true},
      {"box stretched by its parent", false, false, {1.9f, 0, 0}, {3, 1, 1}, true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    Object& a = body(scene, "a", {0, 0, 0});
    if (c.sphere_a)
      a.add_component<SphereCollider>();
    else
      a.add_component<BoxCollider>();
    auto& log = a.add_component<ContactLog>();
    Object* parent = c.b_child ? &scene.create_object("parent") : nullptr;
    Object& b = scene.create_object("b", parent);
    Object& placed = parent ? *parent : b;
    placed.transform().local_position = c.b_position;
    placed.transform().local_scale = c.b_scale;
    b.transform().local_euler = c.b_euler;
    if (c.sphere_b)
      b.add_component<SphereCollider>();
    else
      b.add_component<BoxCollider>();
    scene.step(kFrame);
    EXPECT_EQ(log.tags.size(), c.touching ? 1u : 0u);
  }
}

TEST_F(Physics, CollidersWithoutBodiesAndInactiveObjectsMakeNoContact) {
  Scene scene;
  Object& a = scene.create_object("a");
  a.add_component<BoxCollider>();
  auto& log = a.add_component<ContactLog>();
  scene.create_object("b").add_component<BoxCollider>();
  Object& hidden = body(scene, "hidden", {0, 0, 0});
  hidden.add_component<SphereCollider>();
  hidden.set_active(false);
  scene.step(kFrame);
  EXPECT_TRUE(log.tags.empty());

  hidden.set_active(true);
  scene.step(kFrame);
  EXPECT_EQ(log.tags, std::vector<std::string>{"hidden"});
}

// Notes "<own tag> meets <other tag>" in a log shared by every witness of a test.
class Witness : public skimlark::Component {
 public:
  std::vector<std::string>* log = nullptr;
  void on_contact_begin(const skimlark::Contact& contact) override {
    log->push_back(object().tag() + " meets " + std::string(contact.other_tag));
  }
};

TEST_F(Physics, ContactsComeInObjectCreationOrderWhateverTheOrderOfAttachingOrPlace) {
  // The objects stand right to left, and their colliders and bodies are attached newest object
  // first, a body after its collider: delivery still follows the order the objects were made.
  Scene scene;
  std::vector<std::string> log;
  std::vector<Object*> objects;
  for (const char* tag : {"a", "b", "c"}) {
    Object& o = scene.create_object(tag);
    o.set_tag(tag);
    o.transform().local_position = {0.3f * static_cast<float>(3 - objects.size()), 0, 0};
    objects.push_back(&o);
  }
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    (*it)->add_component<BoxCollider>();
    (*it)->add_component<Rigidbody>().use_gravity = false;
    (*it)->add_component<Witness>().log = &log;
  }
  scene.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a meets b", "b meets a", "a meets c", "c meets a", "b meets c",
                                           "c meets b"}));

  // A position that is not a number overlaps no box, and is no trouble for the search.
  log.clear();
  Object& lost = scene.create_object("lost");
  lost.set_tag("lost");
  lost.transform().local_position = {std::nanf(""), 0, 0};
  lost.add_component<BoxCollider>();
  lost.add_component<Rigidbody>().use_gravity = false;
  lost.add_component<Witness>().log = &log;
  scene.step(kFrame);
  EXPECT_TRUE(log.empty());
}

TEST_F(Physics, BoxesTooLargeToAddUpStillMeetWhatTheyCover) {
  // Bounds whose sum is beyond a float take the general placement, with the same result; a size
  // that is not a number meets nothing.
  Scene scene;
  std::vector<std::string> log;
  auto make = [&](const char* tag, Vec3 at, Vec3 size, bool with_body) {
    Object& o = scene.create_object(tag);
    o.set_tag(tag);
    o.transform().local_position = at;
    o.add_component<BoxCollider>().size = size;
    if (with_body) {
      auto& body = o.add_component<Rigidbody>();
      body.use_gravity = false;
      body.kinematic = true;
    }
    o.add_component<Witness>().log = &log;
  };
  make("huge", {0, 0, 0}, {3e38f, 3e38f, 3e38f}, false);
  make("broken", {0, 0, 0}, {std::nanf(""), 1, 1}, false);
  make("wall", {5, 0, 0}, {1, 1, 1}, true);
  scene.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"huge meets wall", "wall meets huge"}));
}

TEST_F(Physics, TwoKinematicBodiesMakeNoContactButEachMeetsOthers) {
  Scene scene;
  std::vector<std::string> log;
  auto make = [&](const char* tag, bool with_body, bool kinematic) {
    Object& o = scene.create_object(tag);
    o.set_tag(tag);
    o.add_component<BoxCollider>();
    if (with_body) {
      auto& body = o.add_component<Rigidbody>();
      body.use_gravity = false;
      body.kinematic = kinematic;
    }
    o.add_component<Witness>().log = &log;
  };
  make("wall", true, true);
  make("coin", true, true);
  make("edge", false, false);
  make("ball", true, false);
  scene.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"wall meets edge", "edge meets wall", "wall meets ball",
                                           "ball meets wall", "coin meets edge", "edge meets coin",
                                           "coin meets ball", "ball meets coin", "edge meets ball",
                                           "ball meets edge"}));
}

// Many pairs at once, in a field whose creation order runs against x: every touching pair is
// reported once when it begins, and again only after it has parted.
TEST_F(Physics, ManyPairsBeginOnceEachWhateverTheOrderAlongX) {
  Scene scene;
  std::vector<std::string> log;
  constexpr int kPairs = 200;
  std::vector<Object*> balls;
  for (int i = 0; i < kPairs; ++i) {
    // A scrambled x for each pair (37 is prime to 200), far enough apart that pairs never mix.
    const float x = static_cast<float>((i * 37) % kPairs) * 3.0f;
    Object& box = scene.create_object("box");
    box.set_tag("box" + std::to_string(i));
    box.transform().local_position = {x, 0, 0};
    box.add_component<BoxCollider>();
    Object& ball = body(scene, "ball" + std::to_string(i), {x, 0, 0});
    ball.add_component<SphereCollider>();
    ball.add_component<Witness>().log = &log;
    balls.push_back(&ball);
  }
  std::vector<std::string> expected;
  for (int i = 0; i < kPairs; ++i)
    expected.push_back("ball" + std::to_string(i) + " meets box" + std::to_string(i));
  scene.step(kFrame);
  EXPECT_EQ(log, expected);
  log.clear();
  scene.step(kFrame);
  EXPECT_TRUE(log.empty()) << "still touching: no new contact";
  balls[5]->transform().local_position.y = 10;
  scene.step(kFrame);
  balls[5]->transform().local_position.y = 0;
  scene.step(kFrame);
  EXPECT_EQ(log, std::vector<std::string>{"ball5 meets box5"});
}

// A field of the game's kinds: kinematic walls on a half-unit grid (so that many only just
// touch), turned kinematic boxes and kinematic spheres (coins of other shapes), bodiless boxes (a
// wide ground, a tall edge, a ceiling) and a bodiless sphere, and dynamic bodies, few of them or
// many. Whichever way the world searches for pairs, it reports exactly the pairs a test of every
// pair finds: a dynamic body with anything, a kinematic body with a bodiless collider, nothing
// else, in creation order; and at the next step, after some have moved, grown or been switched
// off, exactly the pairs that touch now and did not before.
TEST_F(Physics, EveryTouchingPairABodyCanReportAndNoOther) {
  for (const int dynamic : {1, 3, 7}) {
    for (const int bodiless : {3, 12}) {
      Scene scene;
      std::vector<std::string> log;
      struct Placed {
        std::string tag;
        Object* object;
        bool sphere;
        bool body, kinematic;
      };
      std::vector<Placed> placed;
      std::uint32_t random = 12345;
      auto next = [&](int n) {
        random = random * 1664525u + 1013904223u;
        return static_cast<int>((random >> 8) % static_cast<std::uint32_t>(n));
      };
      auto grid = [&](float off = 0) {
        return Vec3{static_cast<float>(next(40)) * 0.5f + off, static_cast<float>(next(28)) * 0.5f + off, 0};
      };
      enum class Kind { box, turned_box, sphere };
      auto make = [&](std::string tag, Vec3 at, Vec3 size, Kind kind, bool with_body, bool kinematic) {
        Object& o = scene.create_object(tag);
        o.set_tag(tag);
        o.transform().local_position = at;
        if (kind == Kind::sphere) {
          o.add_component<SphereCollider>().radius = size.x;
        } else {
          o.add_component<BoxCollider>().size = size;
          // A quarter turn about x, as the game's coins: a cube's bounds stay the same.
          if (kind == Kind::turned_box) o.transform().local_euler = {90, 0, 0};
        }
        if (with_body) {
          auto& rb = o.add_component<Rigidbody>();
          rb.use_gravity = false;
          rb.kinematic = kinematic;
        }
        o.add_component<Witness>().log = &log;
        placed.push_back({tag, &o, kind == Kind::sphere, with_body, kinematic});
      };
      for (int i = 0; i < 60; ++i) make("wall" + std::to_string(i), grid(), {1, 1, 1}, Kind::box, true, true);
      // Off the grid, so that no turned box only just touches (its turn rounds its bounds).
      for (int i = 0; i < 8; ++i)
        make("coin" + std::to_string(i), grid(0.13f), {0.5f, 0.5f, 0.5f}, Kind::turned_box, true, true);
      for (int i = 0; i < 8; ++i)
        make("drop" + std::to_string(i), grid(0.13f), {0.3f, 0, 0}, Kind::sphere, true, true);
      make("ground", {10, -0.5f, 0}, {30, 2, 4}, Kind::box, false, false);
      make("edge", {0, 7, 0}, {1, 30, 4}, Kind::box, false, false);
      make("ceiling", {10, 64, 0}, {30, 100, 100}, Kind::box, false, false);
      make("post", {6.13f, 4.13f, 0}, {1.2f, 0, 0}, Kind::sphere, false, false);
      for (int i = 4; i < bodiless; ++i)
        make("box" + std::to_string(i), grid(), {1, 1, 1}, Kind::box, false, false);
      for (int i = 0; i < dynamic; ++i)
        make("ball" + std::to_string(i), grid(), {1, 1, 1}, Kind::box, true, false);

      // Every pair that touches, by the world's own placement of each shape written out here.
      auto touching = [&] {
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        struct World {
          bool on;
          Vec3 center, half;
          float radius;
        };
        std::vector<World> world;
        for (const Placed& p : placed) {
          const Vec3 c = p.object->transform().local_position;
          if (p.sphere) {
            const auto& sphere = *p.object->get_component<SphereCollider>();
            world.push_back({sphere.enabled(), c, {}, sphere.radius});
          } else {
            const auto& box = *p.object->get_component<BoxCollider>();
            world.push_back({box.enabled(), c, box.size * 0.5f, 0});
          }
        }
        auto box_sphere = [](const World& box, const World& sphere) {
          const Vec3 d{std::clamp(sphere.center.x, box.center.x - box.half.x, box.center.x + box.half.x) -
                           sphere.center.x,
                       std::clamp(sphere.center.y, box.center.y - box.half.y, box.center.y + box.half.y) -
                           sphere.center.y,
                       std::clamp(sphere.center.z, box.center.z - box.half.z, box.center.z + box.half.z) -
                           sphere.center.z};
          return d.x * d.x + d.y * d.y + d.z * d.z <= sphere.radius * sphere.radius;
        };
        for (std::size_t i = 0; i < placed.size(); ++i)
          for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed[i];
            const Placed& b = placed[j];
            const World& s = world[i];
            const World& t = world[j];
            const bool reportable = (a.body || b.body) && !(a.kinematic && b.kinematic) && s.on && t.on;
            bool meets;
            if (a.sphere && b.sphere) {
              const Vec3 d = s.center - t.center;
              meets = d.x * d.x + d.y * d.y + d.z * d.z <= (s.radius + t.radius) * (s.radius + t.radius);
            } else if (a.sphere || b.sphere) {
              meets = a.sphere ? box_sphere(t, s) : box_sphere(s, t);
            } else {
              meets = std::fabs(s.center.x - t.center.x) <= s.half.x + t.half.x &&
                      std::fabs(s.center.y - t.center.y) <= s.half.y + t.half.y &&
                      std::fabs(s.center.z - t.center.z) <= s.half.z + t.half.z;
            }
            if (reportable && meets) pairs.emplace_back(i, j);
          }
        return pairs;
      };
      auto contacts = [&](const auto& now, const auto& before) {
        std::vector<std::string> out;
        for (const auto& pair : now) {
          if (std::find(before.begin(), before.end(), pair) != before.end()) continue;
          out.push_back(placed[pair.first].tag + " meets " + placed[pair.second].tag);
          out.push_back(placed[pair.second].tag + " meets " + placed[pair.first].tag);
        }
        return out;
      };

      const auto first = touching();
      scene.step(kFrame);
      EXPECT_EQ(log, contacts(first, decltype(first){}))
          << dynamic << " dynamic bodies, " << bodiless << " bodiless";
      EXPECT_GT(first.size(), 15u);
      EXPECT_TRUE(std::any_of(first.begin(), first.end(), [&](const auto& pair) {
        return placed[pair.first].sphere || placed[pair.second].sphere;
      })) << "a sphere touches something";

      // Between steps: some move half a unit, some grow, some are switched off.
      for (std::size_t i = 0; i < placed.size(); ++i) {
        Object& o = *placed[i].object;
        if (i % 3 == 0) o.transform().local_position.x += 0.5f;
        if (i % 4 == 1) {
          if (placed[i].sphere)
            o.get_component<SphereCollider>()->radius *= 2;
          else
            o.get_component<BoxCollider>()->size = {2, 2, 2};
        }
        if (i % 11 == 4) {
          if (placed[i].sphere)
            o.get_component<SphereCollider>()->set_enabled(false);
          else
            o.get_component<BoxCollider>()->set_enabled(false);
        }
      }
      log.clear();
      const auto second = touching();
      scene.step(kFrame);
      const auto expected = contacts(second, first);
      EXPECT_EQ(log, expected) << dynamic << " dynamic bodies, " << bodiless << " bodiless, second step";
      EXPECT_FALSE(expected.empty());
    }
  }
}

// Destroys the other object and spawns a copy of a template in its handler.
class Wrecker : public skimlark::Component {
 public:
  skimlark::ObjectRef spawn;
  int contacts = 0;
  void on_contact_begin(const skimlark::Contact& contact) override {
    ++contacts;
    scene().destroy(*contact.other);
    if (spawn) scene().instantiate(*spawn.get(), {0, 0, 0}, {});
  }
  static void describe(skimlark::SchemaBuilder<Wrecker>&) {}
};

TEST_F(Physics, HandlersMayDestroyAndCopyObjects) {
  Scene scene;
  Object& wall_template = scene.create_template("wall");
  wall_template.add_component<BoxCollider>();
  wall_template.add_component<ContactLog>();

  Object& ball = body(scene, "ball", {0, 0, 0});
  ball.add_component<SphereCollider>();
  auto& wrecker = ball.add_component<Wrecker>();
  wrecker.spawn = &wall_template;
  std::vector<Object*> walls;
  for (int i = 0; i < 3; ++i) walls.push_back(&scene.instantiate(wall_template, {0.2f * i, 0, 0}, {}));

  scene.step(kFrame);
  // Each wall was told before it went (destruction waits for the end of the frame).
  EXPECT_EQ(wrecker.contacts, 3);
  // The copies made in the handlers overlap the ball from the next step on.
  scene.step(kFrame);
  EXPECT_EQ(wrecker.contacts, 6);
}

TEST_F(Physics, CopyRotatedAboutXMovesAlongWorldX) {
  Scene scene;
  Object& coin = scene.create_template("coin");
  coin.add_component<Mover>();
  Object& copy = scene.instantiate(coin, {9, 4, 0}, {90, 0, 0});
  EXPECT_EQ(copy.name(), "coin(Clone)");
  for (int i = 0; i < 60; ++i) scene.step(kFrame);
  expect_near(copy.world_position(), {4, 4, 0});
}

}  // namespace

namespace {

TEST_F(Physics, SolidStaticBoxStopsDynamicBodiesAndStillReportsTheContact) {
  struct Case {
    const char* name;
    bool sphere;        // the moving body's collider
    bool solid;         // the ceiling's flag
    bool kinematic;     // the moving body
    bool ceiling_body;  // the ceiling has a body of its own (so it is not static)
    float speed;        // upward, units per second
    bool stopped;
  };
  const Case cases[] = {
      {"sphere", true, true, false, false, 5, true},
      {"box", false, true, false, false, 5, true},
      {"fast sphere, deep in after one step", true, true, false, false, 300, true},
      {"not solid", true, false, false, false, 5, false},
      {"kinematic body", true, true, true, false, 5, false},
      {"ceiling with a body", true, true, false, true, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    // A kinematic body is never integrated: it starts inside the ceiling instead.
    Object& ball = body(scene, "Player", {0, c.kinematic ? 12.4f : 10.0f, 0});
    auto& rb = *ball.get_component<Rigidbody>();
    rb.velocity = {0.5f, c.speed, 0};
    rb.kinematic = c.kinematic;
    if (c.sphere)
      ball.add_component<SphereCollider>().radius = 0.35f;
    else
      ball.add_component<BoxCollider>().size = {0.7f, 0.7f, 0.7f};
    auto& log = ball.add_component<ContactLog>();
    Object& ceiling = scene.create_object("Ceiling");
    ceiling.set_tag("top");
    ceiling.transform().local_position = {0, 13, 0};
    if (c.ceiling_body) ceiling.add_component<Rigidbody>().use_gravity = false;
    auto& box = ceiling.add_component<BoxCollider>();
    box.size = {30, 1, 40};
    box.center = {0, 0, 0};
    box.solid = c.solid;
    // Thick enough that the fast ball, one step deep, is still nearer the bottom face.
    if (c.speed > 100) box.size.y = 20, box.center.y = 9.5f;

    for (int i = 0; i < 90; ++i) scene.step(kFrame);
    if (c.stopped) {
      EXPECT_NEAR(ball.world_position().y, 12.5f - 0.35f, 2e-4f);  // resting against the underside
      EXPECT_EQ(rb.velocity.y, 0.0f);
      EXPECT_EQ(rb.velocity.x, 0.5f);  // along the face it keeps moving
      EXPECT_EQ(log.tags, std::vector<std::string>{"top"});
    } else if (c.kinematic) {
      EXPECT_EQ(ball.world_position().y, 12.4f);
    } else {
      EXPECT_GT(ball.world_position().y, 14.0f);
    }
  }
}

}  // namespace
