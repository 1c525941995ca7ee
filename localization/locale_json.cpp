#include "localization/locale_json.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/json.h"

namespace Brambleworks::Localization {

namespace {

using engine::json::Type;
using engine::json::Value;

// 1-based line and column of the first character that is not JSON white space.
std::string PlaceOfFirstValue(std::string_view text) {
  std::size_t line = 1, column = 1;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++column;
    } else {
      break;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string Found(Value value) { return "found " + std::string(engine::json::type_phrase(value.type())); }

// Reads member `key` of `object` as a text; false (with `error`) when it has another type.
bool ReadText(Value object, std::string_view key, const std::string& path, OptionalText& out,
              std::string& error) {
  std::optional<Value> member = object.find(key);
  if (!member || member->is_null()) return true;
  std::optional<std::string_view> text = member->string();
  if (!text) {
    error = path + "." + std::string(key) + ": expected a string, " + Found(*member);
    return false;
  }
  out = std::string(*text);
  return true;
}

bool ReadFlag(Value object, std::string_view key, const std::string& path, bool& out, std::string& error) {
  std::optional<Value> member = object.find(key);
  if (!member || member->is_null()) return true;
  std::optional<bool> flag = member->boolean();
  if (!flag) {
    error = path + "." + std::string(key) + ": expected true or false, " + Found(*member);
    return false;
  }
  out = *flag;
  return true;
}

nlohmann::ordered_json TextJson(const OptionalText& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json LocaleObject(const Locale& locale) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["name"] = TextJson(locale.Name());
  object["englishName"] = TextJson(locale.EnglishName());
  object["nativeName"] = TextJson(locale.NativeName());
  object["iso"] = TextJson(locale.Iso());
  object["parent"] = TextJson(locale.Parent());
  object["rtl"] = locale.IsRTL();
  object["neutral"] = locale.IsNeutral();
  return object;
}

// Texts from outside may hold invalid UTF-8: write it replaced rather than failing.
std::string Dump(const nlohmann::ordered_json& json, int indent) {
  return json.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

bool ReadLocalesJson(std::string_view jsonText, std::vector<Locale>& locales, std::string& error) {
  locales.clear();
  engine::json::ParseFailure failure;
  std::optional<engine::json::Document> document = engine::json::Document::try_parse(jsonText, &failure);
  if (!document) {
    error = failure.describe();
    return false;
  }
  Value root = document->root();
  if (root.type() != Type::Array) {
    error = PlaceOfFirstValue(jsonText) + ": expected an array of locale records, " + Found(root);
    return false;
  }
  std::vector<Locale> read;
  read.reserve(root.size());
  bool ok = true;
  std::size_t index = 0;
  root.for_each_element([&](Value element) {
    if (!ok) return;
    std::string path = "$[" + std::to_string(index++) + "]";
    if (element.type() != Type::Object) {
      error = path + ": expected an object, " + Found(element);
      ok = false;
      return;
    }
    OptionalText name, englishName, nativeName, iso, parent;
    bool rtl = false, neutral = false;
    ok = ReadText(element, "name", path, name, error) &&
         ReadText(element, "englishName", path, englishName, error) &&
         ReadText(element, "nativeName", path, nativeName, error) &&
         ReadText(element, "iso", path, iso, error) && ReadText(element, "parent", path, parent, error) &&
         ReadFlag(element, "rtl", path, rtl, error) && ReadFlag(element, "neutral", path, neutral, error);
    if (ok) {
      read.emplace_back(std::move(name), std::move(englishName), std::move(nativeName), neutral,
                        std::move(parent), std::move(iso), rtl);
    }
  });
  if (!ok) return false;
  locales = std::move(read);
  return true;
}

std::string WriteLocaleJson(const Locale& locale) { return Dump(LocaleObject(locale), -1); }

namespace detail {

struct JsonArrayWriter::Impl {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
};

JsonArrayWriter::JsonArrayWriter() : impl_(std::make_unique<Impl>()) {}
JsonArrayWriter::~JsonArrayWriter() = default;
void JsonArrayWriter::add(const Locale& locale) { impl_->array.push_back(LocaleObject(locale)); }
std::string JsonArrayWriter::dump(int indent) const { return Dump(impl_->array, indent); }

}  // namespace detail

}  // namespace Brambleworks::Localization
