// The localization demo scene loads from its file with every package component and runs.
#include <gtest/gtest.h>

#include "brambleworks/scene/register.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"
#include "engine/widgets.h"
#include "tests/localization/scene/service_fixture.h"

namespace {

using namespace localization_test;

using DemoScene = ServiceTest;

TEST_F(DemoScene, LoadsAndFollowsTheLocale) {
  // The scene file names its components by type, so the engine's and the package's types are both
  // registered before the load.
  skimlark::register_engine_components();
  Brambleworks::Localization::register_localization_components();
  skimlark::load_scene_file(scene, "assets/scenes/localization_demo.json");
  Frame();
  // Looks the label up again on each call and returns a copy of its text, so a value read after a
  // locale change is the new one. The path must name an object with a Label, as the pointers are
  // used unchecked.
  auto text = [&](const char* path) {
    return scene.find_by_path(path)->get_component<skimlark::Label>()->text;
  };
  EXPECT_EQ(text("Canvas/Title"), "Localization demo");  // standalone source
  EXPECT_EQ(text("Canvas/VolumeLabel"), "Volume");       // CSV file
  // No frame runs between this call and the checks below, so text, mirrored arrow, slider
  // direction and font must all have changed when it returns.
  LocalizationService::CurrentLocale(Named("he"));
  EXPECT_EQ(text("Canvas/VolumeLabel"), "עוצמת קול");
  EXPECT_EQ(scene.find_by_path("Canvas/Arrow")->transform().local_scale.x, -1.0f);
  EXPECT_EQ(scene.find_by_path("Canvas/Volume")->get_component<skimlark::Slider>()->direction,
            skimlark::SliderDirection::RightToLeft);
  EXPECT_EQ(scene.find_by_path("Canvas/Greeting")->get_component<skimlark::RichLabel>()->font.name, "Bold");
  scene.find_by_path("Canvas/French")->get_component<skimlark::Button>()->click();
  EXPECT_EQ(text("Canvas/Title"), "Démo de localisation");
  // The click both switches and saves: the store holds fr, the last choice, and not he from
  // before.
  EXPECT_EQ(scene.settings().get_string("brambleworks.localization.currentlocale"), "fr");
}

}  // namespace

TEST_F(DemoScene, StatusLineTellsTheLocaleShownAndTheParentARequestFellBackTo) {
  skimlark::register_engine_components();
  Brambleworks::Localization::register_localization_components();
  skimlark::load_scene_file(scene, "assets/scenes/localization_demo.json");
  Frame();
  // Runs a frame between the click and the read, so the status is judged as it stands after that
  // frame.
  auto press = [&](const char* path) {
    scene.find_by_path(path)->get_component<skimlark::Button>()->click();
    Frame();
    return scene.find_by_path("Canvas/Status")->get_component<skimlark::Label>()->text;
  };
  EXPECT_EQ(scene.find_by_path("Canvas/Status")->get_component<skimlark::Label>()->text, "Shown: en");
  EXPECT_EQ(press("Canvas/Spanish"), "Mostrado: es, padre de es-MX");  // es-MX is not enabled, es is
  EXPECT_EQ(press("Canvas/French"), "Affiché : fr");
  EXPECT_EQ(press("Canvas/Pseudo"), "[Šĥöŵñ: en-XA o]");  // the pattern pseudo-localized, the name not
  // For the right-to-left pseudo-locale just the name is looked for, and the whole text is printed
  // if it is absent.
  const std::string rtl = press("Canvas/Pseudo RTL");
  EXPECT_NE(rtl.find("ar-XB"), std::string::npos) << rtl;
}
