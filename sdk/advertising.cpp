/*
 * Simulates video adverts and a banner with plain state and a queue. Calls change the state at
 * once and post notices, which deliver later hands to the listeners in the order they were posted.
 * ready_now decides whether a show can start; starting a show, ending it and moving the clock
 * change its answer. The mutex guards just the queue and the clearing and setting of its flag; the
 * other members have no lock and belong to the main thread.
 */
#include "sdk/advertising.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sdk {

std::string_view show_result_name(ShowResult result) {
  switch (result) {
    case ShowResult::Failed:
      return "failed";
    case ShowResult::Skipped:
      return "skipped";
    case ShowResult::Finished:
      return "finished";
  }
  return "failed";
}

std::optional<ShowResult> parse_show_result(std::string_view text) {
  // Comparing against show_result_name keeps reading and writing of the names in step.
  for (ShowResult r : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished})
    if (text == show_result_name(r)) return r;
  return std::nullopt;
}

std::optional<AdsMode> parse_ads_mode(std::string_view text) {
  if (text == "ready") return AdsMode::Ready;
  if (text == "never") return AdsMode::Never;
  return std::nullopt;
}

Advertising::Advertising(AdsMode mode) : mode_(mode) {}

void Advertising::reset(AdsMode mode) {
  mode_ = mode;
  initialised_ = false;
  clock_ = ready_at_ = show_started_ = 0.0;
  announced_ = false;
  showing_.reset();
  placements_.clear();
  listeners_.clear();
  calls_.clear();
  banner_requested_ = false;
  banner_visible_ = false;
  banner_position_ = BannerPosition::BottomCenter;
  banner_placement_.clear();
  std::lock_guard lock(queue_mutex_);
  queue_.clear();
  queue_filled_.store(false, std::memory_order_relaxed);
}

void Advertising::initialise(std::string_view game_id, bool test_mode) {
  calls_.push_back(AdCall{"initialise", std::nullopt, std::string(game_id), test_mode});
  if (initialised_) return;
  initialised_ = true;
  ready_at_ = clock_ + kReadyDelay;
  announce_if_ready();
}

// The answer is the same for every placement, and a running show makes it false, so one show runs
// at a time.
bool Advertising::ready_now() const {
  if (!initialised_ || showing_) return false;
  switch (mode_) {
    case AdsMode::Ready:
      return true;
    case AdsMode::Never:
      return false;
    case AdsMode::Timed:
      return clock_ >= ready_at_;
  }
  return false;
}

void Advertising::note_placement(std::string_view name) {
  if (placements_.find(name) == placements_.end()) placements_.emplace(name);
}

bool Advertising::is_ready(std::optional<std::string_view> placement) {
  note_placement(placement.value_or(kDefaultPlacement));
  return ready_now();
}

void Advertising::show(std::optional<std::string_view> placement) {
  const std::string name(placement.value_or(kDefaultPlacement));
  calls_.push_back(AdCall{"show", placement ? std::optional<std::string>(name) : std::nullopt, {}, false});
  note_placement(name);
  // A refused show leaves the running state alone, so a show already on screen goes on. The
  // Finished notice follows the error so that a listener waiting for an end gets one.
  if (!ready_now()) {
    post({Notice::Kind::Error, "Placement '" + name + "' is not ready.", ShowResult::Failed});
    post({Notice::Kind::Finished, name, ShowResult::Failed});
    return;
  }
  showing_ = name;
  show_started_ = clock_;
  announced_ = false;
  post({Notice::Kind::Started, name, ShowResult::Failed});
}

bool Advertising::end_show(ShowResult result) {
  if (!showing_) return false;
  post({Notice::Kind::Finished, *showing_, result});
  // showing_ must be empty before announce_if_ready, as ready_now is false during a show. The
  // Finished notice is queued by then, so listeners hear of the end before the new Ready.
  showing_.reset();
  ready_at_ = clock_ + kReadyDelay;
  announce_if_ready();
  return true;
}

