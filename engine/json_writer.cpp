/*
 * Fills an ordered JSON tree in place: a Writer points at one node, and element() and member()
 * return a Writer for a child node, through which nested values are written.
 */
#include "engine/json_writer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace skimlark::json {

void Writer::null() const { *target_ = nullptr; }

void Writer::boolean(bool value) const { *target_ = value; }

void Writer::integer(std::int64_t value) const { *target_ = value; }

void Writer::number(double value) const { *target_ = value; }

void Writer::string(std::string_view text) const { *target_ = std::string(text); }

void Writer::numbers(std::initializer_list<float> values) const {
  *target_ = nlohmann::ordered_json::array();
  for (float v : values) target_->push_back(v);
}

void Writer::array() const { *target_ = nlohmann::ordered_json::array(); }

Writer Writer::element() const {
  if (!target_->is_array()) array();
  // The null holds the place until the returned Writer fills it. Finish that element before
  // appending another: growth can move the array's storage.
  target_->push_back(nullptr);
  return Writer(target_->back());
}

void Writer::object() const { *target_ = nlohmann::ordered_json::object(); }

Writer Writer::member(std::string_view key) const {
  if (!target_->is_object()) object();
  return Writer((*target_)[std::string(key)]);
}

}  // namespace skimlark::json
