#include "engine/scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/schema.h"
#include "engine/settings_store.h"

namespace skimlark {

namespace {

// Scenes alive in this process, oldest first; the newest is the current one.
std::vector<Scene*>& live_scenes() {
  static std::vector<Scene*> scenes;
  return scenes;
}

template <class F>
void pre_order(Object& object, F&& f) {
  f(object);
  // Index loop: a hook may add children while we walk.
  for (std::size_t i = 0; i < object.children().size(); ++i) pre_order(*object.children()[i], f);
}

}  // namespace

Scene::Scene()
    : scheduler_(*this),
      own_settings_(std::make_unique<SettingsStore>()),
      settings_(own_settings_.get()),
      platform_(&Platform::instance()) {
  live_scenes().push_back(this);
}

Scene::~Scene() {
  // Components leave as if their objects were destroyed: on_disable first, while every other
  // object still exists, then routines, then the objects themselves. They leave in the reverse
  // of the order they came in, so a component disables before the ones it was set up after (a
  // localizer before the service it is connected to).
  for (std::size_t i = objects_.size(); i-- > 0;)
    for (std::size_t j = objects_[i]->components_.size(); j-- > 0;) {
      Component& c = *objects_[i]->components_[j];
      if (c.enabled_called_ && hooks_run(c)) {
        c.enabled_called_ = false;
        c.on_disable();
      }
    }
  for (Object* o : objects_)
    for (const auto& c : o->components_) scheduler_.drop_owner(*c);
  objects_.clear();
  clone_pools_.clear();
  slots_.clear();
  auto& scenes = live_scenes();
  scenes.erase(std::remove(scenes.begin(), scenes.end(), this), scenes.end());
}

Scene* Scene::current() { return live_scenes().empty() ? nullptr : live_scenes().back(); }

bool Scene::edit_mode() const { return platform_->edit_mode; }

void Scene::set_service(const void* key, void* service) {
  for (auto& [k, s] : services_)
    if (k == key) {
      s = service;
      return;
    }
  services_.emplace_back(key, service);
}

void* Scene::get_service(const void* key) const {
  for (const auto& [k, s] : services_)
    if (k == key) return s;
  return nullptr;
}

bool Scene::hooks_run(const Component& component) const {
  return !edit_mode() || component.runs_in_edit_mode();
}

// ---- objects ----

namespace {
constexpr std::string_view kCloneSuffix = "(Clone)";
constexpr std::size_t kMostPooled = 512;  // copies kept per template: bounds what a burst keeps
}  // namespace

Object& Scene::place(std::unique_ptr<Object> owned) {
  std::uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[slot].object = std::move(owned);
  Object& object = *slots_[slot].object;
  object.slot_ = slot;
  object.serial_ = next_serial_++;
  object.generation_ = slots_[slot].generation;
  return object;
}

Object& Scene::new_object(std::string name, Object* parent, bool is_template) {
  Object& object = place(std::unique_ptr<Object>(new Object(*this)));
  object.name_ = std::move(name);
  object.is_template_ = is_template;
  if (parent) {
    object.parent_ = parent;
    object.is_template_ = parent->is_template_;
    parent->children_.push_back(&object);
  }
  objects_.push_back(&object);
  return object;
}

Object& Scene::create_object(std::string name, Object* parent) {
  Object& object = new_object(std::move(name), parent, false);
  if (!parent || parent->live_) go_live(object);
  return object;
}

Object& Scene::create_template(std::string name) { return new_object(std::move(name), nullptr, true); }

Object& Scene::copy_tree(const Object& original, Object* parent) {
  Object& copy = new_object(original.name_, parent, false);
  copy.tag_ = original.tag_;
  copy.active_self_ = original.active_self_;
  copy.transform_ = original.transform_;
  copy.components_.reserve(original.components_.size());
  for (const auto& c : original.components_) {
    std::unique_ptr<Component> clone;
    if (c->type_)
      clone = c->type_->clone(*c);
    else if (c->cloner_)
      clone = c->cloner_(*c);
    if (!clone) {
      default_logger().error("instantiate: a component of '" + original.path() + "' cannot be copied",
                             &original);
      continue;
    }
    clone->type_ = c->type_;
    clone->cloner_ = c->cloner_;
    clone->frame_hook_ = c->frame_hook_;
    copy.attach(std::move(clone));
  }
  for (const Object* child : original.children_) copy_tree(*child, &copy);
  return copy;
}

bool Scene::pool_copy(std::unique_ptr<Object>& owned) {
  Object& o = *owned;
  // A template removed in the same batch has already given up its slot, or is about to.
  const Object* template_object = o.copied_from_.get();
  if (!template_object || template_object->removing_ || o.parent_ || !o.children_.empty()) return false;
  const Object& original = *template_object;
  if (original.components_.size() != o.components_.size()) return false;
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    const Component& c = *o.components_[i];
    if (!c.type_ || !c.type_->assign || c.type_ != original.components_[i]->type_) return false;
  }
  ClonePool& pool = pool_of(original);
  if (pool.free.size() >= kMostPooled) return false;
  pool.free.push_back(std::move(owned));
  return true;
}

