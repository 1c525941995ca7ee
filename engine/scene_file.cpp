#include "engine/scene_file.h"

#include <filesystem>
#include <vector>

#include "engine/field_types.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/load_error.h"
#include "engine/schema.h"

namespace skimlark {

namespace {

// One component read in the first pass, whose fields are read in the second, once every
// object of the file exists and references can resolve.
struct PendingComponent {
  Component* component;
  json::Value value;
  // Kept so that a fault found in the second pass still names its place in the file.
  std::string json_path;
};

}  // namespace

// Reads one scene file into a scene: its objects are made not live, and go live together once
// the whole file has read well (a friend of the scene for that).
class SceneFileLoader {
 public:
  SceneFileLoader(Scene& scene, std::string file, std::string base_dir) : scene_(scene) {
    base_.scene = &scene;
    base_.file = std::move(file);
    base_.base_dir = std::move(base_dir);
    // Opened once, before any asset is read; a scene without file assets loads even when it
    // cannot be opened.
    FileError error;
    assets_ = AssetFolder::open(base_.base_dir, error);
    base_.assets = assets_.get();
    if (!assets_) base_.assets_error = error.reason;
  }

  void load(std::string_view text) {
    json::Document doc = json::Document::parse(text, base_.file);
    const json::Value root = doc.root();
    FieldReadContext at = base_;
    at.json_path = '$';  // one char, not "$": GCC 12 reports a false -Wrestrict on that copy
    if (root.type() != json::Type::Object) at.fail("an object with \"objects\" and \"templates\"");
    // Checked before the first object is made, so a misspelt list name fails the load instead of
    // quietly leaving its objects out.
    root.for_each_member([&](std::string_view key, json::Value) {
      if (key != "objects" && key != "templates")
        at.member(key).fail("only \"objects\" and \"templates\" at the top level");
    });
    try {
      read_list(root, "objects", at, false, live_roots_);
      std::vector<Object*> templates;
      read_list(root, "templates", at, true, templates);
      for (const PendingComponent& p : pending_) read_fields(p);
      for (const PendingComponent& p : pending_) check_required(p);
    } catch (...) {
      // Only roots are listed, because discard takes their children along. It must not be given a
      // live object, so the hooks below stay outside the try.
      for (Object* o : created_) scene_.discard(*o);
      throw;
    }
    // Components of templates are queued too, so they can get on_after_load although they never go
    // live. This loop ends before go_live runs the first on_create.
    for (const PendingComponent& p : pending_)
      if (scene_.hooks_run(*p.component)) p.component->on_after_load();
    // Each root goes live with its children before the next root.
    for (Object* o : live_roots_) scene_.go_live(*o);
  }

 private:
  // A missing list counts as empty, so a file may hold just one of the two or neither.
  void read_list(const json::Value& root, std::string_view key, const FieldReadContext& at, bool templates,
                 std::vector<Object*>& out) {
    const auto list = root.find(key);
    if (!list) return;
    const FieldReadContext list_at = at.member(key);
    if (list->type() != json::Type::Array) list_at.fail("an array of objects");
    // Arrays are walked, never indexed: the reader finds element i by walking to it.
    std::size_t i = 0;
    list->for_each_element([&](const json::Value& element) {
      out.push_back(&read_object(element, list_at.element(i++), nullptr, templates));
    });
  }

