#include "engine/scene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <utility>

#include "engine/platform.h"
#include "engine/widgets.h"
#include "tests/support/hook_recorder.h"

namespace {

using skimlark::Object;
using skimlark::Scene;
using test_support::HookRecorder;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HookRecorder::register_type();
    HookRecorder::journal().clear();
  }

  HookRecorder& recorder(Object& o, std::string label) {
    auto& r = o.add_component<HookRecorder>();
    r.label = std::move(label);
    return r;
  }
  static std::vector<std::string> take() { return std::exchange(HookRecorder::journal(), {}); }
};

using Lines = std::vector<std::string>;

TEST_F(SceneTest, LifecycleRunsCreateEnableThenStartAndFrameFromTheNextFrame) {
  Scene scene;
  Object& a = scene.create_object("a");
  // Hooks of a live object run as the component is added; the label is set afterwards here, so
  // the first two lines carry no label.
  recorder(a, "A");
  EXPECT_EQ(take(), (Lines{"create ", "enable "}));
  scene.step(0.1f);
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"start A", "frame A", "frame A"}));
  a.set_active(false);
  scene.step(0.1f);
  a.set_active(true);
  scene.step(0.1f);
  scene.destroy(a);
  EXPECT_EQ(take(), (Lines{"disable A", "enable A", "frame A"}));
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"frame A", "disable A"}));
}

TEST_F(SceneTest, FrameHooksRunOnceEachInCreationOrderWhenAnOlderObjectGainsAComponent) {
  // Adds a recorder to the first object from its on_frame, once: the new one starts next frame
  // and then runs right after the first object's other components, and nobody runs twice.
  struct Grafter : HookRecorder {
    Object* onto = nullptr;
    void on_frame() override {
      HookRecorder::on_frame();
      if (std::exchange(onto, nullptr)) scene().find("a")->add_component<HookRecorder>().label = "A2";
    }
  };
  // A class derived from an engine widget gets on_frame when it has one of its own.
  struct TickingLabel : skimlark::Label {
    void on_frame() override { HookRecorder::journal().push_back("frame label"); }
  };
  Scene scene;
  Object& a = scene.create_object("a");
  recorder(a, "A");
  a.add_component<skimlark::Label>();
  recorder(scene.create_object("b"), "B");
  Object& c = scene.create_object("c");
  auto& grafter = c.add_component<Grafter>();
  grafter.label = "C";
  c.add_component<TickingLabel>();
  scene.step(0.1f);
  take();
  grafter.onto = &a;
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"frame A", "frame B", "frame C", "create ", "enable ", "frame label"}));
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"start A2", "frame A", "frame A2", "frame B", "frame C", "frame label"}));
}

TEST_F(SceneTest, DisabledComponentStartsOnlyOnceEnabled) {
  Scene scene;
  Object& a = scene.create_object("a");
  auto& r = recorder(a, "A");
  r.set_enabled(false);
  take();
  scene.step(0.1f);
  EXPECT_TRUE(take().empty());
  r.set_enabled(true);
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"enable A", "start A", "frame A"}));
}

TEST_F(SceneTest, ActiveInHierarchyFollowsEveryParentAndNotifiesChildrenAfterParent) {
  Scene scene;
  Object& root = scene.create_object("root");
  Object& child = scene.create_object("child", &root);
  Object& leaf = scene.create_object("leaf", &child);
  recorder(root, "root");
  recorder(leaf, "leaf");
  child.set_active(false);
  take();
  EXPECT_TRUE(root.active_in_hierarchy());
  EXPECT_FALSE(child.active_in_hierarchy());
  EXPECT_FALSE(leaf.active_in_hierarchy());
  EXPECT_TRUE(leaf.active_self());
  EXPECT_EQ(scene.find("leaf"), nullptr);
  EXPECT_EQ(scene.find_by_path("root/child/leaf"), &leaf);

  child.set_active(true);
  root.set_active(false);
  EXPECT_EQ(take(), (Lines{"enable leaf", "disable root", "disable leaf"}));
  // Hiding an already hidden subtree notifies nobody.
  leaf.set_active(false);
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(scene.create_template("t").active_in_hierarchy());
}