Scene::ClonePool* Scene::find_pool(const Object& original) {
  auto pool = std::find_if(clone_pools_.begin(), clone_pools_.end(),
                           [&](const ClonePool& p) { return p.original == &original; });
  return pool == clone_pools_.end() ? nullptr : &*pool;
}

Scene::ClonePool& Scene::pool_of(const Object& original) {
  if (ClonePool* pool = find_pool(original)) return *pool;
  return clone_pools_.emplace_back(ClonePool{&original, {}});
}

Object* Scene::reuse_copy(const Object& original) {
  ClonePool* pool = find_pool(original);
  if (!pool || pool->free.empty()) return nullptr;
  Object& copy = place(std::move(pool->free.back()));
  pool->free.pop_back();
  // Everything copy_tree sets, in its order, into the buffers the copy already has.
  copy.name_.assign(original.name_);
  copy.tag_.assign(original.tag_);
  copy.active_self_ = original.active_self_;
  copy.is_template_ = false;
  copy.live_ = false;
  copy.destroy_requested_ = false;
  copy.removing_ = false;
  copy.transform_ = original.transform_;
  objects_.push_back(&copy);
  for (std::size_t i = 0; i < copy.components_.size(); ++i) {
    Component& c = *copy.components_[i];
    const Component& from = *original.components_[i];
    c.type_->assign(c, from);
    c.created_ = false;
    c.enabled_called_ = false;
    c.started_ = false;
    c.cloner_ = from.cloner_;
    c.frame_hook_ = from.frame_hook_;
    track(c);
  }
  return &copy;
}

Object& Scene::instantiate(const Object& original, Vec3 position, Vec3 rotation_degrees) {
  // Copies of a template without children are pooled when destroyed, and drawn from its pool.
  const bool poolable = original.is_template_ && original.children_.empty();
  Object* reused = poolable ? reuse_copy(original) : nullptr;
  Object& copy = reused ? *reused : copy_tree(original, nullptr);
  if (poolable) copy.copied_from_ = ObjectRef(&original);
  copy.name_.reserve(original.name_.size() + kCloneSuffix.size());  // one buffer for the whole name
  copy.name_ += kCloneSuffix;
  copy.transform_.local_position = position;
  copy.transform_.local_euler = rotation_degrees;
  go_live(copy);
  return copy;
}

