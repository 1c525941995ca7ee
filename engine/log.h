#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skimlark {

class Object;

/// The three kinds of log line.
enum class LogType { Info, Warning, Error };

/// "info", "warning" or "error": the names `dump` and the stderr handler use.
std::string_view log_type_name(LogType type);

/// One line handed to the log handler. `context` is the scene object the line is about, or null;
/// it is borrowed for the call only.
struct LogLine {
  LogType type;
  std::string text;
};

/// Receives every line that a logger lets through. One handler serves the whole process.
using LogHandler = std::function<void(LogType type, std::string_view text, const Object* context)>;

/// Replaces the process-wide handler; an empty handler restores the default, which writes
/// "[info] text" (and so on) lines to stderr. Returns the previous handler.
LogHandler set_log_handler(LogHandler handler);

/// A named channel to the handler that can be switched off or filtered by type.
class Logger {
 public:
  Logger() = default;

  /// Whether lines reach the handler at all.
  bool enabled = true;
  /// Lines whose type is below this are dropped (Info < Warning < Error).
  LogType minimum = LogType::Info;

  /// Writes one line of `type` when enabled and not filtered.
  void log(LogType type, std::string_view text, const Object* context = nullptr) const;
  void info(std::string_view text, const Object* context = nullptr) const {
    log(LogType::Info, text, context);
  }
  void warning(std::string_view text, const Object* context = nullptr) const {
    log(LogType::Warning, text, context);
  }
  void error(std::string_view text, const Object* context = nullptr) const {
    log(LogType::Error, text, context);
  }
  /// Whether a line of `type` would be written.
  bool allows(LogType type) const { return enabled && type >= minimum; }
};

/// The engine's default logger: what game code and the engine itself write to.
Logger& default_logger();

/// Captures every line handed to the handler while it lives (tests, the runner's `dump`);
/// restores the previous handler when destroyed. Lines are also forwarded to the previous
/// handler when `forward` is true. Captures may end in any order: one that ends while a later
/// one lives stays in the chain, passing lines on, until the later ones end too.
class LogCapture {
 public:
  explicit LogCapture(bool forward = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Every line captured so far, in order.
  const std::vector<LogLine>& lines() const;
  /// Removes and returns the captured lines.
  std::vector<LogLine> take();
  /// Just the texts, in order.
  std::vector<std::string> texts() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace skimlark