TEST_F(SceneTest, SearchesSeeLiveActiveObjectsOnly) {
  Scene scene;
  Object& first = scene.create_object("ball");
  first.set_tag("Player");
  Object& second = scene.create_object("ball");
  second.set_tag("Player");
  Object& hidden = scene.create_object("hidden");
  hidden.set_tag("Player");
  hidden.set_active(false);
  scene.create_template("blue wall").set_tag("Player");

  EXPECT_EQ(scene.find("ball"), &first);
  EXPECT_EQ(scene.find("hidden"), nullptr);
  EXPECT_EQ(scene.find("blue wall"), nullptr);
  EXPECT_EQ(scene.find_with_tag("Player"), &first);
  EXPECT_EQ(scene.find_all_with_tag("Player"), (std::vector<Object*>{&first, &second}));
  EXPECT_NE(scene.find_by_path("blue wall"), nullptr);
}

TEST_F(SceneTest, ComponentsOfTypeIncludeInactiveInCreationOrderButNotTemplates) {
  Scene scene;
  Object& a = scene.create_object("a");
  Object& b = scene.create_object("b");
  auto& r1 = recorder(b, "1");
  auto& r2 = recorder(a, "2");
  auto& r3 = recorder(b, "3");
  r3.set_enabled(false);
  a.set_active(false);
  recorder(scene.create_template("t"), "template");
  // Objects in creation order, then each object's components in order.
  EXPECT_EQ(scene.components_of_type<HookRecorder>(), (std::vector<HookRecorder*>{&r2, &r1, &r3}));
}

TEST_F(SceneTest, InstantiateCopiesTemplateWithFieldValuesAndChildren) {
  Scene scene;
  Object& wall = scene.create_template("blue wall");
  wall.set_tag("wallb");
  wall.transform().local_scale = {2, 2, 2};
  recorder(wall, "kept");
  Object& part = scene.create_object("part", &wall);
  recorder(part, "child");
  EXPECT_TRUE(take().empty());  // templates get no hooks

  Object& copy = scene.instantiate(wall, {5, 1, 0}, {0, 0, 90});
  EXPECT_EQ(copy.name(), "blue wall(Clone)");
  EXPECT_EQ(copy.tag(), "wallb");
  EXPECT_FALSE(copy.is_template());
  EXPECT_TRUE(copy.active_in_hierarchy());
  EXPECT_EQ(copy.transform().local_position, (skimlark::Vec3{5, 1, 0}));
  EXPECT_EQ(copy.transform().local_scale, (skimlark::Vec3{2, 2, 2}));
  ASSERT_EQ(copy.children().size(), 1u);
  EXPECT_EQ(copy.children()[0]->path(), "blue wall(Clone)/part");
  EXPECT_EQ(copy.get_component<HookRecorder>()->label, "kept");
  EXPECT_EQ(take(), (Lines{"create kept", "enable kept", "create child", "enable child"}));
  // A copy's child sits rotated 90 degrees about z with the template's scale.
  copy.children()[0]->transform().local_position = {1, 0, 0};
  const skimlark::Vec3 world = copy.children()[0]->world_position();
  EXPECT_NEAR(world.x, 5.0f, 1e-5f);
  EXPECT_NEAR(world.y, 3.0f, 1e-5f);
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"start kept", "start child", "frame kept", "frame child"}));
}

