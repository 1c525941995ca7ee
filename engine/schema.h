#pragma once

// Reflection for components: each class registers once, in plain code, its type name, its scene
// fields and its public no-argument methods. Scene files, buttons, delayed calls by name, the
// runner's `call` and `dump` all go through it.
//
//   static void describe(skimlark::SchemaBuilder<wall>& s) { s.field("speed2", &wall::speed2); }
//   skimlark::register_component<wall>("wall");
//
// A field's type picks its FieldTraits<M>; a package can add its own (for example a record saved
// by name) by specialising FieldTraits in its own header.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/json_writer.h"
#include "engine/load_error.h"

namespace skimlark {

class Scene;
class AssetFolder;

/// Where a field is being read from, for resolving references and for error messages.
struct FieldReadContext {
  Scene* scene = nullptr;
  std::string file;       ///< the scene file (or "<memory>")
  std::string json_path;  ///< the JSON path of the value being read
  std::string base_dir;   ///< directory that relative asset paths start from
  /// That directory, opened once for the whole scene (owned by the loader); null when it could
  /// not be opened, with why in `assets_error`.
  const AssetFolder* assets = nullptr;
  std::string assets_error;

  /// Throws LoadError at this place.
  [[noreturn]] void fail(const std::string& expected) const { throw LoadError(file, json_path, expected); }
  /// The same context one level deeper (".key" or "[i]").
  FieldReadContext member(std::string_view key) const;
  FieldReadContext element(std::size_t index) const;
  /// Resolves "@path" to an object (templates included); fails with the path when absent.
  Object* resolve_object(const json::Value& value) const;
};

/// Traits of one field type: how it reads from and writes to a scene file. Specialise for new
/// field types; `kind` names it in errors and in the schema.
template <class M, class Enable = void>
struct FieldTraits;

/// Names of an enum's values, for enum fields: specialise with a static `values` array of
/// (name, value) pairs.
template <class E>
struct EnumNames;

/// Describes the fields of a plain record type R used in list fields: specialise with
/// `static void describe(RecordBuilder<R>&)`.
template <class R>
struct RecordSchema;

/// A text asset: a file's contents (or inline text) loaded with the scene.
struct TextAsset {
  std::string name;  ///< file path as written, or empty for inline text
  std::string text;
  bool present = false;   ///< false: no asset set
  std::string path = {};  ///< the file's path as opened (relative paths resolved); empty for inline text
  /// The folder the file was read from, through which a reload reads it again; null for inline
  /// text and for assets made in code.
  std::shared_ptr<const AssetFolder> folder = {};
};

/// One registered field of a component class.
struct FieldInfo {
  std::string name;
  std::string_view kind;
  bool optional = false;   ///< references only: may be left unset
  bool reference = false;  ///< an object or component reference
  std::function<void(Component&, const json::Value&, const FieldReadContext&)> read;
  std::function<void(const Component&, json::Writer)> write;
  /// For references: whether it points at something. Always true for other fields.
  std::function<bool(const Component&)> is_set;
};

/// One registered public method without arguments.
struct MethodInfo {
  std::string name;
  std::function<void(Component&)> invoke;
};

/// Everything the engine knows about one component class.
class ComponentType {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  /// Copies the fields of one component of this class onto another, as clone would make them;
  /// empty when the class cannot be assigned (its copies are then never reused).
  void (*assign)(Component& to, const Component& from) = nullptr;
  std::vector<FieldInfo> fields;    ///< declaration order
  std::vector<MethodInfo> methods;  ///< registration order
  bool frame_hook = true;           ///< the class may have an on_frame of its own

  const FieldInfo* find_field(std::string_view field_name) const;
  const MethodInfo* find_method(std::string_view method_name) const;
};

struct FieldFlags {
  bool optional = false;  ///< references only: a scene may leave it unset
};

/// Builds the field list of a record type (see RecordSchema).
template <class R>
class RecordBuilder {
 public:
  struct Field {
    std::string name;
    std::function<void(R&, const json::Value&, const FieldReadContext&)> read;
    std::function<void(const R&, json::Writer)> write;
  };
  template <class M, class C>
  RecordBuilder& field(std::string_view name, M C::*member) {
    fields.push_back(
        Field{std::string(name),
              [member](R& r, const json::Value& v, const FieldReadContext& ctx) {
                FieldTraits<M>::read(r.*member, v, ctx);
              },
              [member](const R& r, json::Writer out) { FieldTraits<M>::write(r.*member, out); }});
    return *this;
  }
  std::vector<Field> fields;
};

/// Builds the ComponentType of class T.
template <class T>
class SchemaBuilder {
 public:
  explicit SchemaBuilder(ComponentType& type) : type_(type) {}

