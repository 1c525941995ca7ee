/*
 * Runs components that set a widget's text, sprite, font, clip, scale or slider direction from the
 * current locale, inside a scene with a localization service. The tests add the service,
 * localizers and often text sources, call Frame() so that source texts are delivered, and then
 * read the widgets. A locale switch or a write to a localizer's property needs no frame: the
 * widget is expected to have changed when the call returns. The order of creation matters in
 * several tests, since it decides who hears a change first and what a label shows before a source
 * exists.
 */
#include "brambleworks/scene/localizers.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "brambleworks/scene/file_translation_source.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "tests/localization/scene/service_fixture.h"

namespace {

using namespace localization_test;
using namespace Brambleworks::Localization::Localizers;
using Brambleworks::Localization::Source::StandaloneTranslationSource;
using Data = StandaloneTranslationSource::TranslationData;
using Pair = StandaloneTranslationSource::StringPair;

// The helpers return references and pointers to components that belong to scene objects, so they
// may be used only while those objects exist.
class LocalizersTest : public ServiceTest {
 protected:
  // The callback captures the list by reference and moves it out, so it has to run once and before
  // AddTexts returns.
  StandaloneTranslationSource& AddTexts(std::vector<Data> list) {
    return AddConfigured<StandaloneTranslationSource>(scene.create_object("Texts"),
                                                      [&](auto& s) { s._translationList = std::move(list); });
  }
  // Adds the widget before the localizer, so that it is already on the object when the localizer
  // is configured. The setup is a plain function pointer: only lambdas without captures convert to
  // it, and their parameter must be exactly Localizer&.
  template <class Widget, class Localizer>
  std::pair<Widget*, Localizer*> AddLocalized(const char* name, void (*setup)(Localizer&) = nullptr) {
    skimlark::Object& object = scene.create_object(name);
    Widget& widget = object.add_component<Widget>();
    Localizer& localizer = AddConfigured<Localizer>(object, [&](Localizer& l) {
      if (setup) setup(l);
    });
    return {&widget, &localizer};
  }
};

// A regional locale shows its neutral parent's texts as they arrive: a CSV source of "fr" texts
// read at the first frame reaches the labels of a player in fr-CA, without a locale switch.
TEST_F(LocalizersTest, LabelsOfARegionalLocaleCatchUpWithTheirParentsTexts) {
  AddService("Localization", [](LocalizationService& s) {
    s._locales.push_back(Named("fr-CA"));
    s._currentLocale = Named("fr-CA");
  });
  auto [title, localizer] =
      AddLocalized<skimlark::Label, TextLocalizer>("Title", [](TextLocalizer& l) { l._phrase = "title"; });
  // The first CSV has no sub, so this label has no translation until the second one arrives.
  auto [subtitle, subLocalizer] =
      AddLocalized<skimlark::Label, TextLocalizer>("Subtitle", [](TextLocalizer& l) { l._phrase = "sub"; });
  AddConfigured<Brambleworks::Localization::Source::CsvTranslationSource>(
      scene.create_object("Csv"), [](auto& s) {
        s._textAsset = {"", "phrase,en,fr\ntitle,Title,Titre\n", true};
      });
  // CurrentLocale is not called in this test, so only the delivery of the new texts can refresh
  // the label.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(title->text, "Titre");

  // One delivery a phrase: the regional text and its parent's change together, the label shows
  // the regional one.
  struct Counter : skimlark::Component {
    int calls = 0;
    void OnChange(const std::string&, const Locale&, const std::optional<std::string>&) { ++calls; }
  };
  // Added after the first CSV has arrived, so that its deliveries are not counted.
  auto& counter = scene.create_object("Counter").add_component<Counter>();
  LocalizationService::AddTranslationChangeListener(
      "sub", LocalizationService::TranslationChangeDelegate::Listener::bind<&Counter::OnChange>(&counter));
  AddConfigured<Brambleworks::Localization::Source::CsvTranslationSource>(
      scene.create_object("More"), [](auto& s) {
        // One row brings sub in both fr and fr-CA. Notifying once per changed locale would make
        // the counter 2.
        s._textAsset = {"", "phrase,fr,fr-CA\nsub,Sous-titre,Sous-titre canadien\n", true};
      });
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(subtitle->text, "Sous-titre canadien");
  EXPECT_EQ(counter.calls, 1);
}

TEST_F(LocalizersTest, TextLocalizerBeforeServiceAndSourceIsCorrectedOnDelivery) {
  auto [label, localizer] =
      AddLocalized<skimlark::Label, TextLocalizer>("Greeting", [](TextLocalizer& l) { l._phrase = "hello"; });
  EXPECT_EQ(label->text, "");  // nothing to ask yet
  AddService();
  // The arrival of the service alone refreshes the label, without a frame. The error text stays
  // until a source delivers the phrase.
  EXPECT_EQ(label->text, "Error: phrase 'hello' not found.");
  AddTexts({Data("hello", {Pair("en", "Hello"), Pair("fr", "Bonjour")})});
  Frame();
  EXPECT_EQ(label->text, "Hello");
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(label->text, "Bonjour");
  EXPECT_EQ(localizer->translation(), "Bonjour");
}

TEST_F(LocalizersTest, WritingThePhraseMovesTheTranslationListener) {
  AddService();
  StandaloneTranslationSource& texts = AddTexts({Data("a", {Pair("en", "A")}), Data("b", {Pair("en", "B")})});
  auto [label, localizer] =
      AddLocalized<skimlark::Label, TextLocalizer>("Label", [](TextLocalizer& l) { l._phrase = "a"; });
  Frame();
  ASSERT_EQ(label->text, "A");
  // The setter has to drop the listener for a, add one for b and refresh the label at once, since
  // no new delivery of b is due.
  localizer->phrase(std::string("b"));
  EXPECT_EQ(label->text, "B");
  texts.AddTranslation("a", "en", "A2");  // the old phrase no longer reaches the label
  Frame();
  Frame();
  EXPECT_EQ(label->text, "B");
  texts.AddTranslation("b", "en", "B2");
  Frame();
  Frame();
  EXPECT_EQ(label->text, "B2");
  // A null phrase reads back as an empty string, and the label shows a different error text from
  // the one for a phrase that is not found.
  localizer->phrase(std::nullopt);
  EXPECT_EQ(localizer->phrase(), "");
  EXPECT_EQ(label->text, "Error: phrase is null or empty");
}

// A locale-change listener that runs `action` when it hears a change.
class SwitchHook : public skimlark::Component {
 public:
  std::function<void()> action;  // once, at the next change
  void OnLocale(const Locale&) {
    // std::exchange empties action before the call, so a switch made from inside the action, or a
    // later one, does not run it again.
    if (action) std::exchange(action, nullptr)();
  }
  LocalizationService::LocaleChangeDelegate::Listener listener() {
    return LocalizationService::LocaleChangeDelegate::Listener::bind<&SwitchHook::OnLocale>(this);
  }
};

// A game's own text localizer: its override must still run on a switch.
class ShoutingTextLocalizer : public TextLocalizer {
 public:
  // The base call has to come first: it replaces the whole text, so a mark added before it would
  // be lost. A becomes A!, and after the switch Afr! rather than A!!.
  void UpdatePhrasedComponent() override {
    TextLocalizer::UpdatePhrasedComponent();
    if (skimlark::Label* label = component()) label->text += "!";
  }
};

TEST_F(LocalizersTest, SwitchRefreshesLocalizersInTheirPlaceAmongOtherListeners) {
  AddService();
  AddTexts(
      {Data("a", {Pair("en", "A"), Pair("fr", "Afr")}), Data("b", {Pair("en", "B"), Pair("fr", "Bfr")})});
  auto phrase_a = [](TextLocalizer& l) { l._phrase = "a"; };
  auto phrase_b = [](TextLocalizer& l) { l._phrase = "b"; };
  // Listeners are called in the order they were added: Before, the hook, After, Gone, Shout. The
  // values expected in seen depend on it.
  auto [before, l1] = AddLocalized<skimlark::Label, TextLocalizer>("Before", phrase_a);
  SwitchHook& hook = scene.create_object("Hook").add_component<SwitchHook>();
  LocalizationService::AddLocaleChangeListener(hook.listener());
  auto [after, l2] = AddLocalized<skimlark::Label, TextLocalizer>("After", phrase_b);
  skimlark::Label* gone = AddLocalized<skimlark::Label, TextLocalizer>("Gone", phrase_b).first;
  // phrase_b and phrase_a do not fit here: a lambda taking TextLocalizer& does not convert to a
  // pointer to a function taking ShoutingTextLocalizer&.
  auto [shout, l4] = AddLocalized<skimlark::Label, ShoutingTextLocalizer>(
      "Shout", [](ShoutingTextLocalizer& l) { l._phrase = "a"; });
  skimlark::Label* first = before;  // structured bindings are not captured by every compiler
  skimlark::Label* second = after;
  Frame();
  ASSERT_EQ(shout->text, "A!");

  // The hook sees the localizers before it refreshed and those after it not yet; what it
  // disconnects or destroys is still refreshed in this round, what it connects is refreshed at once.
  std::vector<std::string> seen;
  skimlark::Label* late = nullptr;
  // Runs inside CurrentLocale while the listeners are being called, so it changes the set of
  // listeners in the middle of a round. The locals it captures by reference are still alive then.
  hook.action = [&] {
    seen = {first->text, second->text, gone->text};
    second->object().set_active(false);
    scene.destroy(gone->object());
    auto [label, localizer] = AddLocalized<skimlark::Label, TextLocalizer>("Late", phrase_a);
    late = label;
  };
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(seen, (std::vector<std::string>{"Afr", "B", "B"}));
  EXPECT_EQ(before->text, "Afr");
  EXPECT_EQ(after->text, "Bfr");
  // Still readable because the destroyed object stays until the next frame; gone must not be used
  // after that.
  EXPECT_EQ(gone->text, "Bfr");
  // Shows that the override ran: the base refresh alone would leave Afr without the mark.
  EXPECT_EQ(shout->text, "Afr!");
  EXPECT_EQ(l4->translation(), "Afr");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->text, "Afr");