// A destroyed copy of a template is kept and refilled for the next copy: that copy must look
// and behave exactly like a fresh one, and handles to the destroyed copy stay none.
TEST_F(SceneTest, ACopyMadeAfterOneWasDestroyedIsLikeAFreshCopy) {
  Scene scene;
  Object& wall = scene.create_template("blue wall");
  wall.set_tag("wallb");
  recorder(wall, "kept");
  Object& first = scene.instantiate(wall, {1, 0, 0}, {});
  scene.step(0.1f);
  const Object* first_storage = &first;
  skimlark::ObjectRef first_ref = &first;
  skimlark::ComponentRef<HookRecorder> first_recorder = first.get_component<HookRecorder>();
  first.set_tag("changed");
  first.set_active(false);
  first.transform().local_scale = {3, 3, 3};
  first_recorder->label = "changed";
  first_recorder->set_enabled(false);
  scene.destroy(first);
  scene.step(0.1f);
  take();

  Object& second = scene.instantiate(wall, {2, 0, 0}, {0, 0, 90});
  EXPECT_EQ(&second, first_storage);  // the reused path is the one under test
  EXPECT_FALSE(first_ref);
  EXPECT_FALSE(first_recorder);
  EXPECT_EQ(second.name(), "blue wall(Clone)");
  EXPECT_EQ(second.tag(), "wallb");
  EXPECT_TRUE(second.active_in_hierarchy());
  EXPECT_EQ(second.transform().local_position, (skimlark::Vec3{2, 0, 0}));
  EXPECT_EQ(second.transform().local_euler, (skimlark::Vec3{0, 0, 90}));
  EXPECT_EQ(second.transform().local_scale, (skimlark::Vec3{1, 1, 1}));
  ASSERT_EQ(second.components().size(), 1u);
  EXPECT_EQ(second.get_component<HookRecorder>()->label, "kept");
  EXPECT_TRUE(second.get_component<HookRecorder>()->enabled());
  EXPECT_EQ(take(), (Lines{"create kept", "enable kept"}));
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"start kept", "frame kept"}));
  EXPECT_EQ(scene.objects().back(), &second);

  // A copy that gained a component is not reused: the next copy has the template's list.
  second.add_component<skimlark::Label>();
  scene.destroy(second);
  scene.step(0.1f);
  Object& third = scene.instantiate(wall, {}, {});
  EXPECT_EQ(third.components().size(), 1u);
}

// Copies readied ahead stay out of the scene until instantiated, and then are like fresh ones.
TEST_F(SceneTest, ReservedCopiesAreOutOfTheSceneUntilInstantiatedAndThenLikeFreshCopies) {
  Scene scene;
  Object& wall = scene.create_template("blue wall");
  wall.set_tag("wallb");
  recorder(wall, "kept");
  Object& alive = scene.instantiate(wall, {}, {});
  take();
  scene.reserve_copies(wall, 3);  // one is alive: two are made
  EXPECT_EQ(scene.objects(), (std::vector<Object*>{&wall, &alive}));
  EXPECT_TRUE(take().empty());
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"start kept", "frame kept"}));

  Object& a = scene.instantiate(wall, {1, 0, 0}, {});
  Object& b = scene.instantiate(wall, {2, 0, 0}, {0, 0, 90});
  for (Object* copy : {&a, &b}) {
    EXPECT_EQ(copy->name(), "blue wall(Clone)");
    EXPECT_EQ(copy->tag(), "wallb");
    EXPECT_TRUE(copy->active_in_hierarchy());
    ASSERT_EQ(copy->components().size(), 1u);
    EXPECT_EQ(copy->get_component<HookRecorder>()->label, "kept");
    EXPECT_EQ(&copy->get_component<HookRecorder>()->object(), copy);
  }
  EXPECT_EQ(b.transform().local_euler, (skimlark::Vec3{0, 0, 90}));
  EXPECT_EQ(scene.objects(), (std::vector<Object*>{&wall, &alive, &a, &b}));
  EXPECT_EQ(take(), (Lines{"create kept", "enable kept", "create kept", "enable kept"}));
  scene.step(0.1f);
  EXPECT_EQ(take(), (Lines{"start kept", "start kept", "frame kept", "frame kept", "frame kept"}));
  // Not a template, or a template with children: nothing is readied.
  Object& parent = scene.create_template("parent");
  scene.create_object("part", &parent);
  scene.reserve_copies(parent, 2);
  scene.reserve_copies(alive, 2);
  EXPECT_EQ(scene.objects().size(), 6u);
}