void Advertising::advance(float real_seconds) {
  if (mode_ != AdsMode::Timed || real_seconds <= 0.0f) return;
  clock_ += real_seconds;
  // A show started at 2.0 ends at the first step that reaches 6.0, and the ready delay counts from
  // that step's time: a single jump from 2.0 to 10.0 makes placements ready at 11.5, not 7.5.
  if (showing_ && clock_ - show_started_ >= kShowSeconds) end_show(ShowResult::Finished);
  announce_if_ready();
}

void Advertising::announce_if_ready() {
  // The banner appears the first time its placement is ready and stays from then on.
  if (banner_requested_ && ready_now()) banner_visible_ = true;
  // announced_ limits this to one round per ready period; a placement first named after that round
  // waits for the next one.
  if (announced_ || !ready_now()) return;
  announced_ = true;
  for (const std::string& name : placements_) post({Notice::Kind::Ready, name, ShowResult::Failed});
}

void Advertising::add_listener(AdvertisingListener* listener) {
  if (listener && !has_listener(listener)) listeners_.push_back(listener);
}

void Advertising::remove_listener(AdvertisingListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool Advertising::has_listener(const AdvertisingListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void Advertising::Banner::set_position(BannerPosition position) { owner_.banner_position_ = position; }

void Advertising::Banner::show(std::string_view placement) {
  owner_.calls_.push_back(AdCall{"banner", std::string(placement), {}, false});
  owner_.note_placement(placement);
  owner_.banner_requested_ = true;
  owner_.banner_placement_ = std::string(placement);
  owner_.announce_if_ready();
}

void Advertising::post(Notice notice) {
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(std::move(notice));
  queue_filled_.store(true, std::memory_order_release);
}

std::size_t Advertising::queued() const {
  std::lock_guard lock(queue_mutex_);
  return queue_.size();
}

void Advertising::deliver() {
  // Most frames have nothing queued. A notice posted after this look waits for the next
  // delivery, as one posted while the batch is handed out does.
  if (!queue_filled_.load(std::memory_order_acquire)) return;
  std::vector<Notice> batch;
  {
    std::lock_guard lock(queue_mutex_);
    // Swapped out so that the lock is free during the callbacks: a listener that calls show posts
    // a notice, which locks this same non-recursive mutex.
    batch.swap(queue_);
    // Cleared while the lock is still held: done later, it could wipe out the mark of a notice
    // posted in between, which would then stay queued until another post.
    queue_filled_.store(false, std::memory_order_relaxed);
  }
  for (const Notice& notice : batch) {
    // A listener may remove itself (or another) while handling a notice: each call goes only to
    // listeners that are still registered at that moment.
    const std::vector<AdvertisingListener*> snapshot = listeners_;
    // Walking a copy keeps the loop valid when a callback adds or removes listeners; one added
    // here gets its first call with the next notice.
    for (AdvertisingListener* listener : snapshot) {
      if (!has_listener(listener)) continue;
      switch (notice.kind) {
        case Notice::Kind::Ready:
          listener->OnAdReady(notice.text);
          break;
        case Notice::Kind::Error:
          listener->OnAdError(notice.text);
          break;
        case Notice::Kind::Started:
          listener->OnAdStarted(notice.text);
          break;
        case Notice::Kind::Finished:
          listener->OnAdFinished(notice.text, notice.result);
          break;
      }
    }
  }
}

AdView Advertising::view() const {
  AdView view;
  view.showing = showing_.has_value();
  if (showing_) view.placement = *showing_;
  // In Timed mode this keeps growing after a show has ended, so it has to be read together with
  // showing.
  view.elapsed = static_cast<float>(clock_ - show_started_);
  view.duration = mode_ == AdsMode::Timed ? kShowSeconds : 0.0f;
  view.banner_visible = banner_visible_;
  view.banner_position = banner_position_;
  view.banner_placement = banner_placement_;
  return view;
}

nlohmann::ordered_json Advertising::calls_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const AdCall& call : calls_) {
    nlohmann::ordered_json entry = {{"call", call.call}};
    // Null stands for the default placement in a show entry, and is also what an initialise entry
    // carries.
    entry["placement"] = call.placement ? nlohmann::ordered_json(*call.placement) : nlohmann::ordered_json();
    if (call.call == "initialise") {
      entry["game_id"] = call.game_id;
      entry["test_mode"] = call.test_mode;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace sdk
