#include "sdk/analytics.h"

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace sdk {

namespace {

constexpr std::string_view kFileName = "events.jsonl";

nlohmann::ordered_json params_json(const std::vector<Parameter>& params) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // A repeated name keeps its first position and takes the last value: a=1, b=2, a=3 gives
  // {"a":"3","b":"2"}.
  for (const Parameter& p : params) out[p.name] = p.value;
  return out;
}

}  // namespace

Analytics::~Analytics() {
  // A callback still running may switch collection on, so it has to end before the last flush.
  wait_for_checks();
  flush();
}

void Analytics::open(const std::filesystem::path& data_dir) {
  file_ = data_dir.empty() ? std::filesystem::path() : data_dir / kFileName;
}

void Analytics::reset() {
  wait_for_checks();
  file_.clear();
  collection_.store(false);
  simulated_status_ = DependencyStatus::Available;
  events_.clear();
  written_ = 0;
}

void Analytics::check_and_fix_dependencies_async(std::function<void(DependencyStatus)> on_complete) {
  const DependencyStatus status = simulated_status_;
#ifdef SKIMLARK_NO_THREADS
  // Without threads (a browser page that is not cross-origin isolated) the check completes on
  // the main thread, inside this call.
  if (on_complete) on_complete(status);
#else
  std::lock_guard lock(checks_mutex_);
  checks_.emplace_back([status, on_complete = std::move(on_complete)] {
    if (on_complete) on_complete(status);
  });
#endif
}

void Analytics::wait_for_checks() {
  // The threads are joined outside the lock, because a callback that starts another check needs
  // checks_mutex_ and would deadlock with the join.
  std::vector<std::thread> running;
  {
    std::lock_guard lock(checks_mutex_);
    running.swap(checks_);
  }
  for (std::thread& t : running)
    if (t.joinable()) t.join();
}

void Analytics::log_event(std::string_view name, const std::vector<Parameter>& params) {
  events_.push_back(Event{std::string(name), params});
  flush();
}

void Analytics::flush() {
  if (!collection_enabled()) return;
  for (; written_ < events_.size(); ++written_) {
    if (file_.empty()) continue;
    nlohmann::ordered_json line = {{"name", events_[written_].name},
                                   {"params", params_json(events_[written_].params)}};
    if (skimlark::FileError error = skimlark::try_append_line(file_, line.dump())) {
      // Said once for each new reason: a file that cannot take events (a link, a FIFO, a
      // directory, a full disk) would otherwise say the same at every event.
      if (error.reason != write_error_)
        skimlark::default_logger().error(
            "Cannot append to " + file_.string() + ": " + error.reason +
            " (further events of this run that fail for this reason are not reported)");
      write_error_ = error.reason;
    } else {
      write_error_.clear();
    }
  }
}

nlohmann::ordered_json Analytics::events_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Event& e : events_) out.push_back({{"name", e.name}, {"params", params_json(e.params)}});
  return out;
}

}  // namespace sdk
