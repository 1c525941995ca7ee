#pragma once

// Ordered lists of (object, member function) listeners, as the service's locale-change and
// translation-change events use them.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace Brambleworks::Localization {

/// An ordered list of listeners taking `Args...`. A listener is an object and one of its member
/// functions, bound at compile time: `Listener::bind<&TextLocalizer::OnLocaleChange>(this)`. Two
/// listeners are equal when they name the same member of the same object, so a freshly made
/// listener finds the one added earlier; a virtual member dispatches to the most derived override.
/// A listener may also carry a direct function that the list's owner calls in its place with a
/// context of its own (invoke_direct): the same work without the virtual calls and look-ups the
/// member would make, in the listener's place in the order.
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
    /// The same listener, carrying `Direct`, a function `void(Owner*, const Context&)` of the
    /// member's class that does what the member does, given the context invoke_direct hands it.
    /// It equals the listener made without it.
    template <auto Member, auto Direct, class C>
    static Listener bind(C* object) {
      Listener listener = bind<Member>(object);
      listener.direct_ = &direct_thunk<Owner<Member>, Direct>;
      return listener;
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
    using DirectThunk = void (*)(void*, const void*);
    // The context type a direct function takes: `Context` of `void (*)(C*, const Context&)`.
    template <class F>
    struct ContextOf;
    template <class C, class Context>
    struct ContextOf<void (*)(C*, const Context&)> {
      using type = Context;
    };
    Listener(void* object, Thunk thunk) : object_(object), thunk_(thunk) {}
    // One function per member, so its address identifies the member.
    template <auto Member>
    static void thunk(void* object, Args... args) {
      (static_cast<Owner<Member>*>(object)->*Member)(args...);
    }
    template <class O, auto Direct>
    static void direct_thunk(void* object, const void* context) {
      using Context = typename ContextOf<decltype(Direct)>::type;
      static_assert(std::is_invocable_v<decltype(Direct), O*, const Context&>,
                    "a direct function takes the member's class");
      Direct(static_cast<O*>(object), *static_cast<const Context*>(context));
    }
    void* object_;
    Thunk thunk_;
    DirectThunk direct_ = nullptr;  // not part of the listener's identity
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
  /// Calls every listener in the order added, as invoke does, except that a listener carrying a
  /// direct function has that called with `*context()` in its place. `context` (returning
  /// `const Context*`, all the list's direct functions take a Context) is asked at the first such
  /// listener and again after each member called, since a member may change what it gives; when it
  /// gives null, the member is called.
  template <class Context, class ContextFn>
  void invoke_direct(ContextFn context, Args... args) const {
    std::shared_ptr<const std::vector<Listener>> held = listeners_;
    if (!held) return;
    const Context* current = nullptr;
    bool asked = false;
    for (const Listener& l : *held) {
      if (l.direct_) {
        if (!asked) {
          current = context();
          asked = true;
        }
        if (current) {
          l.direct_(l.object_, current);
          continue;
        }
      }
      l(args...);
      asked = false;
    }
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
