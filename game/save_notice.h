#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/schema.h"
#include "engine/widgets.h"

namespace game {

/// Shows the player, on top of every screen, that progress cannot be saved (a full disk, a
/// read-only store) while the settings store's commits fail, in the player's language; hides it
/// again once a commit succeeds.
class SaveNotice : public skimlark::Component {
 public:
  /// The object shown while saving fails (a strip drawn above the screens, the advert's too).
  skimlark::ObjectRef panel;
  /// Its text.
  skimlark::ComponentRef<skimlark::Label> label;

  void on_start() override;
  void on_frame() override;

  /// The text on show, or null when the notice is hidden.
  const std::string* shown_text() const;

  static void describe(skimlark::SchemaBuilder<SaveNotice>& s);

 private:
  int lang_ = 0;
};

}  // namespace game
