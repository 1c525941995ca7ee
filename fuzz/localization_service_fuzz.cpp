// Drives a localization service the way scenes and game code do, by a little program the input
// spells out: CSV, PO and standalone sources added, edited, reloaded, switched off and on and
// destroyed, locale switches, localizers, frames, and look-ups. It must never crash, and the
// three ways to ask for a phrase (a copy, a view, an interned id) must always agree.
//
// The program: one byte per operation (taken modulo the number of operations), then its
// arguments; a short text is a length byte and its bytes, a file's text two length bytes (low
// first) and its bytes. Bytes run out as zeros.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/scene/file_translation_source.h"
#include "brambleworks/scene/localization_service.h"
#include "brambleworks/scene/localizers.h"
#include "brambleworks/scene/register.h"
#include "brambleworks/scene/standalone_translation_source.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocalizationService;
using Brambleworks::Localization::Localizers::TextLocalizer;
using Brambleworks::Localization::Source::CsvTranslationSource;
using Brambleworks::Localization::Source::FileTranslationSource;
using Brambleworks::Localization::Source::PoTranslationSource;
using Brambleworks::Localization::Source::StandaloneTranslationSource;

class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string text(std::size_t length) {
    length = std::min(length, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return out;
  }
  std::string short_text() { return text(byte()); }
  std::string file_text() {
    const std::size_t low = byte();
    return text(low | (std::size_t{byte()} << 8));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

Locale Named(std::string name) {
  return Locale(std::move(name), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}

// The three look-ups of `phrase` agree.
void look_up(std::string_view phrase, std::int64_t n) {
  const std::optional<std::string> copy = LocalizationService::GetPhraseTranslation(phrase);
  const std::optional<std::string_view> view = LocalizationService::GetPhraseTranslationView(phrase);
  if (copy.has_value() != view.has_value() || (copy && *copy != *view)) std::abort();
  LocalizationService::PhraseId id;
  std::optional<std::string> interned;
  for (int twice = 0; twice < 2; ++twice) {
    LocalizationService::GetPhraseTranslation(phrase, id, interned);
    if (interned != copy) std::abort();
  }
  (void)LocalizationService::GetPhrasePluralTranslation(phrase, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    skimlark::set_log_handler([](skimlark::LogType, std::string_view, const skimlark::Object*) {});
    skimlark::register_engine_components();
    Brambleworks::Localization::register_localization_components();
    return true;
  }();
  (void)ready;
  skimlark::Platform::instance().reset();
  Program program(data, size);
  skimlark::Scene scene;
  {
    auto service = std::make_unique<LocalizationService>();
    service->_databasePreset = program.byte() % 2 ? LocalizationService::DatabasePreset::Languages
                                                  : LocalizationService::DatabasePreset::Locales;
    service->_locales = {Named("en"), Named("fr"), Named("fr-FR"), Named("ar"), Named("en-XA")};
    service->_defaultLocale = Named("en");
    service->_currentLocale = Named("en");
    service->_saveLocale = false;
    service->_autoDetectLocale = false;
    scene.create_object("Localization").attach(std::move(service));
  }
  std::vector<skimlark::ObjectRef> sources;
  StandaloneTranslationSource* standalone = nullptr;
  auto source_at = [&](std::uint8_t index) -> skimlark::Object* {
    return sources.empty() ? nullptr : sources[index % sources.size()].get();
  };
  int made = 0;
  for (int steps = 0; !program.done() && steps < 200; ++steps) {
    const std::uint8_t op = program.byte();
    switch (op % 12) {
      case 0: {
        auto csv = std::make_unique<CsvTranslationSource>();
        csv->_textAsset = skimlark::TextAsset{"fuzz.csv", program.file_text(), true};
        skimlark::Object& o = scene.create_object("Csv" + std::to_string(made++));
        o.attach(std::move(csv));
        sources.push_back(skimlark::ObjectRef(&o));
        break;
      }
      case 1: {
        auto po = std::make_unique<PoTranslationSource>();
        po->_locale = program.short_text();
        po->_textAsset = skimlark::TextAsset{"fuzz.po", program.file_text(), true};
        skimlark::Object& o = scene.create_object("Po" + std::to_string(made++));
        o.attach(std::move(po));
        sources.push_back(skimlark::ObjectRef(&o));
        break;
      }
      case 2: {
        skimlark::Object& o = scene.create_object("Standalone" + std::to_string(made++));
        standalone = static_cast<StandaloneTranslationSource*>(
            &o.attach(std::make_unique<StandaloneTranslationSource>()));
        sources.push_back(skimlark::ObjectRef(&o));
        break;
      }
      case 3:
      case 4: {
        const bool add = op % 12 == 3;
        const std::string phrase = program.short_text(), locale = program.short_text(),
                          value = program.short_text();
        // Null keys are the caller's fault, not data: the tables refuse them.
        if (!standalone || phrase.empty() || locale.empty()) break;
        if (add)
          standalone->AddTranslation(phrase, locale, value);
        else
          standalone->RemoveTranslation(phrase, locale, value);
        break;
      }
      case 5:
        LocalizationService::CurrentLocale(Named(program.short_text()));
        break;
      case 6:
        scene.step(1.0f / 60.0f);
        break;
      case 7:
        if (skimlark::Object* o = source_at(program.byte())) o->set_active(!o->active_self());
        break;
      case 8: {
        std::string phrase = program.short_text();
        look_up(phrase, static_cast<std::int8_t>(program.byte()));
        break;
      }
      case 9: {
        skimlark::Object& o = scene.create_object("Label" + std::to_string(made++));
        o.add_component<skimlark::Label>();
        // Its phrase set as a scene file sets it, before the creation step; then moved to
        // another as game code would.
        auto localizer = std::make_unique<TextLocalizer>();
        localizer->_phrase = program.short_text();
        auto& attached = static_cast<TextLocalizer&>(o.attach(std::move(localizer)));
        if (program.byte() & 1) attached.phrase(program.short_text());
        break;
      }
      case 10:
        if (skimlark::Object* o = source_at(program.byte()))
          if (auto* file = o->get_component<FileTranslationSource>())
            file->textAsset(skimlark::TextAsset{"fuzz.txt", program.file_text(), true});
        break;
      case 11:
        if (skimlark::Object* o = source_at(program.byte())) {
          if (o->get_component<StandaloneTranslationSource>() == standalone) standalone = nullptr;
          scene.destroy(*o);
          scene.step(1.0f / 60.0f);
        }
        break;
    }
  }
  scene.step(1.0f / 60.0f);
  for (const char* phrase : {"hello", "bye", "coins"}) look_up(phrase, 2);
  return 0;
}