  Frame();  // the destroyed object goes
  // The hook's action was used up by the first switch, so the listeners do not change during this
  // round.
  LocalizationService::CurrentLocale(Named("en"));
  EXPECT_EQ(before->text, "A");
  EXPECT_EQ(after->text, "Bfr");  // inactive: no longer listening
  EXPECT_EQ(late->text, "A");
  EXPECT_EQ(shout->text, "A!");
  EXPECT_EQ(l1->translation(), "A");
  EXPECT_EQ(l2->translation(), "Bfr");
}

TEST_F(LocalizersTest, AssetMapsUseExactNamesWithoutNeutralFallback) {
  // No asset list names en-GB, and its texts come only from en. This separates the fallback of
  // texts from the exact look-up of assets.
  AddService("Localization", [](LocalizationService& s) { s._locales.push_back(Named("en-GB")); });
  AddTexts({Data("hello", {Pair("en", "Hello")})});
  auto [image, sprites] =
      AddLocalized<skimlark::Image, ImageSpriteMappedLocalizer>("Flag", [](ImageSpriteMappedLocalizer& l) {
        l._defaultAsset = skimlark::Sprite{"flag-default"};
        // A search that stops at the first match would give flag-en-old for en, and one that
        // ignores empty assets would clear the image for ar.
        l._assetList = {LocalizedAssetDataSprite("en", skimlark::Sprite{"flag-en-old"}),
                        LocalizedAssetDataSprite("en", skimlark::Sprite{"flag-en"}),
                        LocalizedAssetDataSprite("ar", skimlark::Sprite{""})};
      });
  auto [rich, fonts] = AddLocalized<skimlark::RichLabel, RichTextFontMappedLocalizer>(
      "Title", [](RichTextFontMappedLocalizer& l) {
        l._assetList = {LocalizedAssetDataFont("fr", skimlark::Font{"serif"})};
      });
  auto [audio, clips] = AddLocalized<skimlark::AudioSource, AudioSourceClipMappedLocalizer>(
      "Voice", [](AudioSourceClipMappedLocalizer& l) {
        l._defaultAsset = skimlark::AudioClip{"voice"};
        l._assetList = {LocalizedAssetDataAudioClip("fr", skimlark::AudioClip{"voix"})};
      });
  auto [label, text] =
      AddLocalized<skimlark::Label, TextLocalizer>("Greeting", [](TextLocalizer& l) { l._phrase = "hello"; });
  // The font is set beforehand so that clearing it can be seen; an empty one would pass even if
  // the localizer did nothing.
  rich->font = skimlark::Font{"scene-font"};
  Frame();
  EXPECT_EQ(image->sprite.name, "flag-en");  // the later entry wins
  LocalizationService::CurrentLocale(Named("en-GB"));
  EXPECT_EQ(image->sprite.name, "flag-default");
  EXPECT_EQ(label->text, "Hello");  // texts do fall back to "en"
  EXPECT_EQ(rich->font.name, "");   // no entry, no default: cleared
  LocalizationService::CurrentLocale(Named("ar"));
  EXPECT_EQ(image->sprite.name, "flag-default");  // an entry without asset counts as none
  LocalizationService::CurrentLocale(Named("fr"));
  EXPECT_EQ(rich->font.name, "serif");
  EXPECT_EQ(audio->clip.name, "voix");
  // Replacing the clip must not start playback.
  EXPECT_FALSE(audio->is_playing());
}

