#pragma once

// The concrete localizers: texts, rich texts, sprites, fonts, audio clips, image mirroring and
// slider direction, each beside its widget on the same object.

#include "brambleworks/scene/component_localizer.h"
#include "engine/widgets.h"

namespace Brambleworks::Localization::Localizers {

/// Saved map entries, one class per asset type so scene files can store them.
class LocalizedAssetDataFont : public LocalizedAssetData<engine::Font> {
  using LocalizedAssetData::LocalizedAssetData;
};
class LocalizedAssetDataSprite : public LocalizedAssetData<engine::Sprite> {
  using LocalizedAssetData::LocalizedAssetData;
};
class LocalizedAssetDataAudioClip : public LocalizedAssetData<engine::AudioClip> {
  using LocalizedAssetData::LocalizedAssetData;
};

/// Shows the phrase's translation on a label.
class TextLocalizer : public PhrasedComponentLocalizer<TextLocalizer, engine::Label> {
 public:
  void UpdatePhrasedComponent() override;
};

/// Shows the phrase's translation on a rich label.
class RichTextLocalizer : public PhrasedComponentLocalizer<RichTextLocalizer, engine::RichLabel> {
 public:
  void UpdatePhrasedComponent() override;
};

/// Shows the sprite mapped to the current locale, else the default sprite.
class ImageSpriteMappedLocalizer
    : public AssetMapComponentLocalizer<ImageSpriteMappedLocalizer, engine::Image, engine::Sprite,
                                        LocalizedAssetDataSprite> {
 public:
  static void describe(engine::SchemaBuilder<ImageSpriteMappedLocalizer>& s);

 protected:
  void Assign(engine::Image& image, const engine::Sprite& sprite) override { image.sprite = sprite; }
};

/// Gives a rich label the font mapped to the current locale, else the default font.
class RichTextFontMappedLocalizer
    : public AssetMapComponentLocalizer<RichTextFontMappedLocalizer, engine::RichLabel, engine::Font,
                                        LocalizedAssetDataFont> {
 public:
  static void describe(engine::SchemaBuilder<RichTextFontMappedLocalizer>& s);

 protected:
  void Assign(engine::RichLabel& label, const engine::Font& font) override { label.font = font; }
};

/// Gives an audio source the clip mapped to the current locale (playback is left as it is).
class AudioSourceClipMappedLocalizer
    : public AssetMapComponentLocalizer<AudioSourceClipMappedLocalizer, engine::AudioSource,
                                        engine::AudioClip, LocalizedAssetDataAudioClip> {
 public:
  static void describe(engine::SchemaBuilder<AudioSourceClipMappedLocalizer>& s);

 protected:
  void Assign(engine::AudioSource& source, const engine::AudioClip& clip) override { source.clip = clip; }
};

/// Mirrors the image horizontally for right-to-left locales.
class ImageTransformLocalizer : public ComponentLocalizer<ImageTransformLocalizer, engine::Image> {
 public:
  void UpdateComponent() override;
  static void describe(engine::SchemaBuilder<ImageTransformLocalizer>& s);
};

/// Runs the slider right-to-left when exactly one of "the locale is right-to-left" and `reverse`
/// holds, else left-to-right.
class SliderDirectionLocalizer : public ComponentLocalizer<SliderDirectionLocalizer, engine::Slider> {
 public:
  /// Whether the slider runs against the locale's direction.
  bool reverse() const { return _reverse; }
  /// Stores the flag and updates the slider at once, connected or not.
  void reverse(bool value);
  void UpdateComponent() override;
  static void describe(engine::SchemaBuilder<SliderDirectionLocalizer>& s);

  bool _reverse = false;
};

/// Registers every localizer with the engine's TypeRegistry.
void register_localizers();

}  // namespace Brambleworks::Localization::Localizers

namespace engine {
/// The saved form of an asset-map entry: {"_locale": "fr", "_data": "asset name"}.
template <class LAD>
struct LocalizedAssetRecordSchema {
  static void describe(RecordBuilder<LAD>& b) {
    b.field("_locale", &LAD::_locale);
    b.field("_data", &LAD::_data);
  }
};
template <>
struct RecordSchema<Brambleworks::Localization::Localizers::LocalizedAssetDataFont>
    : LocalizedAssetRecordSchema<Brambleworks::Localization::Localizers::LocalizedAssetDataFont> {};
template <>
struct RecordSchema<Brambleworks::Localization::Localizers::LocalizedAssetDataSprite>
    : LocalizedAssetRecordSchema<Brambleworks::Localization::Localizers::LocalizedAssetDataSprite> {};
template <>
struct RecordSchema<Brambleworks::Localization::Localizers::LocalizedAssetDataAudioClip>
    : LocalizedAssetRecordSchema<Brambleworks::Localization::Localizers::LocalizedAssetDataAudioClip> {};
}  // namespace engine
