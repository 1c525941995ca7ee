/*
 * Sends each message a Logger allows to one shared handler, or to stderr while none is set. A
 * LogCapture installs itself as that handler and puts the previous one back when destroyed, so
 * nested captures must end in reverse order.
 */
#include "engine/log.h"

#include <cstdio>
#include <utility>

namespace engine {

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

LogCapture::LogCapture(bool forward) : forward_(forward) {
  // The handler keeps `this`, so the capture must stay at its address while installed. The text is
  // copied because the view may not outlive the call.
  previous_ = set_log_handler([this](LogType type, std::string_view text, const Object* context) {
    lines_.push_back(LogLine{type, std::string(text)});
    if (!forward_) return;
    if (previous_)
      previous_(type, text, context);
    else
      write_to_stderr(type, text);
  });
}

LogCapture::~LogCapture() { set_log_handler(std::move(previous_)); }

// Leaves an empty list behind, so capturing continues afresh.
std::vector<LogLine> LogCapture::take() { return std::exchange(lines_, {}); }

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const LogLine& line : lines_) out.push_back(line.text);
  return out;
}

}  // namespace engine
