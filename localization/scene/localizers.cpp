/*
 * Moves message arguments between JSON and typed values, and applies the current locale to scene
 * components: translated text to labels, a mirrored x scale to images, a direction to sliders.
 * Reading an argument checks its shape first and then picks a value kind, and writing switches on
 * that kind to produce the same JSON form. The localizers work on whatever component() returns and
 * do nothing when it is null. The list of phrase use readers is shared by the whole process and
 * keeps the order of first registration.
 */
#include "brambleworks/scene/localizers.h"

#include <algorithm>
#include <cmath>

namespace Brambleworks::Localization {

namespace {
// The list is built on the first call, so a reader registered during static initialisation still
// finds it constructed.
std::vector<PhraseUseReader>& readers() {
  static std::vector<PhraseUseReader> list;
  return list;
}
}  // namespace

const std::vector<PhraseUseReader>& PhraseUseReaders() { return readers(); }

void AddPhraseUseReader(PhraseUseReader reader) {
  // Registering a type again (register_localization_components runs more than once) adds nothing.
  std::vector<PhraseUseReader>& list = readers();
  // push_back may move the elements, so no reader may be added while someone is walking
  // PhraseUseReaders().
  if (std::find(list.begin(), list.end(), reader) == list.end()) list.push_back(reader);
}

}  // namespace Brambleworks::Localization

namespace skimlark {

void FieldTraits<Brambleworks::Localization::LocalizerArgument>::read(
    Brambleworks::Localization::LocalizerArgument& out, const json::Value& v, const FieldReadContext& ctx) {
  using Brambleworks::Localization::MessageValue;
  // The code below counts on fail() not returning: after these checks the name and the value are
  // dereferenced without another test.
  if (v.type() != json::Type::Object)
    ctx.fail("a message argument {\"name\": \"...\", \"value\": ...}, not " +
             std::string(json::type_phrase(v.type())));
  // Runs before the members are looked up, so a misspelt "valu" is reported at that key and not as
  // a missing "value".
  v.for_each_member([&](std::string_view key, json::Value) {
    if (key != "name" && key != "value")
      ctx.member(key).fail("no unknown member: a message argument has \"name\" and \"value\" only");
  });
  const auto name = v.find("name");
  const auto text = name ? name->string() : std::nullopt;
  // A missing name, a name that is not a string and an empty one all end in this same failure.
  if (!text || text->empty()) ctx.member("name").fail("the argument's name (a non-empty string)");
  const char* const kValue = "a number, a string or {\"date\": milliseconds since 1970 UTC}";
  const auto value = v.find("value");
  if (!value) ctx.member("value").fail(std::string(kValue) + ", but the member is missing");
  FieldReadContext at = ctx.member("value");
  out.name.assign(*text);
  // The order of the tests decides the kind. integer() comes before number(), so 3 is kept as an
  // integer while 2.5 falls through to a double.
  if (auto s = value->string()) {
    out.value(MessageValue(*s));
  } else if (auto i = value->integer()) {
    out.value(MessageValue(static_cast<long long>(*i)));
  } else if (auto d = value->number()) {
    // The size test makes "date" the sole member: {"date": 0} is a date, but {"date": 0, "zone":
    // 1} is refused.
    out.value(MessageValue(*d));
  } else if (auto date = value->find("date"); date && value->size() == 1 && date->number()) {
    out.value(MessageValue::Date(*date->number()));
  } else {
    at.fail(std::string(kValue) + ", not " + std::string(json::type_phrase(value->type())));
  }
}

void FieldTraits<Brambleworks::Localization::LocalizerArgument>::write(
    const Brambleworks::Localization::LocalizerArgument& argument, json::Writer out) {
  using Brambleworks::Localization::MessageValue;
  out.object();
  out.member("name").string(argument.name);
  const MessageValue value = argument.value();
  const json::Writer at = out.member("value");
  switch (value.kind()) {
    case MessageValue::Kind::Integer:
      return at.integer(value.integer());
    case MessageValue::Kind::Double:
      return at.number(value.number());
    case MessageValue::Kind::Text:
      return at.string(value.text());
    // A date is wrapped in an object because a bare number would be read back as a plain number
    // and lose its kind.
    case MessageValue::Kind::Date:
      at.object();
      return at.member("date").number(value.number());
  }
}

}  // namespace skimlark

