#include "engine/log.h"

#include <cstdio>
#include <utility>

namespace skimlark {

namespace {

LogHandler& current_handler() {
  // Created on first use, so logging works even during static initialisation elsewhere.
  static LogHandler handler;
  return handler;
}

void write_to_stderr(LogType type, std::string_view text) {
  // Explicit lengths are needed because a string_view may lack a terminating null.
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(log_type_name(type).size()),
               log_type_name(type).data(), static_cast<int>(text.size()), text.data());
}

}  // namespace

std::string_view log_type_name(LogType type) {
  switch (type) {
    case LogType::Info:
      return "info";
    case LogType::Warning:
      return "warning";
    case LogType::Error:
      return "error";
  }
  return "error";
}

LogHandler set_log_handler(LogHandler handler) {
  return std::exchange(current_handler(), std::move(handler));
}

void Logger::log(LogType type, std::string_view text, const Object* context) const {
  if (!allows(type)) return;
  if (const LogHandler& handler = current_handler())
    handler(type, text, context);
  else
    write_to_stderr(type, text);
}

Logger& default_logger() {
  static Logger logger;
  return logger;
}

// What a capture holds; shared with its handler, so that a handler still in the chain after its
// capture ended never reads a capture that is gone.
struct LogCapture::State {
  std::vector<LogLine> lines;
  LogHandler previous;
  bool forward = false;
  bool live = true;
  std::shared_ptr<State> below;  // the newest capture when this one began
};

namespace {
std::shared_ptr<LogCapture::State>& newest_capture() {
  static std::shared_ptr<LogCapture::State> newest;
  return newest;
}
}  // namespace

LogCapture::LogCapture(bool forward) : state_(std::make_shared<State>()) {
  state_->forward = forward;
  state_->below = std::exchange(newest_capture(), state_);
  state_->previous =
      set_log_handler([state = state_.get()](LogType type, std::string_view text, const Object* context) {
        if (state->live) {
          state->lines.push_back(LogLine{type, std::string(text)});
          if (!state->forward) return;
        }
        if (state->previous)
          state->previous(type, text, context);
        else
          write_to_stderr(type, text);
      });
}

LogCapture::~LogCapture() {
  state_->live = false;
  // Ended out of turn: a later capture's handler passes lines to this one, which passes them on.
  if (newest_capture() != state_) return;
  // The newest: give back the handler from before it, and before every capture under it that
  // ended out of turn.
  LogHandler handler = std::move(state_->previous);
  std::shared_ptr<State> next = state_->below;
  while (next && !next->live) {
    handler = std::move(next->previous);
    next = next->below;
  }
  newest_capture() = std::move(next);
  set_log_handler(std::move(handler));
}

const std::vector<LogLine>& LogCapture::lines() const { return state_->lines; }

std::vector<LogLine> LogCapture::take() { return std::exchange(state_->lines, {}); }

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  out.reserve(state_->lines.size());
  for (const LogLine& line : state_->lines) out.push_back(line.text);
  return out;
}

}  // namespace skimlark