void Scene::reserve_copies(const Object& original, std::size_t count) {
  if (!original.is_template_ || !original.children_.empty() || original.removing_) return;
  for (const auto& c : original.components_)
    if (!c->type_ || !c->type_->assign) return;  // pool_copy would refuse its copies
  std::size_t alive = 0;
  for (const Object* o : objects_)
    if (o->copied_from_.get() == &original) ++alive;
  ClonePool* pool = &pool_of(original);
  count = std::min(count, kMostPooled);
  const std::size_t wanted = count > alive ? count - alive : 0;
  pool->free.reserve(count);  // room for every copy, should all of them be destroyed at once
  // Copies as copy_tree makes them, left out of the scene until reuse_copy places and refills them.
  while (pool->free.size() < wanted) {
    auto copy = std::unique_ptr<Object>(new Object(*this));
    copy->name_.reserve(original.name_.size() + kCloneSuffix.size());
    copy->components_.reserve(original.components_.size());
    for (const auto& c : original.components_) {
      std::unique_ptr<Component> clone = c->type_->clone(*c);
      clone->object_ = copy.get();
      clone->type_ = c->type_;
      copy->components_.push_back(std::move(clone));
    }
    pool->free.push_back(std::move(copy));
  }
  // Every pooled copy may be alive at once, beside every object placed now.
  std::size_t pooled = 0, components = 0, framed = 0, bodies = 0, colliders = 0;
  for (const ClonePool& p : clone_pools_) {
    const std::size_t copies = p.free.size();
    pooled += copies;
    components += copies * p.original->components_.size();
    for (const auto& c : p.original->components_) {
      if (c->frame_hook_) framed += copies;
      if (PhysicsWorld::is_body(*c)) bodies += copies;
      if (PhysicsWorld::is_collider(*c)) colliders += copies;
    }
  }
  slots_.reserve(objects_.size() + pooled);
  free_slots_.reserve(slots_.capacity());
  objects_.reserve(objects_.size() + pooled);
  // Their batches may be under way (a hook reserving): those follow after their walk.
  pending_destroy_.reserve(pending_destroy_.size() + pooled);
  pending_start_.reserve(pending_start_.size() + components);
  framed_.reserve_more(framed);
  physics_.reserve_more(bodies, colliders);
}

void Scene::destroy(Object& object) {
  if (object.destroy_requested_) return;
  object.destroy_requested_ = true;
  pending_destroy_.push_back(ObjectRef(&object));
}

void Scene::discard(Object& root) {
  assert(!root.live_ && "only an object that never went live is discarded");
  std::vector<Object*> gone;
  pre_order(root, [&](Object& o) {
    mark_removing(o);
    gone.push_back(&o);
  });
  if (root.parent_) std::erase(root.parent_->children_, &root);
  for (Object* o : gone)
    for (const auto& c : o->components_) scheduler_.drop_owner(*c);
  remove_objects();
}

void Scene::remove_objects() {
  std::erase_if(pending_start_, [](Component* c) { return c->object().removing_; });
  // The batch in creation order, which is the order of objects_: one merge walk drops it there
  // without visiting the objects that stay.
  std::sort(removed_objects_.begin(), removed_objects_.end(),
            [](const Object* a, const Object* b) { return a->serial_ < b->serial_; });
  removed_serials_.clear();
  for (const Object* o : removed_objects_) removed_serials_.push_back(o->serial_);
  std::size_t next = 0;
  std::erase_if(objects_, [&](const Object* o) {
    assert((next < removed_objects_.size() && removed_objects_[next] == o) == o->removing_ &&
           "the batch lists every object being removed, in creation order");
    if (next < removed_objects_.size() && removed_objects_[next] == o) {
      ++next;
      return true;
    }
    return false;
  });
  physics_.forget_removed(removed_serials_);
  // The frame phase may be under way (a load that failed inside on_frame): keep its place.
  const std::size_t gone = framed_.erase_removed(removed_serials_, frame_cursor_);
  if (in_frame_hooks_) frame_cursor_ -= gone;
  // Slots are given back in their own order, as a walk of all of them would.
  std::sort(removed_objects_.begin(), removed_objects_.end(),
            [](const Object* a, const Object* b) { return a->slot_ < b->slot_; });
  for (Object* removed : removed_objects_) {
    const std::uint32_t slot = removed->slot_;
    Slot& s = slots_[slot];
    assert(s.object.get() == removed && "a removed object still holds its slot");
    if (s.object->is_template_)
      std::erase_if(clone_pools_, [&](const ClonePool& p) { return p.original == s.object.get(); });
    if (!pool_copy(s.object)) s.object.reset();
    ++s.generation;
    free_slots_.push_back(slot);
  }
  removed_objects_.clear();
}