namespace Brambleworks::Localization::Localizers {

// With no translation the label is emptied, so text from an earlier locale does not stay on
// screen.
void TextLocalizer::UpdatePhrasedComponent() {
  if (skimlark::Label* label = component())
    label->text.assign(_translation ? *_translation : std::string_view());
}

void RichTextLocalizer::UpdatePhrasedComponent() {
  if (skimlark::RichLabel* label = component())
    label->text.assign(_translation ? *_translation : std::string_view());
}

void ImageTransformLocalizer::UpdateComponent() {
  if (!component()) return;
  skimlark::Vec3& scale = transform().local_scale;
  // Starting from the absolute value makes repeated updates harmless: -2 gives 2 and then -2 again
  // in a right-to-left locale, and 2 in any other. The sign of x therefore belongs to this method,
  // and one set elsewhere is overwritten.
  float x = std::fabs(scale.x);
  scale.x = LocalizationService::CurrentLocale().IsRTL() ? -x : x;
}

// Updates the slider at once, without waiting for the next locale change.
void SliderDirectionLocalizer::reverse(bool value) {
  _reverse = value;
  UpdateComponent();
}

void SliderDirectionLocalizer::UpdateComponent() {
  skimlark::Slider* slider = component();
  if (!slider) return;
  // Inequality of two bools acts as exclusive or: _reverse flips whichever direction the locale
  // gives, so a right-to-left locale with _reverse set yields LeftToRight.
  bool right_to_left = LocalizationService::CurrentLocale().IsRTL() != _reverse;
  slider->direction =
      right_to_left ? skimlark::SliderDirection::RightToLeft : skimlark::SliderDirection::LeftToRight;
}

void ImageSpriteMappedLocalizer::describe(skimlark::SchemaBuilder<ImageSpriteMappedLocalizer>& s) {
  s.field("_defaultAsset", &ImageSpriteMappedLocalizer::_defaultAsset);
  s.field("_assetList", &ImageSpriteMappedLocalizer::_assetList);
}

void RichTextFontMappedLocalizer::describe(skimlark::SchemaBuilder<RichTextFontMappedLocalizer>& s) {
  s.field("_defaultAsset", &RichTextFontMappedLocalizer::_defaultAsset);
  s.field("_assetList", &RichTextFontMappedLocalizer::_assetList);
}

void AudioSourceClipMappedLocalizer::describe(skimlark::SchemaBuilder<AudioSourceClipMappedLocalizer>& s) {
  s.field("_defaultAsset", &AudioSourceClipMappedLocalizer::_defaultAsset);
  s.field("_assetList", &AudioSourceClipMappedLocalizer::_assetList);
}

// There is nothing to configure: the result depends only on the locale and the present scale.
void ImageTransformLocalizer::describe(skimlark::SchemaBuilder<ImageTransformLocalizer>&) {}

void SliderDirectionLocalizer::describe(skimlark::SchemaBuilder<SliderDirectionLocalizer>& s) {
  // The schema is given the member itself and not reverse(), so a value stored through it shows on
  // the slider at the next UpdateComponent().
  s.field("_reverse", &SliderDirectionLocalizer::_reverse);
}

// The two localizers that fill in UpdatePhrasedComponent go through register_phrased_localizer,
// the others straight to register_component.
void register_localizers() {
  register_phrased_localizer<TextLocalizer>("TextLocalizer");
  register_phrased_localizer<RichTextLocalizer>("RichTextLocalizer");
  skimlark::register_component<ImageSpriteMappedLocalizer>("ImageSpriteMappedLocalizer");
  skimlark::register_component<RichTextFontMappedLocalizer>("RichTextFontMappedLocalizer");
  skimlark::register_component<AudioSourceClipMappedLocalizer>("AudioSourceClipMappedLocalizer");
  skimlark::register_component<ImageTransformLocalizer>("ImageTransformLocalizer");
  skimlark::register_component<SliderDirectionLocalizer>("SliderDirectionLocalizer");
}

}  // namespace Brambleworks::Localization::Localizers
