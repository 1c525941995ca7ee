/*
 * Turns JSON values from a scene into typed component fields and back, and keeps the registry
 * through which component classes are found by name or C++ type. Each reader gets a
 * FieldReadContext that knows where the value sits, and bad input leaves through its fail, which
 * throws, so the code after a check can rely on it. References go through resolve_object to reach
 * an object, and component references then go on to find_component_for_reference, which consults
 * the registry. The registry is one shared instance that classes must be added to before a scene
 * can name them.
 */
#include "engine/schema.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/files.h"
#include "engine/platform.h"
#include "engine/scene.h"

namespace skimlark {

// ---- read context ----

FieldReadContext FieldReadContext::member(std::string_view key) const {
  // Works on a copy, so siblings read from the same parent context each extend the parent's path
  // and not one another's.
  FieldReadContext out = *this;
  out.json_path += '.';
  out.json_path += key;
  return out;
}

FieldReadContext FieldReadContext::element(std::size_t index) const {
  FieldReadContext out = *this;
  out.json_path += '[' + std::to_string(index) + ']';
  return out;
}

// The leading '@' is only a marker: "@door/hinge" is looked up as "door/hinge". A context without
// a scene fails in the same way as a path that leads nowhere, so callers never get null.
Object* FieldReadContext::resolve_object(const json::Value& value) const {
  const auto text = value.string();
  if (!text || text->empty() || text->front() != '@') fail("an object reference \"@path\"");
  Object* object = scene ? scene->find_by_path(text->substr(1)) : nullptr;
  if (!object) fail("an object at \"" + std::string(*text) + "\", but the scene has none there");
  return object;
}

// ---- registry ----

const FieldInfo* ComponentType::find_field(std::string_view field_name) const {
  // The result points into the vector, so adding a field later may leave it dangling.
  for (const FieldInfo& f : fields)
    if (f.name == field_name) return &f;
  return nullptr;
}

const MethodInfo* ComponentType::find_method(std::string_view method_name) const {
  for (const MethodInfo& m : methods)
    if (m.name == method_name) return &m;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  // Built on the first call, so a registration made during static initialisation finds it ready
  // whatever the order of the source files.
  static TypeRegistry registry;
  return registry;
}

const ComponentType& TypeRegistry::add(std::unique_ptr<ComponentType> type) {
  // On a duplicate name the new type is destroyed and the caller gets the earlier one. Entries are
  // held by pointer, so references handed out survive growth of the vector.
  if (const ComponentType* existing = find(type->name)) return *existing;
  types_.push_back(std::move(type));
  return *types_.back();
}

const ComponentType* TypeRegistry::find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const ComponentType* TypeRegistry::find(std::type_index type) const {
  for (const auto& t : types_)
    if (t->type == type) return t.get();
  return nullptr;
}

// ---- field traits ----

void FieldTraits<int>::read(int& out, const json::Value& v, const FieldReadContext& ctx) {
  const auto i = v.integer();
  // Checked before the cast, which would otherwise change the value: 2147483648 is refused where
  // int has 32 bits.
  if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
    ctx.fail("a whole number (int), not " + std::string(json::type_phrase(v.type())));
  out = static_cast<int>(*i);
}

void FieldTraits<float>::read(float& out, const json::Value& v, const FieldReadContext& ctx) {
  const auto d = v.number();
  if (!d) ctx.fail("a number (float), not " + std::string(json::type_phrase(v.type())));
  // Converting a double beyond float's range is undefined behaviour, so 1e39 has to stop here.
  if (std::abs(*d) > std::numeric_limits<float>::max()) ctx.fail("a number within the range of a float");
  out = static_cast<float>(*d);
}

void FieldTraits<bool>::read(bool& out, const json::Value& v, const FieldReadContext& ctx) {
  const auto b = v.boolean();
  if (!b) ctx.fail("true or false (bool), not " + std::string(json::type_phrase(v.type())));
  out = *b;
}

void FieldTraits<std::string>::read(std::string& out, const json::Value& v, const FieldReadContext& ctx) {
  const auto s = v.string();
  if (!s) ctx.fail("a string, not " + std::string(json::type_phrase(v.type())));
  out.assign(*s);
}

void FieldTraits<TextAsset>::read(TextAsset& out, const json::Value& v, const FieldReadContext& ctx) {
  if (v.is_null()) {
    out = TextAsset{};
    return;
  }
  // Exactly one member is allowed, so an object with both "file" and "text" is refused rather than
  // one silently winning.
  if (v.type() != json::Type::Object || v.size() != 1)
    ctx.fail("a text asset {\"file\": \"relative/path\"} or {\"text\": \"...\"}");
  if (auto text = v.find("text")) {
    const auto s = text->string();
    if (!s) ctx.member("text").fail("a string");
    out = TextAsset{"", std::string(*s), true};
    return;
  }
  auto file = v.find("file");
  if (!file) ctx.fail("a text asset {\"file\": \"relative/path\"} or {\"text\": \"...\"}");
  const auto name = file->string();
  if (!name || name->empty()) ctx.member("file").fail("a file path (string)");
  const std::filesystem::path relative(*name);
  // Quotes as chars, not "\"": GCC 12 reports a false -Wrestrict on that copy at -O3.
  const std::string quoted = '"' + std::string(*name) + '"';
  // A scene names files of its own folder only: it cannot be made to read the player's files.
  if (relative.is_absolute()) ctx.member("file").fail("a path relative to the scene's folder, not " + quoted);
  // Normalising is purely textual and moves any ".." that cannot be folded to the front:
  // "a/../b.txt" becomes "b.txt", while "a/../../b.txt" becomes "../b.txt". Checking the first
  // component is therefore enough.
  const std::filesystem::path normal = relative.lexically_normal();
  if (normal.empty() || *normal.begin() == "..")
    ctx.member("file").fail("a path inside the scene's folder, not " + quoted + ", which leaves it");
  const std::filesystem::path path =
      ctx.base_dir.empty() ? normal : std::filesystem::path(ctx.base_dir) / normal;
  if (!ctx.assets)
    ctx.member("file").fail("a file of the scene's folder, but cannot open the folder \"" +
                            (ctx.base_dir.empty() ? std::string(".") : ctx.base_dir) + "\" (" +
                            ctx.assets_error + ") to read " + quoted);
  // Opened beneath the folder the scene was loaded from, no link followed, and checked on the
  // descriptor that is read: nothing swapped in meanwhile leads the read elsewhere.
  std::string content;
  // Reads into a local string, so a failure throws with the field's old value intact. The folder
  // takes the relative path; the joined one serves messages and the asset's record.
  if (FileError error = ctx.assets->read(normal, kTextAssetCap, content))
    ctx.member("file").fail("a readable text file (" + error.reason + "), but cannot read \"" +
                            path.string() + "\"");
  // Keeps the name as the scene spelled it, because write puts that back. The shared pointer keeps
  // the folder alive after loading ends.
  out =
      TextAsset{std::string(*name), std::move(content), true, path.string(), ctx.assets->shared_from_this()};
}

void FieldTraits<TextAsset>::write(const TextAsset& value, json::Writer out) {
  // Must come first: an absent asset also has an empty name and would otherwise be written as
  // inline text.
  if (!value.present) return out.null();
  if (value.name.empty()) return out.member("text").string(value.text);
  out.member("file").string(value.name);
}

void FieldTraits<ObjectRef>::read(ObjectRef& out, const json::Value& v, const FieldReadContext& ctx) {
  out = v.is_null() ? ObjectRef() : ObjectRef(ctx.resolve_object(v));
}

void FieldTraits<ObjectRef>::write(const ObjectRef& value, json::Writer out) {
  if (Object* o = value.get()) return out.string(o->path());
  out.null();
}

Component* find_component_for_reference(Object& object, std::string_view type_name, std::type_index wanted,
                                        bool (*matches)(Component*), const FieldReadContext& ctx) {
  if (!type_name.empty()) {
    const ComponentType* type = TypeRegistry::instance().find(type_name);
    if (!type)
      ctx.member("component").fail("a registered component type, not \"" + std::string(type_name) + "\"");
    // Compares registry entries, so a named type must match exactly; a component of a derived
    // class does not count.
    for (const auto& c : object.components())
      if (c->type() == type) {
        if (!matches(c.get()))
          ctx.member("component")
              .fail("a component type that the field can hold, not \"" + std::string(type_name) + "\"");
        return c.get();
      }
    ctx.fail("a \"" + std::string(type_name) + "\" component on \"@" + object.path() + "\", but it has none");
  }
  // Without a name the first match in component order wins, and the caller's cast also accepts
  // classes derived from the wanted one.
  for (const auto& c : object.components())
    if (matches(c.get())) return c.get();
  // Needed only for the message. The field may be typed as a base class that was never registered,
  // hence the fallback wording.
  const ComponentType* type = TypeRegistry::instance().find(wanted);
  const std::string what =
      type ? "a \"" + type->name + "\" component" : std::string("a component of the field's type");
  ctx.fail(what + " on \"@" + object.path() + "\", but it has none");
}

void write_component_reference(const Component* component, json::Writer out) {
  if (!component) return out.null();
  out.string(component->object().path());
}

}  // namespace skimlark
