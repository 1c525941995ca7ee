#include "brambleworks/core/listener_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Brambleworks::Localization::ListenerList;
using List = ListenerList<int>;

struct Base {
  explicit Base(std::vector<std::string>* l) : log(l) {}
  std::vector<std::string>* log;
  virtual ~Base() = default;
  virtual void On(int v) { log->push_back("base " + std::to_string(v)); }
  void Other(int v) { log->push_back("other " + std::to_string(v)); }
};
struct Derived : Base {
  using Base::Base;
  void On(int v) override { log->push_back("derived " + std::to_string(v)); }
};

TEST(ListenerList, OrderEqualityRemovalAndVirtualDispatch) {
  std::vector<std::string> log;
  Base a(&log);
  Derived d(&log);
  List list;
  list.add(List::Listener::bind<&Base::On>(&a));
  list.add(List::Listener::bind<&Base::On>(&d));  // calls the override
  list.add(List::Listener::bind<&Base::Other>(&a));
  list.add(List::Listener::bind<&Base::On>(&a));  // an equal listener gets a second entry
  list.invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"base 1", "derived 1", "other 1", "base 1"}));

  // Fresh values compare equal by object and member; the last equal entry goes.
  EXPECT_TRUE(List::Listener::bind<&Base::On>(&a) == List::Listener::bind<&Base::On>(&a));
  EXPECT_FALSE(List::Listener::bind<&Base::On>(&a) == List::Listener::bind<&Base::Other>(&a));
  list.remove(List::Listener::bind<&Base::On>(&a));
  list.remove(List::Listener::bind<&Base::Other>(&d));  // not in the list: ignored
  log.clear();
  list.invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"base 2", "derived 2", "other 2"}));

  // The same object through a base pointer is the same listener, so it removes the one added
  // through the derived pointer.
  list.remove(List::Listener::bind<&Base::On>(static_cast<Base*>(&d)));
  log.clear();
  list.invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"base 3", "other 3"}));
}

// A listener that runs `action` when called.
struct Hook {
  std::function<void()> action;
  void On(int) { action(); }
};

TEST(ListenerList, EditsDuringARoundReachTheNextRoundAndNestedOnesOnly) {
  std::vector<std::string> log;
  Base first(&log), removed(&log), added(&log);
  List list;
  Hook hook;
  bool nested = false;
  hook.action = [&] {
    list.remove(List::Listener::bind<&Base::On>(&removed));
    list.add(List::Listener::bind<&Base::Other>(&added));
    if (nested) return;
    nested = true;
    log.push_back("nested:");
    list.invoke(9);  // sees the edited list
    log.push_back(":nested");
  };
  list.add(List::Listener::bind<&Base::On>(&first));
  list.add(List::Listener::bind<&Hook::On>(&hook));
  list.add(List::Listener::bind<&Base::On>(&removed));
  list.invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"base 1", "nested:", "base 9", "other 9", ":nested", "base 1"}));
  EXPECT_EQ(list.size(), 4u);  // first, hook, added twice
  log.clear();
  nested = true;
  list.invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"base 2", "other 2", "other 2"}));

  // A copy is a list of its own.
  List copy = list;
  copy.clear();
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(list.size(), 5u);  // the round above added once more
}

}  // namespace
