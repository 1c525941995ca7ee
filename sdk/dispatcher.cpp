/*
 * Drives the advertising service from the frame loop and mirrors its state into scene objects.
 * Each frame moves the timers, delivers what is queued and only then reads the state to display,
 * so a change made during delivery shows in the same frame. The scene references are optional and
 * tested before use.
 */
#include "sdk/dispatcher.h"

#include <cmath>

#include "engine/scene.h"
#include "sdk/advertising.h"

namespace sdk {

Advertising& AdvertisingDispatcher::ads() const { return scene().service<Advertising>(); }

void AdvertisingDispatcher::on_frame() {
  Advertising& a = ads();
  a.advance(scene().time().real_delta);
  a.deliver();

  // The full view (with its texts) is copied only while a video is on.
  const bool showing = a.showing().has_value();
  if (skimlark::Object* s = screen.get(); s && s->active_self() != showing) s->set_active(showing);
  if (skimlark::Label* label = countdown.get()) {
    label->text.clear();
    if (showing) {
      const AdView view = a.view();
      if (view.duration > 0.0f) {
        // Rounds up, so 4.2 seconds left reads "5 s"; the clamp holds an overrun at "0 s". A video
        // without a duration leaves the label blank.
        const int left = static_cast<int>(std::ceil(std::max(0.0f, view.duration - view.elapsed)));
        label->text.append(std::to_string(left)).append(" s");
      }
    }
  }
  const bool banner_up = a.banner_visible();
  if (skimlark::Object* b = banner.get(); b && b->active_self() != banner_up) b->set_active(banner_up);
}

void AdvertisingDispatcher::Skip() { ads().skip(); }

void AdvertisingDispatcher::describe(skimlark::SchemaBuilder<AdvertisingDispatcher>& s) {
  s.field("screen", &AdvertisingDispatcher::screen, {.optional = true});
  s.field("countdown", &AdvertisingDispatcher::countdown, {.optional = true});
  s.field("banner", &AdvertisingDispatcher::banner, {.optional = true});
  s.method("Skip", &AdvertisingDispatcher::Skip);
}

void register_sdk_components() {
  skimlark::register_component<AdvertisingDispatcher>("AdvertisingDispatcher");
}

}  // namespace sdk