TEST_F(LocalizersTest, ImageMirrorsForRightToLeft) {
  AddService();
  auto [image, localizer] = AddLocalized<skimlark::Image, ImageTransformLocalizer>("Arrow");
  // The sign is set from the text direction, not flipped: -2 becomes 2 in en and -2 again in ar,
  // with the size kept. Flipping at each refresh would make the result depend on how many
  // refreshes ran.
  image->transform().local_scale = {-2.0f, 3.0f, 1.0f};
  Frame();
  EXPECT_EQ(image->transform().local_scale.x, 2.0f);
  LocalizationService::CurrentLocale(Named("ar"));
  EXPECT_EQ(image->transform().local_scale.x, -2.0f);
  EXPECT_EQ(image->transform().local_scale.y, 3.0f);
}

// The direction is an exclusive or of a right-to-left locale and reverse: for ar with reverse set
// both hold, so the slider runs LeftToRight.
TEST_F(LocalizersTest, SliderRunsRightToLeftWhenExactlyOneConditionHolds) {
  using skimlark::SliderDirection;
  struct Case {
    const char* locale;
    bool reverse;
    SliderDirection expected;
  };
  const Case cases[] = {{"en", false, SliderDirection::LeftToRight},
                        {"en", true, SliderDirection::RightToLeft},
                        {"ar", false, SliderDirection::RightToLeft},
                        {"ar", true, SliderDirection::LeftToRight}};
  AddService();
  auto [slider, localizer] = AddLocalized<skimlark::Slider, SliderDirectionLocalizer>("Volume");
  slider->direction = SliderDirection::BottomToTop;
  Frame();
  EXPECT_EQ(slider->direction, SliderDirection::LeftToRight);  // vertical becomes horizontal
  for (const Case& c : cases) {
    LocalizationService::CurrentLocale(Named(c.locale));
    // Between the two calls the slider can show a mix of the new locale and the previous reverse,
    // so it is checked only after both.
    localizer->reverse(c.reverse);
    EXPECT_EQ(slider->direction, c.expected) << c.locale << c.reverse;
  }
  // The last case left ar with reverse already true and the slider at LeftToRight. With en the
  // same reverse gives RightToLeft, so writing an unchanged value must still recompute the
  // direction.
  localizer->set_enabled(false);
  LocalizationService::CurrentLocale(Named("en"));
  localizer->reverse(true);  // updates at once even while disabled
  EXPECT_EQ(slider->direction, SliderDirection::RightToLeft);
}

}  // namespace