void Scene::mark_removing(Object& o) {
  if (o.removing_) return;
  o.removing_ = true;
  // Room for every object at once, so that a batch allocates only when the scene has grown.
  if (removed_objects_.capacity() < objects_.size()) {
    removed_objects_.reserve(objects_.capacity());
    removed_serials_.reserve(objects_.capacity());
  }
  removed_objects_.push_back(&o);
}

// ---- lookups ----

Object* Scene::resolve(std::uint32_t slot, std::uint32_t generation) const {
  // Slots are never given back, so a handle made in this scene always names one of them.
  assert(slot < slots_.size() && generation != 0 && "a handle of another scene, or a corrupt one");
  if (slot >= slots_.size() || slots_[slot].generation != generation) return nullptr;
  return slots_[slot].object.get();
}

Object* Scene::find(std::string_view name) const {
  if (name.find('/') != std::string_view::npos) {
    Object* o = find_by_path(name);
    return o && o->active_in_hierarchy() ? o : nullptr;
  }
  for (Object* o : objects_)
    if (o->name_ == name && o->active_in_hierarchy()) return o;
  return nullptr;
}

Object* Scene::find_with_tag(std::string_view tag) const {
  for (Object* o : objects_)
    if (o->tag_ == tag && o->active_in_hierarchy()) return o;
  return nullptr;
}

std::vector<Object*> Scene::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* o : objects_)
    if (o->tag_ == tag && o->active_in_hierarchy()) out.push_back(o);
  return out;
}

Object* Scene::find_by_path(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  Object* at = nullptr;
  for (Object* o : objects_)
    if (!o->parent_ && !o->removing_ && o->name_ == first) {
      at = o;
      break;
    }
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  while (at && slash != std::string_view::npos) {
    const std::size_t next = rest.find('/');
    const std::string_view name = rest.substr(0, next);
    Object* child = nullptr;
    for (Object* c : at->children_)
      if (c->name_ == name) {
        child = c;
        break;
      }
    at = child;
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  return at;
}

// ---- lifecycle ----

void Scene::create_component(Component& c, bool added_in_editor) {
  if (!hooks_run(c)) return;
  if (!c.created_) {
    c.created_ = true;
    c.on_create();
    // A component added by hand in the editor starts from its defaults, as on a reset.
    if (added_in_editor && edit_mode()) c.on_reset();
  }
  refresh_enabled(c);
}

void Scene::refresh_enabled(Component& c) {
  if (!hooks_run(c)) return;
  const bool want = c.created_ && c.enabled_ && !c.object_->removing_ && c.object_->active_in_hierarchy();
  if (want && !c.enabled_called_) {
    c.enabled_called_ = true;
    if (!c.started_) pending_start_.push_back(&c);
    c.on_enable();
  } else if (!want && c.enabled_called_) {
    c.enabled_called_ = false;
    c.on_disable();
  }
}

void Scene::refresh_tree(Object& object) {
  pre_order(object, [&](Object& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) refresh_enabled(*o.components_[i]);
  });
}

void Scene::go_live(Object& object) {
  if (object.is_template_) return;
  assert(!object.live_ && "an object goes live once");
  pre_order(object, [&](Object& o) {
    o.live_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) create_component(*o.components_[i]);
  });
}

// ---- the frame ----

void Scene::step(float dt) {
  // A hook that steps its own scene would run the frame's phases inside one of them.
  assert(!stepping_ && "Scene::step called from inside a frame");
  stepping_ = true;
  // The frame's settings writes commit together at its end, so a handler's writes are saved
  // whole; a commit that failed before is retried here too.
  SettingsStore::Batch batch(*settings_);
  time_.real_delta = dt;
  time_.delta = dt * time_.time_scale;
  time_.real += dt;
  time_.game += time_.delta;
  ++time_.frame;
  input_.begin_frame();
  start_new_components();
  if (!edit_mode()) physics_.step(*this, time_.delta);
  run_frame_hooks();
  scheduler_.run_due_calls();
  scheduler_.resume_due_routines();
  destroy_pending();
  settings_->commit();
  stepping_ = false;
}

