#include "brambleworks/scene/localizers.h"

#include <cmath>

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

void TextLocalizer::describe(engine::SchemaBuilder<TextLocalizer>& s) {
  s.field("_phrase", &TextLocalizer::_phrase);
  s.field("_hasCount", &TextLocalizer::_hasCount);
  s.field("_count", &TextLocalizer::_count);
}

void RichTextLocalizer::describe(engine::SchemaBuilder<RichTextLocalizer>& s) {
  s.field("_phrase", &RichTextLocalizer::_phrase);
  s.field("_hasCount", &RichTextLocalizer::_hasCount);
  s.field("_count", &RichTextLocalizer::_count);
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
  engine::register_component<TextLocalizer>("TextLocalizer");
  engine::register_component<RichTextLocalizer>("RichTextLocalizer");
  engine::register_component<ImageSpriteMappedLocalizer>("ImageSpriteMappedLocalizer");
  engine::register_component<RichTextFontMappedLocalizer>("RichTextFontMappedLocalizer");
  engine::register_component<AudioSourceClipMappedLocalizer>("AudioSourceClipMappedLocalizer");
  engine::register_component<ImageTransformLocalizer>("ImageTransformLocalizer");
  engine::register_component<SliderDirectionLocalizer>("SliderDirectionLocalizer");
}

}  // namespace Brambleworks::Localization::Localizers
