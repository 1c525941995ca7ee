/*
 * Checks how components of a service type claim, lose and regain the one global slot of that type.
 * Enabling a component registers it and replaces the holder; disabling the holder empties the
 * slot. Reading an empty slot searches the scene, registers a ready component if there is one, or
 * reports one that is not ready and then stays silent through a flag. The tests follow this
 * through the logged lines and the hook calls, in order. Slots and flags outlive a scene, so the
 * fixture resets them after each test. The last test covers components that remember a connection
 * per service type.
 */
#include "brambleworks/scene/service.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "brambleworks/scene/i_service_component.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace Brambleworks::Common::Service {
namespace {

// Filled by the hooks of TestService and shared by the whole process, so the fixture clears it
// before each test.
std::vector<std::string> hooks;

class TestService : public Service<TestService> {
 public:
  void OnServiceRegister() override { hooks.push_back("register " + name()); }
  void OnServiceUnregister() override { hooks.push_back("unregister " + name()); }
};
// Inherits Service<TestService>, so it uses the slot of TestService although its own type differs.
class DerivedService : public TestService {};
class OtherService : public Service<OtherService> {};

// Start of a static line on thread 1. The time stays 0.00 as long as the test does not step the
// scene.
const std::string P = "[1] [0.00](TestService)(<static>) ";
const std::string Q = "[1] [0.00](OtherService)(<static>) ";
const std::string kSearching = "[Static] instance not set, searching...";
std::string NotReady(const std::string& name) {
  return "[Static] found `" + name +
         "` but not ready (is it enabled and active?), check it in editor and fix any setup problems.";
}

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() { hooks.clear(); }
  // The registry is per process: every test leaves both slots empty and their flags cleared by
  // registering and withdrawing a throwaway instance.
  ~ServiceTest() override {
    // The destructor's body runs before the members are destroyed, so the scene can still make the
    // throwaway objects, and the capture still takes their lines.
    for (TestService* s : scene_.components_of_type<TestService>()) s->set_enabled(false);
    for (OtherService* s : scene_.components_of_type<OtherService>()) s->set_enabled(false);
    skimlark::Object& reset = scene_.create_object("reset");
    reset.add_component<TestService>().set_enabled(false);
    reset.add_component<OtherService>().set_enabled(false);
  }

  // The active state is set before the component is added. With active false the component is
  // therefore not enabled on creation and does not register.
  template <class S = TestService>
  S& Add(const std::string& name, bool active = true) {
    skimlark::Object& object = scene_.create_object(name);
    object.set_active(active);
    return object.add_component<S>();
  }
  // Empties the capture, so each comparison covers just the lines since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> texts;
    for (const skimlark::LogLine& line : capture_.take()) texts.push_back(line.text);
    return texts;
  }

  skimlark::Scene scene_;
  skimlark::LogCapture capture_;
};

using Lines = std::vector<std::string>;

TEST_F(ServiceTest, OnlyInstanceRegistersOnEnableAndWithdrawsOnDisable) {
  TestService& svc = Add("Svc");
  EXPECT_EQ(Take(), (Lines{P + "[Static] registering global instance to Svc."}));
  EXPECT_EQ(hooks, (Lines{"register Svc"}));
  EXPECT_EQ(TestService::Instance(), &svc);
  EXPECT_TRUE(TestService::IsReady());
  EXPECT_TRUE(svc.IsInstance());
  EXPECT_TRUE(svc.InstanceReady());

  // Withdrawing goes the way of a replacement with null as the new instance, which is why two
  // lines appear.
  svc.set_enabled(false);
  EXPECT_EQ(Take(), (Lines{P + "[Static] replacing previous instance.",
                           P + "[Static] global instance set to null."}));
  EXPECT_EQ(hooks, (Lines{"register Svc", "unregister Svc"}));
  EXPECT_FALSE(svc.InstanceReady());
  EXPECT_FALSE(svc.IsInstance());
}

TEST_F(ServiceTest, SecondInstanceTakesOverAndFirstDisableIsANop) {
  TestService& first = Add("A");
  TestService& second = Add("B");
  Take();
  // The hook of the old instance runs before that of the new one.
  EXPECT_EQ(hooks, (Lines{"register A", "unregister A", "register B"}));
  EXPECT_EQ(TestService::Instance(), &second);
  // Readiness is the component's own state: A has lost the slot but is still enabled.
  EXPECT_TRUE(first.InstanceReady());

  // B holds the slot, so disabling A warns and changes nothing. A's unregister hook already ran
  // when B took over and must not run again: the count stays at 3.
  first.set_enabled(false);
  const auto lines = capture_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, P + "instance different than current, NOP.");
  EXPECT_EQ(lines[0].type, skimlark::LogType::Warning);
  EXPECT_EQ(TestService::Instance(), &second);
  EXPECT_EQ(hooks.size(), 3u);
}

TEST_F(ServiceTest, ReRegisterRunsBothHooksOnlyWhenReady) {
  TestService& a = Add("A");
  TestService& b = Add("B");
  Take();
  hooks.clear();

  // B holds the slot, so it is first withdrawn and then registered again, with a hook for each
  // step.
  b.ReRegisterService();
  EXPECT_EQ(Take(),
            (Lines{P + "[Static] replacing previous instance.", P + "[Static] global instance set to null.",
                   P + "[Static] registering global instance to B."}));
  EXPECT_EQ(hooks, (Lines{"unregister B", "register B"}));

  hooks.clear();
  a.ReRegisterService();  // ready but not the registered one: takes over
  // The first line comes from the withdrawal, which finds B in the slot and not A. The
  // registration then replaces B, whose unregister hook runs before A's register hook.
  EXPECT_EQ(Take(),
            (Lines{P + "instance different than current, NOP.", P + "[Static] replacing previous instance.",
                   P + "[Static] registering global instance to A."}));
  EXPECT_EQ(hooks, (Lines{"unregister B", "register A"}));

  a.set_enabled(false);
  Take();
  hooks.clear();
  // A is disabled, so neither half of the call runs: no line, no hook.
  a.ReRegisterService();
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(hooks.empty());
}