void Scene::start_new_components() {
  // Components enabled during this phase start at the next frame.
  start_batch_.swap(pending_start_);
  for (Component* c : start_batch_) {
    if (c->started_) continue;
    if (!c->enabled_called_) continue;  // disabled again before its first frame: waits for the next enable
    c->started_ = true;
    if (hooks_run(*c)) c->on_start();
  }
  start_batch_.clear();
  // The two lists trade places every frame: both keep the room reserve_copies made.
  if (start_batch_.capacity() < pending_start_.capacity()) start_batch_.reserve(pending_start_.capacity());
}

void Scene::track(Component& c) {
  physics_.track(c);
  if (!c.frame_hook_) return;
  const std::size_t at = framed_.insert(c);
  // Added before the component being run now (to an older object): keep the walk's place.
  if (in_frame_hooks_ && at <= frame_cursor_) ++frame_cursor_;
}

namespace {
// How many components ahead of the one running the frame phase asks for.
constexpr std::size_t kFramePrefetch = 8;
}  // namespace

void Scene::run_frame_hooks() {
  const bool editing = edit_mode();
  // An index walk: on_frame may add objects and components (they start next frame), and
  // track() keeps the index on the same component when one lands before it.
  in_frame_hooks_ = true;
  for (frame_cursor_ = 0; frame_cursor_ < framed_.size(); ++frame_cursor_) {
    // The hooks are short and their components lie apart in memory: ask for one a few steps
    // ahead now, so that its load overlaps the hooks run meanwhile.
    if (frame_cursor_ + kFramePrefetch < framed_.size())
      __builtin_prefetch(framed_[frame_cursor_ + kFramePrefetch].component);
    Component& c = *framed_[frame_cursor_].component;
    if (c.object_->live_ && c.started_ && c.enabled_called_ && (!editing || c.runs_in_edit_mode()))
      c.on_frame();
  }
  in_frame_hooks_ = false;
  frame_cursor_ = 0;
}

void Scene::destroy_pending() {
  // Hooks run here may destroy more objects: those go in a further round of the same frame.
  while (!pending_destroy_.empty()) {
    destroy_batch_.swap(pending_destroy_);
    for (const ObjectRef& ref : destroy_batch_) {
      Object* root = ref.get();
      if (!root || root->removing_) continue;
      pre_order(*root, [&](Object& o) { mark_removing(o); });
      // on_disable while everything of the batch still exists.
      pre_order(*root, [&](Object& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
          Component& c = *o.components_[i];
          if (c.enabled_called_ && hooks_run(c)) {
            c.enabled_called_ = false;
            c.on_disable();
          }
        }
      });
    }
    for (const ObjectRef& ref : destroy_batch_) {
      Object* root = ref.get();
      if (!root || !root->removing_) continue;
      if (root->parent_ && !root->parent_->removing_) std::erase(root->parent_->children_, root);
      pre_order(*root, [&](Object& o) {
        for (const auto& c : o.components_) scheduler_.drop_owner(*c);
      });
    }
    destroy_batch_.clear();
    remove_objects();
  }
  if (destroy_batch_.capacity() < pending_destroy_.capacity())
    destroy_batch_.reserve(pending_destroy_.capacity());
}

// ---- editor ----

void Scene::editor_reset(Component& component) {
  if (hooks_run(component)) component.on_reset();
}

void Scene::editor_field_edited(Component& component) {
  if (hooks_run(component)) component.on_field_edited();
}

std::string Scene::editor_save(Component& component) {
  if (hooks_run(component)) component.on_before_save();
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (const ComponentType* type = component.type()) {
    out["type"] = type->name;
    for (const FieldInfo& f : type->fields) f.write(component, json::Writer(out[f.name]));
  }
  return out.dump();
}

}  // namespace skimlark
