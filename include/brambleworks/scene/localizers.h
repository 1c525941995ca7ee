#pragma once

// The concrete localizers: texts, rich texts, sprites, fonts, audio clips, image mirroring and
// slider direction, each beside its widget on the same object.

#include "brambleworks/scene/component_localizer.h"
#include "engine/widgets.h"

namespace Brambleworks::Localization::Localizers {

/// Saved map entries, one class per asset type so scene files can store them.
class LocalizedAssetDataFont : public LocalizedAssetData<skimlark::Font> {
  using LocalizedAssetData::LocalizedAssetData;
};
class LocalizedAssetDataSprite : public LocalizedAssetData<skimlark::Sprite> {
  using LocalizedAssetData::LocalizedAssetData;
};
class LocalizedAssetDataAudioClip : public LocalizedAssetData<skimlark::AudioClip> {
  using LocalizedAssetData::LocalizedAssetData;
};

/// Shows the phrase's translation on a label.
class TextLocalizer : public PhrasedComponentLocalizer<TextLocalizer, skimlark::Label> {
 public:
  void UpdatePhrasedComponent() override;
};

/// Shows the phrase's translation on a rich label.
class RichTextLocalizer : public PhrasedComponentLocalizer<RichTextLocalizer, skimlark::RichLabel> {
 public:
  void UpdatePhrasedComponent() override;
};

/// Shows the sprite mapped to the current locale, else the default sprite.
class ImageSpriteMappedLocalizer
    : public AssetMapComponentLocalizer<ImageSpriteMappedLocalizer, skimlark::Image, skimlark::Sprite,
                                        LocalizedAssetDataSprite> {
 public:
  static void describe(skimlark::SchemaBuilder<ImageSpriteMappedLocalizer>& s);

 protected:
  void Assign(skimlark::Image& image, const skimlark::Sprite& sprite) override { image.sprite = sprite; }
};

/// Gives a rich label the font mapped to the current locale, else the default font.
class RichTextFontMappedLocalizer
    : public AssetMapComponentLocalizer<RichTextFontMappedLocalizer, skimlark::RichLabel, skimlark::Font,
                                        LocalizedAssetDataFont> {
 public:
  static void describe(skimlark::SchemaBuilder<RichTextFontMappedLocalizer>& s);

 protected:
  void Assign(skimlark::RichLabel& label, const skimlark::Font& font) override { label.font = font; }
};

/// Gives an audio source the clip mapped to the current locale (playback is left as it is).
class AudioSourceClipMappedLocalizer
    : public AssetMapComponentLocalizer<AudioSourceClipMappedLocalizer, skimlark::AudioSource,
                                        skimlark::AudioClip, LocalizedAssetDataAudioClip> {
 public:
  static void describe(skimlark::SchemaBuilder<AudioSourceClipMappedLocalizer>& s);

 protected:
  void Assign(skimlark::AudioSource& source, const skimlark::AudioClip& clip) override { source.clip = clip; }
};

/// Mirrors the image horizontally for right-to-left locales.
class ImageTransformLocalizer : public ComponentLocalizer<ImageTransformLocalizer, skimlark::Image> {
 public:
  void UpdateComponent() override;
  static void describe(skimlark::SchemaBuilder<ImageTransformLocalizer>& s);
};

/// Runs the slider right-to-left when exactly one of "the locale is right-to-left" and `reverse`
/// holds, else left-to-right.
class SliderDirectionLocalizer : public ComponentLocalizer<SliderDirectionLocalizer, skimlark::Slider> {
 public:
  /// Whether the slider runs against the locale's direction.
  bool reverse() const { return _reverse; }
  /// Stores the flag and updates the slider at once, connected or not.
  void reverse(bool value);
  void UpdateComponent() override;
  static void describe(skimlark::SchemaBuilder<SliderDirectionLocalizer>& s);

  bool _reverse = false;
};

/// Registers every localizer with the engine's TypeRegistry.
void register_localizers();

}  // namespace Brambleworks::Localization::Localizers

namespace skimlark {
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
}  // namespace skimlark
