/*
 * Detects refused purchases by comparing button click counts with remembered ones. on_start
 * collects the buttons, on_enable refreshes their counts, and on_frame treats a new click as
 * refused if the store is still open with the controller's latch unset. A second component dims a
 * video button according to the advertising service's answer.
 */
#include "game/store_feedback.h"

#include "engine/scene.h"
#include "sdk/advertising.h"

namespace game {

// Walks the object and its descendants with an explicit stack. Buttons added after this are not
// watched.
void StoreFeedback::on_start() {
  std::vector<skimlark::Object*> pending{&object()};
  while (!pending.empty()) {
    skimlark::Object* o = pending.back();
    pending.pop_back();
    if (auto* button = o->get_component<skimlark::Button>())
      watched_.push_back({skimlark::ComponentRef(button), button->clicks()});
    pending.insert(pending.end(), o->children().begin(), o->children().end());
  }
}

// The press that closed the store may have raised a count that on_frame did not see. Without this
// refresh, reopening would find a new click and an open latch, and report a refusal.
void StoreFeedback::on_enable() {
  for (Watched& w : watched_)
    if (const skimlark::Button* button = w.button.get()) w.clicks = button->clicks();
}

void StoreFeedback::on_frame() {
  const move* game = controller.get();
  if (!game) return;
  if (skimlark::Label* shown = balance.get()) {
    if (const skimlark::Label* coins = game->totalcoin.get(); coins && shown->text != coins->text)
      shown->text.assign(coins->text);
  }
  // A press ran its handler before this frame: the store still open with the latch still
  // open means the purchase was refused.
  const bool refused_now = object().active_in_hierarchy() && !game->itembought;
  for (Watched& w : watched_) {
    skimlark::Button* button = w.button.get();
    if (!button || button->clicks() == w.clicks) continue;
    // Updated even when the press was not refused, so that one click is judged only once.
    w.clicks = button->clicks();
    if (!refused_now) continue;
    button->shake(shake_seconds);
    notice_left_ = notice_seconds;
  }
  skimlark::Object* shown = notice.get();
  if (!shown) return;
  // The frame that starts the timer already subtracts its own delta, so the notice shows for
  // slightly less than `notice_seconds`.
  if (notice_left_ > 0.0f) notice_left_ -= scene().time().real_delta;
  const bool show = notice_left_ > 0.0f && object().active_in_hierarchy();
  if (shown->active_self() != show) shown->set_active(show);
}

void StoreFeedback::describe(skimlark::SchemaBuilder<StoreFeedback>& s) {
  s.field("controller", &StoreFeedback::controller);
  s.field("balance", &StoreFeedback::balance);
  s.field("notice", &StoreFeedback::notice);
  s.field("notice_seconds", &StoreFeedback::notice_seconds);
  s.field("shake_seconds", &StoreFeedback::shake_seconds);
}

void VideoOffer::on_frame() {
  skimlark::Button* button = button_.get();
  if (!button || &button->object() != &object()) {
    button = object().get_component<skimlark::Button>();
    button_ = button;
  }
  // Asked again every frame, because the service's answer can change while the button is on
  // screen.
  if (button) button->dimmed = !scene().service<sdk::Advertising>().would_show_now();
}

void VideoOffer::describe(skimlark::SchemaBuilder<VideoOffer>&) {}

}  // namespace game
