#pragma once

// A fake component that writes every hook it receives into a shared journal, so that tests can
// compare the whole sequence of what the engine called.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/schema.h"

namespace test_support {

class HookRecorder : public skimlark::Component {
 public:
  /// Lines like "create A", "frame B"; shared by every recorder of a test.
  static std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
  }

  std::string label;  ///< written with each line; a scene field
  bool edit_mode_too = false;

  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void on_start() override { note("start"); }
  void on_frame() override { note("frame"); }
  void on_reset() override { note("reset"); }
  void on_field_edited() override { note("edited"); }
  void on_before_save() override { note("save"); }
  void on_after_load() override { note("loaded"); }
  bool runs_in_edit_mode() const override { return edit_mode_too; }

  void Ping() { note("Ping"); }

  static void describe(skimlark::SchemaBuilder<HookRecorder>& s) {
    s.field("label", &HookRecorder::label);
    s.method("Ping", &HookRecorder::Ping);
  }
  static void register_type() { skimlark::register_component<HookRecorder>("HookRecorder"); }

 private:
  void note(const char* hook) { journal().push_back(std::string(hook) + " " + label); }
};

}  // namespace test_support
