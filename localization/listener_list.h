#pragma once

// Ordered lists of (object, member function) listeners, as the service's locale-change and
// translation-change events use them.

#include <cstddef>
#include <vector>

namespace Brambleworks::Localization {

/// An ordered list of listeners taking `Args...`. A listener is an object and one of its member
/// functions, bound at compile time: `Listener::bind<&TextLocalizer::OnLocaleChange>(this)`. Two
/// listeners are equal when they name the same member of the same object, so a freshly made
/// listener finds the one added earlier; a virtual member dispatches to the most derived override.
template <class... Args>
class ListenerList {
 public:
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
    void operator()(Args... args) const { thunk_(object_, args...); }
    friend bool operator==(const Listener& a, const Listener& b) {
      return a.object_ == b.object_ && a.thunk_ == b.thunk_;
    }

   private:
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
  void add(Listener listener) { listeners_.push_back(listener); }
  /// Removes the last entry equal to `listener`; nothing when there is none.
  void remove(Listener listener) {
    for (std::size_t i = listeners_.size(); i-- > 0;)
      if (listeners_[i] == listener) {
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  /// Calls every listener in the order added. The list as it was when the call began is used,
  /// so listeners may add or remove listeners meanwhile.
  void invoke(Args... args) const {
    if (listeners_.size() == 1) {
      Listener only = listeners_.front();
      only(args...);
      return;
    }
    std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot) l(args...);
  }
  bool empty() const { return listeners_.empty(); }
  std::size_t size() const { return listeners_.size(); }
  void clear() { listeners_.clear(); }
  bool contains(Listener listener) const {
    for (const Listener& l : listeners_)
      if (l == listener) return true;
    return false;
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace Brambleworks::Localization