TEST_F(SceneTest, DestroyedObjectsAndComponentsReadAsNone) {
  Scene scene;
  Object& parent = scene.create_object("parent");
  Object& child = scene.create_object("child", &parent);
  skimlark::ObjectRef parent_ref = &parent;
  skimlark::ObjectRef child_ref = &child;
  skimlark::ComponentRef<HookRecorder> comp = &recorder(child, "c");
  scene.destroy(parent);
  EXPECT_TRUE(parent_ref);  // still there until the end of the frame
  EXPECT_TRUE(parent.is_being_destroyed());
  scene.step(0.1f);
  EXPECT_FALSE(parent_ref);
  EXPECT_FALSE(child_ref);
  EXPECT_FALSE(comp);
  EXPECT_EQ(comp.get(), nullptr);
  // The freed slot is reused by a new object; the old handles still read as none.
  Object& reused = scene.create_object("new");
  EXPECT_FALSE(parent_ref);
  EXPECT_EQ(skimlark::ObjectRef(&reused).get(), &reused);
  EXPECT_EQ(scene.objects(), (std::vector<Object*>{&reused}));
}

TEST_F(SceneTest, DestroyingAChildDetachesItAndLeavesTheParent) {
  Scene scene;
  Object& parent = scene.create_object("parent");
  Object& child = scene.create_object("child", &parent);
  scene.destroy(child);
  scene.destroy(child);  // a second request is harmless
  scene.step(0.1f);
  EXPECT_TRUE(parent.children().empty());
  EXPECT_EQ(scene.find("parent"), &parent);
}

TEST_F(SceneTest, EditModeRunsOnlyComponentsThatAskForIt) {
  skimlark::Platform editor;
  editor.edit_mode = true;
  Scene scene;
  scene.set_platform(editor);
  Object& o = scene.create_object("o");
  auto& plain = recorder(o, "plain");
  Object& o2 = scene.create_object("o2");
  auto owned = std::make_unique<HookRecorder>();
  owned->label = "E";
  owned->edit_mode_too = true;
  auto& edit = static_cast<HookRecorder&>(o2.attach(std::move(owned)));
  scene.step(0.1f);
  scene.editor_field_edited(edit);
  scene.editor_field_edited(plain);
  const auto saved = scene.editor_save(edit);
  EXPECT_EQ(take(), (Lines{"create E", "reset E", "enable E", "start E", "frame E", "edited E", "save E"}));
  EXPECT_EQ(saved, R"({"type":"HookRecorder","label":"E"})");
}

TEST(Math, EulerDegreesApplyZThenXThenY) {
  struct Case {
    skimlark::Vec3 euler, in, out;
  };
  const Case cases[] = {
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
      // z turns x into y, then x turns y into z, then y turns z into x.
      {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const skimlark::Vec3 got = skimlark::Mat3::from_euler_degrees(c.euler).apply(c.in);
    EXPECT_NEAR(got.x, c.out.x, 1e-5f);
    EXPECT_NEAR(got.y, c.out.y, 1e-5f);
    EXPECT_NEAR(got.z, c.out.z, 1e-5f);
  }
}

TEST(Math, TranslateLocalMovesAlongTheObjectsOwnAxes) {
  Scene scene;
  Object& parent = scene.create_object("p");
  parent.transform().local_position = {10, 0, 0};
  parent.transform().local_euler = {0, 0, 90};
  Object& o = scene.create_object("o", &parent);
  o.translate_local({1, 0, 0});  // own x is the world's y
  const skimlark::Vec3 w = o.world_position();
  EXPECT_NEAR(w.x, 10.0f, 1e-5f);
  EXPECT_NEAR(w.y, 1.0f, 1e-5f);
  o.set_world_position({0, 0, 3});
  EXPECT_NEAR(o.world_position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(o.world_position().z, 3.0f, 1e-5f);
}

// A programmer error the engine asserts on in builds with assertions: a hook that steps the
// scene it runs in.
class Restepper : public skimlark::Component {
 public:
  void on_frame() override { scene().step(0.1f); }
};

TEST(SceneInvariants, SteppingFromInsideAFrameAsserts) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Scene scene;
        scene.create_object("a").add_component<Restepper>();
        scene.step(0.1f);
        scene.step(0.1f);
      },
      "called from inside a frame");
#endif
}

}  // namespace
