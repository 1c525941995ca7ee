#pragma once

// Ordered lists of (object, member function) listeners, as the service's locale-change and
// translation-change events use them.

#include <cstddef>
#include <memory>
#include <vector>

namespace Brambleworks::Localization {

/// An ordered list of listeners taking `Args...`. A listener is an object and one of its member
/// functions, bound at compile time: `Listener::bind<&TextLocalizer::OnLocaleChange>(this)`. Two
/// listeners are equal when they name the same member of the same object, so a freshly made
/// listener finds the one added earlier; a virtual member dispatches to the most derived override.
template <class... Args>
class ListenerList {
 public:
  /// One listener: an object and one of its member functions, compared by both.
  class Listener {
    // The class that declares a member function (for `&Derived::f` inherited from Base, Base).
    template <class M>
    struct OwnerOf;
    template <class R, class C, class... P>
    struct OwnerOf<R (C::*)(P...)> {
      using type = C;
    };
    template <auto Member>
    using Owner = typename OwnerOf<decltype(Member)>::type;

   public:
    /// The listener that calls `Member` on `object` (borrowed: it must be removed before the
    /// object goes away). The object is kept as a pointer to the member's class, so the same
    /// object reached through a base or a derived pointer makes an equal listener.
    template <auto Member, class C>
    static Listener bind(C* object) {
      Owner<Member>* owner = object;
      return Listener(owner, &thunk<Member>);
    }
    /// Calls the member on its object.
    void operator()(Args... args) const { thunk_(object_, args...); }
    /// The same object and the same member.
    friend bool operator==(const Listener& a, const Listener& b) {
      return a.object_ == b.object_ && a.thunk_ == b.thunk_;
    }

   private:
    friend class ListenerList;
    using Thunk = void (*)(void*, Args...);
    Listener(void* object, Thunk thunk) : object_(object), thunk_(thunk) {}
    // One function per member, so its address identifies the member.
    template <auto Member>
    static void thunk(void* object, Args... args) {
      (static_cast<Owner<Member>*>(object)->*Member)(args...);
    }
    void* object_;
    Thunk thunk_;
  };

  /// Appends `listener`; an equal one already present gets a second entry.
  void add(Listener listener) { edit().push_back(listener); }
  /// Removes the last entry equal to `listener`; nothing when there is none.
  void remove(Listener listener) {
    const std::vector<Listener>& now = list();
    for (std::size_t i = now.size(); i-- > 0;)
      if (now[i] == listener) {
        std::vector<Listener>& edited = edit();
        edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  /// Calls every listener in the order added. The list as it was when the call began is used,
  /// so listeners may add or remove listeners meanwhile.
  void invoke(Args... args) const {
    // Holding the list makes an edit during the calls copy it first (see edit).
    std::shared_ptr<const std::vector<Listener>> held = listeners_;
    if (!held) return;
    for (const Listener& l : *held) l(args...);
  }
  /// Whether no listener is added.
  bool empty() const { return list().empty(); }
  /// How many listeners are added.
  std::size_t size() const { return list().size(); }
  /// Removes every listener (a call round under way still calls those it started with).
  void clear() {
    // A list a call round still holds is left to it rather than copied to be emptied.
    if (listeners_.use_count() > 1)
      listeners_.reset();
    else if (listeners_)
      listeners_->clear();
  }
  /// Whether `listener` is added.
  bool contains(Listener listener) const {
    for (const Listener& l : list())
      if (l == listener) return true;
    return false;
  }

 private:
  const std::vector<Listener>& list() const {
    static const std::vector<Listener> kNone;
    return listeners_ ? *listeners_ : kNone;
  }
  // The list to change: a copy of its own when a call round (or a copy of this list) still holds
  // the current one, which then goes on unchanged.
  std::vector<Listener>& edit() {
    if (!listeners_)
      listeners_ = std::make_shared<std::vector<Listener>>();
    else if (listeners_.use_count() > 1)
      listeners_ = std::make_shared<std::vector<Listener>>(*listeners_);
    return *listeners_;
  }

  // Shared with the call rounds under way, so that a round needs no copy of its own.
  std::shared_ptr<std::vector<Listener>> listeners_;
};

}  // namespace Brambleworks::Localization