  // The name is looked up ahead of the member walk because creation needs it, wherever it stands
  // in the JSON. The other members are applied in file order, and an absent one leaves the
  // object's default. Recurses for children, handing down is_template so that a whole tree is of
  // one kind.
  Object& read_object(const json::Value& v, const FieldReadContext& at, Object* parent, bool is_template) {
    if (v.type() != json::Type::Object) at.fail("an object (a scene object)");
    const auto name = v.find("name");
    if (!name || !name->string()) at.member("name").fail("a name (string)");
    // Created here but not live: hooks run only when the whole file has been read.
    Object& o = scene_.create_unloaded(std::string(*name->string()), parent, is_template);
    if (!parent) created_.push_back(&o);  // before its members, which may fail
    v.for_each_member([&](std::string_view key, json::Value value) {
      const FieldReadContext here = at.member(key);
      if (key == "name") {
      } else if (key == "tag") {
        const auto tag = value.string();
        if (!tag) here.fail("a tag (string)");
        o.set_tag(std::string(*tag));
      } else if (key == "active") {
        bool active = true;
        FieldTraits<bool>::read(active, value, here);
        o.set_active(active);
      } else if (key == "position") {
        FieldTraits<Vec3>::read(o.transform().local_position, value, here);
      } else if (key == "rotation") {
        FieldTraits<Vec3>::read(o.transform().local_euler, value, here);
      } else if (key == "scale") {
        FieldTraits<Vec3>::read(o.transform().local_scale, value, here);
      } else if (key == "components") {
        if (value.type() != json::Type::Array) here.fail("an array of components");
        std::size_t i = 0;
        value.for_each_element([&](const json::Value& c) { read_component(o, c, here.element(i++)); });
      } else if (key == "children") {
        if (value.type() != json::Type::Array) here.fail("an array of objects");
        std::size_t i = 0;
        value.for_each_element(
            [&](const json::Value& child) { read_object(child, here.element(i++), &o, is_template); });
      } else {
        here.fail(
            "a member of a scene object (name, tag, active, position, rotation, scale, components, "
            "children), not \"" +
            std::string(key) + "\"");
      }
    });
    return o;
  }

  // Only creates, attaches and queues. A misspelt field therefore surfaces in read_fields, after
  // the whole tree has been built.
  void read_component(Object& o, const json::Value& v, const FieldReadContext& at) {
    if (v.type() != json::Type::Object) at.fail("an object (a component)");
    const auto type_value = v.find("type");
    if (!type_value || !type_value->string()) at.member("type").fail("a component type name (string)");
    const ComponentType* type = TypeRegistry::instance().find(*type_value->string());
    if (!type)
      at.member("type").fail("a registered component type, not \"" + std::string(*type_value->string()) +
                             "\"");
    std::unique_ptr<Component> component = type->create();
    Component& c = o.attach(std::move(component));
    pending_.push_back(PendingComponent{&c, v, at.json_path});
  }

  void read_fields(const PendingComponent& p) {
    FieldReadContext at = base_;
    at.json_path = p.json_path;
    const ComponentType& type = *p.component->type();
    p.value.for_each_member([&](std::string_view key, json::Value value) {
      if (key == "type") return;
      const FieldReadContext here = at.member(key);
      // A declared field comes first: a component type with its own "enabled" field receives the
      // value there, and set_enabled is not called.
      if (const FieldInfo* field = type.find_field(key)) {
        field->read(*p.component, value, here);
      } else if (key == "enabled") {
        bool enabled = true;
        FieldTraits<bool>::read(enabled, value, here);
        p.component->set_enabled(enabled);
      } else {
        here.fail("a field of \"" + type.name + "\", but it has none named \"" + std::string(key) + "\"");
      }
    });
  }

  // Looks at the filled component rather than at the JSON, so a reference that was given but left
  // unset fails just as an absent one does.
  void check_required(const PendingComponent& p) {
    const ComponentType& type = *p.component->type();
    for (const FieldInfo& f : type.fields) {
      if (!f.reference || f.optional || f.is_set(*p.component)) continue;
      FieldReadContext at = base_;
      at.json_path = p.json_path + "." + f.name;
      at.fail("a value for the required reference \"" + f.name + "\" of component \"" + type.name +
              "\" on object \"" + p.component->object().path() + "\"");
    }
  }

  Scene& scene_;
  std::shared_ptr<const AssetFolder> assets_;
  FieldReadContext base_;
  std::vector<Object*> created_;     // roots to discard if the load fails
  std::vector<Object*> live_roots_;  // in file order
  std::vector<PendingComponent> pending_;
};

void load_scene_text(Scene& scene, std::string_view text, const std::string& file,
                     const std::string& base_dir) {
  SceneFileLoader(scene, file, base_dir).load(text);
}

void load_scene_file(Scene& scene, const std::string& path) {
  const std::string text = load_whole_file(path, kSceneFileCap, "a readable scene file");
  // Relative asset paths start in the scene file's own folder: "levels/one.json" gives "levels",
  // and a bare "one.json" gives an empty string.
  load_scene_text(scene, text, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace skimlark
