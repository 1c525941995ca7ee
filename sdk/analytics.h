#pragma once

// Stand-in for the analytics SDK: an asynchronous dependency check that completes on a worker
// thread, a collection switch, and events with text parameters appended to the data directory
// (events.jsonl, one JSON object a line). It makes no network calls.

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sdk {

/// What the dependency check reports.
enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };

/// One event parameter: a name and a text value.
struct Parameter {
  std::string name;
  std::string value;
  friend bool operator==(const Parameter&, const Parameter&) = default;
};

/// One logged event.
struct Event {
  std::string name;
  std::vector<Parameter> params;
  friend bool operator==(const Event&, const Event&) = default;
};

class Analytics {
 public:
  /// Keeps events in memory until open() names a data directory. The program's session owns one
  /// and provides it to its scene.
  Analytics() = default;
  /// Waits for a check still running, then writes what collection allows.
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  /// Appends events to `data_dir`/events.jsonl from now on; empty: memory only.
  void open(const std::filesystem::path& data_dir);
  /// Waits for running checks and forgets everything: collection off, no events (tests).
  void reset();

  /// What the next dependency check reports (tests set a problem here).
  void set_simulated_status(DependencyStatus status) { simulated_status_ = status; }
  /// Starts the dependency check and returns at once; `on_complete` runs once, on a worker
  /// thread, with the status. It must touch nothing but thread-safe state.
  void check_and_fix_dependencies_async(std::function<void(DependencyStatus)> on_complete);
  /// Waits until every check started so far has completed (tests, shutdown).
  void wait_for_checks();

  /// Switches collection on or off; safe from any thread.
  void set_analytics_collection_enabled(bool enabled) { collection_.store(enabled); }
  bool collection_enabled() const { return collection_.load(); }

  /// Logs an event (main thread). It is kept for `dump` at once and written to the data
  /// directory once collection is on (events logged earlier are written then, in order).
  void log_event(std::string_view name, const std::vector<Parameter>& params);
  /// Writes the events waiting for collection, when it is on.
  void flush();

  /// This run's events, in order.
  const std::vector<Event>& events() const { return events_; }
  /// The events as `dump` writes them: [{"name", "params": {name: value}}, ...].
  nlohmann::ordered_json events_json() const;
  /// The file events go to; empty when kept in memory.
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::atomic<bool> collection_{false};
  DependencyStatus simulated_status_ = DependencyStatus::Available;
  std::mutex checks_mutex_;
  std::vector<std::thread> checks_;
  std::vector<Event> events_;
  std::string write_error_;  // why the last event could not be written; empty when it was
  std::size_t written_ = 0;  // events_ before this index have been written (or dropped)
};

}  // namespace sdk
