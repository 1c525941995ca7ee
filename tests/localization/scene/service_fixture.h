#pragma once

// A small scene with a localization service for the service, source and localizer tests, and
// components whose fields are set before their creation step, as a scene file sets them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/scene/localization_service.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "tests/localization/test_helpers.h"

namespace localization_test {

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocalizationService;

/// A record as a scene file restores it: the name only.
inline Locale Named(std::string name) {
  return Locale(std::move(name), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false);
}

/// Adds a T to `object` after `setup` filled its fields, so its creation step sees them.
template <class T, class Setup>
T& AddConfigured(skimlark::Object& object, Setup&& setup) {
  auto component = std::make_unique<T>();
  setup(*component);
  return static_cast<T&>(object.attach(std::move(component)));
}

/// Records every locale change it hears.
class LocaleRecorder : public skimlark::Component {
 public:
  std::vector<std::optional<std::string>> heard;
  void OnLocale(const Locale& locale) { heard.emplace_back(locale.Name()); }
  LocalizationService::LocaleChangeDelegate::Listener listener() {
    return LocalizationService::LocaleChangeDelegate::Listener::bind<&LocaleRecorder::OnLocale>(this);
  }
};

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() { skimlark::Platform::instance().reset(); }
  ~ServiceTest() override { skimlark::Platform::instance().reset(); }

  /// A service on the built-in locales with "en", "fr" and "ar" enabled, default "en".
  LocalizationService& AddService(std::string_view object_name = "Localization",
                                  void (*extra)(LocalizationService&) = nullptr) {
    skimlark::Object& object = scene.create_object(std::string(object_name));
    return AddConfigured<LocalizationService>(object, [&](LocalizationService& s) {
      s._databasePreset = LocalizationService::DatabasePreset::Locales;
      s._locales = {Named("en"), Named("fr"), Named("ar")};
      s._defaultLocale = Named("en");
      s._currentLocale = Named("en");
      if (extra) extra(s);
    });
  }
  /// Whether a captured line of `type` ends with `message`.
  bool Logged(skimlark::LogType type, std::string_view message) const {
    return localization_test::Logged(log, type, message);
  }
  void Frame() { scene.step(1.0f / 60.0f); }

  skimlark::LogCapture log;
  skimlark::Scene scene;
};

}  // namespace localization_test