TEST_F(ServiceTest, NotReadyCandidateIsReportedOnceThenRegistersWhenEnabled) {
  TestService& idle = Add("Idle", false);
  EXPECT_FALSE(TestService::IsReady());
  EXPECT_EQ(Take(), (Lines{P + kSearching, P + NotReady("Idle")}));
  EXPECT_EQ(TestService::Instance(), nullptr);
  // IsReady() above set the flag when it reported Idle, so the read by Instance() logs nothing.
  EXPECT_TRUE(Take().empty());

  // Activation registers the component directly, so no search lines appear.
  idle.object().set_active(true);
  EXPECT_EQ(Take(), (Lines{P + "[Static] registering global instance to Idle."}));
  EXPECT_EQ(TestService::Instance(), &idle);
}

TEST_F(ServiceTest, EmptySceneSearchesAtEveryRead) {
  EXPECT_EQ(TestService::Instance(), nullptr);
  EXPECT_FALSE(TestService::IsReady());
  // Finding no candidate leaves the flag clear, so both reads log their search.
  EXPECT_EQ(Take(), (Lines{P + kSearching, P + kSearching}));
}

TEST_F(ServiceTest, SearchRegistersAReadyInstanceThatLostTheSlot) {
  TestService& a = Add("A");
  TestService& b = Add("B");
  b.set_enabled(false);  // the slot empties while A is still ready
  Take();
  hooks.clear();
  // Disabling B did not hand the slot to A. This read does it: the search finds A ready, registers
  // it and runs its hook.
  EXPECT_EQ(TestService::Instance(), &a);
  EXPECT_EQ(Take(), (Lines{P + kSearching, P + "[Static] instance found: `A`.",
                           P + "[Static] registering global instance to A."}));
  EXPECT_EQ(hooks, (Lines{"register A"}));
}

TEST_F(ServiceTest, DestroyedInstanceReadsAsNone) {
  TestService& svc = Add("Svc");
  scene_.destroy(svc.object());
  // One step moves the clock to about 0.0167 seconds, printed as 0.02, so the prefix P with its
  // 0.00 does not fit the line below.
  scene_.step(1.0f / 60);
  Take();
  EXPECT_EQ(TestService::Instance(), nullptr);
  EXPECT_EQ(Take(), (Lines{"[1] [0.02](TestService)(<static>) " + kSearching}));
}

TEST_F(ServiceTest, ServiceTypesKeepSeparateSlotsAndFlags) {
  TestService& svc = Add("Svc");
  Add<OtherService>("Other", false);
  Take();
  EXPECT_FALSE(OtherService::IsReady());
  // The second read is silent because the first one set the flag of OtherService: one pair of
  // lines for two reads.
  EXPECT_FALSE(OtherService::IsReady());
  EXPECT_EQ(Take(), (Lines{Q + kSearching, Q + NotReady("Other")}));
  EXPECT_EQ(TestService::Instance(), &svc);

  svc.set_enabled(false);
  Take();
  EXPECT_EQ(TestService::Instance(), nullptr);  // its own flag is clear: it reports its search
  EXPECT_EQ(Take(), (Lines{P + kSearching, P + NotReady("Svc")}));
}

// A component with one connection flag per service type, as package components keep them.
class Attachment : public skimlark::Component, public IServiceComponent<TestService> {
 public:
  skimlark::Component& mono() override { return *this; }
  // Indexing with a type not yet in the map adds it as false, so a service never connected reads
  // as not connected.
  std::map<std::type_index, bool> connected;

 protected:
  bool IsConnectedTo(const ServiceKey<TestService>& service) override { return connected[service.type]; }
  void ConnectTo(const ServiceKey<TestService>& service) override {
    // A service that is not ready leaves the flag as it was.
    if (service.is_ready()) connected[service.type] = service.instance() != nullptr;
  }
  void DisconnectFrom(const ServiceKey<TestService>& service) override { connected[service.type] = false; }
};

TEST_F(ServiceTest, ComponentsKeepAConnectionPerServiceType) {
  Attachment& part = scene_.create_object("Part").add_component<Attachment>();
  IServiceComponent<TestService>& contract = part;
  EXPECT_EQ(&contract.mono(), &part);
  contract.Connect<TestService>();  // nothing while the service is not ready
  EXPECT_FALSE(contract.IsConnected<TestService>());

  Add("Svc");
  contract.Connect<TestService>();
  EXPECT_TRUE(contract.IsConnected<TestService>());
  EXPECT_FALSE(contract.IsConnected<DerivedService>());
  // The scene has no DerivedService. Its key is answered by the slot shared with TestService,
  // where Svc is ready, but the flag is kept under its own type, so disconnecting TestService
  // leaves it set.
  contract.Connect<DerivedService>();
  contract.Disconnect<TestService>();
  EXPECT_FALSE(contract.IsConnected<TestService>());
  EXPECT_TRUE(contract.IsConnected<DerivedService>());
}

}  // namespace
}  // namespace Brambleworks::Common::Service