  /// Registers the scene field `name` stored in `member` (a member of T or of a base of T).
  template <class M, class C>
  SchemaBuilder& field(std::string_view name, M C::*member, FieldFlags flags = {}) {
    static_assert(std::is_base_of_v<C, T>);
    using Traits = FieldTraits<M>;
    FieldInfo info;
    info.name = std::string(name);
    info.kind = Traits::kind;
    info.optional = flags.optional;
    info.reference = Traits::reference;
    info.read = [member](Component& c, const json::Value& v, const FieldReadContext& ctx) {
      Traits::read(static_cast<T&>(c).*member, v, ctx);
    };
    info.write = [member](const Component& c, json::Writer out) {
      Traits::write(static_cast<const T&>(c).*member, out);
    };
    if constexpr (Traits::reference)
      info.is_set = [member](const Component& c) { return Traits::is_set(static_cast<const T&>(c).*member); };
    else
      info.is_set = [](const Component&) { return true; };
    type_.fields.push_back(std::move(info));
    return *this;
  }

  /// Registers the public method `name` (no arguments, no result) for buttons and delayed calls.
  template <class C>
  SchemaBuilder& method(std::string_view name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    type_.methods.push_back(
        MethodInfo{std::string(name), [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

 private:
  ComponentType& type_;
};

/// All registered component types, by name and by C++ type.
class TypeRegistry {
 public:
  static TypeRegistry& instance();

  /// Adds `type`; a second registration of the same name replaces nothing and is ignored.
  const ComponentType& add(std::unique_ptr<ComponentType> type);
  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(std::type_index type) const;
  /// Every type, in registration order.
  const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

 private:
  std::vector<std::unique_ptr<ComponentType>> types_;
};

/// Registers component class T under `name` with the fields and methods of `T::describe`.
/// T must be default-constructible and copy-constructible (copies are how templates are cloned).
/// Registering the same name again does nothing.
template <class T>
const ComponentType& register_component(std::string_view name) {
  if (const ComponentType* existing = TypeRegistry::instance().find(name)) return *existing;
  auto type = std::make_unique<ComponentType>();
  type->name = std::string(name);
  type->type = typeid(T);
  type->frame_hook = has_frame_hook<T>;
  type->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  type->clone = [](const Component& c) {
    return std::unique_ptr<Component>(std::make_unique<T>(static_cast<const T&>(c)));
  };
  if constexpr (std::is_copy_assignable_v<T>)
    type->assign = [](Component& to, const Component& from) {
      static_cast<T&>(to) = static_cast<const T&>(from);
    };
  SchemaBuilder<T> builder(*type);
  T::describe(builder);
  return TypeRegistry::instance().add(std::move(type));
}

// ---- Field traits of the engine's field types ----

template <>
struct FieldTraits<int> {
  static constexpr std::string_view kind = "int";
  static constexpr bool reference = false;
  static void read(int& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(int value, json::Writer out) { out.integer(value); }
};
template <>
struct FieldTraits<float> {
  static constexpr std::string_view kind = "float";
  static constexpr bool reference = false;
  static void read(float& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(float value, json::Writer out) { out.number(value); }
};
template <>
struct FieldTraits<bool> {
  static constexpr std::string_view kind = "bool";
  static constexpr bool reference = false;
  static void read(bool& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(bool value, json::Writer out) { out.boolean(value); }
};
template <>
struct FieldTraits<std::string> {
  static constexpr std::string_view kind = "string";
  static constexpr bool reference = false;
  static void read(std::string& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(const std::string& value, json::Writer out) { out.string(value); }
};
template <>
struct FieldTraits<TextAsset> {
  static constexpr std::string_view kind = "text asset";
  static constexpr bool reference = false;
  /// {"file": "relative/path"} (relative to the scene file) or {"text": "..."}; null: no asset.
  static void read(TextAsset& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(const TextAsset& value, json::Writer out);
};
template <>
struct FieldTraits<ObjectRef> {
  static constexpr std::string_view kind = "object reference";
  static constexpr bool reference = true;
  /// "@path" or null.
  static void read(ObjectRef& out, const json::Value& v, const FieldReadContext& ctx);
  /// The referenced object's path, or null.
  static void write(const ObjectRef& value, json::Writer out);
  static bool is_set(const ObjectRef& value) { return static_cast<bool>(value); }
};

/// Finds the component of registered type `type_name` (or, when empty, of C++ type `wanted`)
/// on `object`; fails at `ctx` when there is none.
Component* find_component_for_reference(Object& object, std::string_view type_name, std::type_index wanted,
                                        bool (*matches)(Component*), const FieldReadContext& ctx);
/// The JSON written for a component reference: the owning object's path, or null.
void write_component_reference(const Component* component, json::Writer out);

template <class U>
struct FieldTraits<ComponentRef<U>> {
  static constexpr std::string_view kind = "component reference";
  static constexpr bool reference = true;
  /// "@path" (the object's component of type U) or {"ref": "@path", "component": "TypeName"}; null.
  static void read(ComponentRef<U>& out, const json::Value& v, const FieldReadContext& ctx) {
    if (v.is_null()) {
      out = ComponentRef<U>();
      return;
    }
    std::string_view type_name;
    json::Value target = v;
    if (v.type() == json::Type::Object) {
      auto ref = v.find("ref");
      if (!ref) ctx.fail("a component reference {\"ref\": \"@path\", \"component\": \"Type\"}");
      target = *ref;
      if (auto comp = v.find("component")) {
        auto name = comp->string();
        if (!name) ctx.member("component").fail("a component type name (string)");
        type_name = *name;
      }
    }
    Object* object = ctx.resolve_object(target);
    Component* found = find_component_for_reference(
        *object, type_name, typeid(U), [](Component* c) { return dynamic_cast<U*>(c) != nullptr; }, ctx);
    out = ComponentRef<U>(dynamic_cast<U*>(found));
  }
  static void write(const ComponentRef<U>& value, json::Writer out) {
    write_component_reference(value.get(), out);
  }
  static bool is_set(const ComponentRef<U>& value) { return static_cast<bool>(value); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr std::string_view kind = "enum";
  static constexpr bool reference = false;
  /// The value's name (as EnumNames<E> gives it).
  static void read(E& out, const json::Value& v, const FieldReadContext& ctx) {
    auto text = v.string();
    std::string names;
    for (const auto& [name, value] : EnumNames<E>::values) {
      if (text && *text == name) {
        out = value;
        return;
      }
      names += names.empty() ? "" : ", ";
      names += name;
    }
    ctx.fail("one of " + names);
  }
  static void write(E value, json::Writer out) {
    for (const auto& [name, v] : EnumNames<E>::values)
      if (v == value) return out.string(name);
    out.integer(static_cast<std::int64_t>(value));
  }
};

template <class R>
struct FieldTraits<std::vector<R>> {
  static constexpr std::string_view kind = "list";
  static constexpr bool reference = false;
  static const std::vector<typename RecordBuilder<R>::Field>& record_fields() {
    static const auto fields = [] {
      RecordBuilder<R> builder;
      if constexpr (requires { RecordSchema<R>::describe(builder); }) RecordSchema<R>::describe(builder);
      return builder.fields;
    }();
    return fields;
  }
  /// A JSON array; each element read by FieldTraits<R> when R is a field type of its own, else
  /// as a record object keyed by the names of RecordSchema<R>.
  static void read(std::vector<R>& out, const json::Value& v, const FieldReadContext& ctx) {
    if (v.type() != json::Type::Array) ctx.fail("an array");
    out.clear();
    out.reserve(v.size());
    std::size_t i = 0;
    v.for_each_element([&](json::Value e) {
      FieldReadContext at = ctx.element(i++);
      R item{};
      if constexpr (requires { FieldTraits<R>::kind; }) {
        FieldTraits<R>::read(item, e, at);
      } else {
        if (e.type() != json::Type::Object) at.fail("an object (a record)");
        e.for_each_member([&](std::string_view key, json::Value) {
          bool known = false;
          for (const auto& f : record_fields()) known = known || f.name == key;
          if (!known)
            at.member(key).fail("no unknown member: the record has no field named '" + std::string(key) +
                                "'");
        });
        for (const auto& f : record_fields())
          if (auto member = e.find(f.name)) f.read(item, *member, at.member(f.name));
      }
      out.push_back(std::move(item));
    });
  }
  static void write(const std::vector<R>& list, json::Writer out) {
    out.array();
    for (const R& item : list) {
      if constexpr (requires { FieldTraits<R>::kind; }) {
        FieldTraits<R>::write(item, out.element());
      } else {
        const json::Writer record = out.element();
        record.object();
        for (const auto& f : record_fields()) f.write(item, record.member(f.name));
      }
    }
  }
};

}  // namespace skimlark
