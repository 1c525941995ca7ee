#include "brambleworks/scene/localizers.h"

#include <algorithm>
#include <cmath>

namespace Brambleworks::Localization {

namespace {
std::vector<PhraseUseReader>& readers() {
  static std::vector<PhraseUseReader> list;
  return list;
}
}  // namespace

const std::vector<PhraseUseReader>& PhraseUseReaders() { return readers(); }

void AddPhraseUseReader(PhraseUseReader reader) {
  // Registering a type again (register_localization_components runs more than once) adds nothing.
  std::vector<PhraseUseReader>& list = readers();
  if (std::find(list.begin(), list.end(), reader) == list.end()) list.push_back(reader);
}

}  // namespace Brambleworks::Localization

namespace Brambleworks::Localization::Localizers {

void TextLocalizer::UpdatePhrasedComponent() {
  if (engine::Label* label = component())
    label->text.assign(_translation ? *_translation : std::string_view());
}

void RichTextLocalizer::UpdatePhrasedComponent() {
  if (engine::RichLabel* label = component())
    label->text.assign(_translation ? *_translation : std::string_view());
}

void ImageTransformLocalizer::UpdateComponent() {
  if (!component()) return;
  engine::Vec3& scale = transform().local_scale;
  float x = std::fabs(scale.x);
  scale.x = LocalizationService::CurrentLocale().IsRTL() ? -x : x;
}

void SliderDirectionLocalizer::reverse(bool value) {
  _reverse = value;
  UpdateComponent();
}

void SliderDirectionLocalizer::UpdateComponent() {
  engine::Slider* slider = component();
  if (!slider) return;
  bool right_to_left = LocalizationService::CurrentLocale().IsRTL() != _reverse;
  slider->direction =
      right_to_left ? engine::SliderDirection::RightToLeft : engine::SliderDirection::LeftToRight;
}

void ImageSpriteMappedLocalizer::describe(engine::SchemaBuilder<ImageSpriteMappedLocalizer>& s) {
  s.field("_defaultAsset", &ImageSpriteMappedLocalizer::_defaultAsset);
  s.field("_assetList", &ImageSpriteMappedLocalizer::_assetList);
}

void RichTextFontMappedLocalizer::describe(engine::SchemaBuilder<RichTextFontMappedLocalizer>& s) {
  s.field("_defaultAsset", &RichTextFontMappedLocalizer::_defaultAsset);
  s.field("_assetList", &RichTextFontMappedLocalizer::_assetList);
}

void AudioSourceClipMappedLocalizer::describe(engine::SchemaBuilder<AudioSourceClipMappedLocalizer>& s) {
  s.field("_defaultAsset", &AudioSourceClipMappedLocalizer::_defaultAsset);
  s.field("_assetList", &AudioSourceClipMappedLocalizer::_assetList);
}

void ImageTransformLocalizer::describe(engine::SchemaBuilder<ImageTransformLocalizer>&) {}

void SliderDirectionLocalizer::describe(engine::SchemaBuilder<SliderDirectionLocalizer>& s) {
  s.field("_reverse", &SliderDirectionLocalizer::_reverse);
}

void register_localizers() {
  register_phrased_localizer<TextLocalizer>("TextLocalizer");
  register_phrased_localizer<RichTextLocalizer>("RichTextLocalizer");
  engine::register_component<ImageSpriteMappedLocalizer>("ImageSpriteMappedLocalizer");
  engine::register_component<RichTextFontMappedLocalizer>("RichTextFontMappedLocalizer");
  engine::register_component<AudioSourceClipMappedLocalizer>("AudioSourceClipMappedLocalizer");
  engine::register_component<ImageTransformLocalizer>("ImageTransformLocalizer");
  engine::register_component<SliderDirectionLocalizer>("SliderDirectionLocalizer");
}

}  // namespace Brambleworks::Localization::Localizers
