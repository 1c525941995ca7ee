/*
 * Polls the settings store's save problem every frame and turns it into a visible panel with a
 * matching caption, or hides the panel when there is none. The caption's language is fixed at
 * start, and shown_text gives readers the caption only while it can be seen.
 */
#include "game/save_notice.h"

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "game/texts.h"

namespace game {

void SaveNotice::on_start() { lang_ = language_index(scene().platform().system_language); }

void SaveNotice::on_frame() {
  using Problem = skimlark::SettingsStore::SaveProblem;
  const Problem problem = scene().settings().save_problem();
  skimlark::Object* shown = panel.get();
  if (!shown) return;
  if (problem == Problem::none) {
    if (shown->active_self()) shown->set_active(false);
    return;
  }
  const Text row = problem == Problem::disk_full   ? Text::save_disk_full
                   : problem == Problem::read_only ? Text::save_read_only
                   : problem == Problem::lost      ? Text::save_lost
                                                   : Text::save_failed;
  // Compared first, so an unchanged caption is not rewritten every frame. The text is set before
  // the panel is activated, so the panel does not appear with an earlier problem's caption.
  if (skimlark::Label* text = label.get(); text && text->text != game::text(row, lang_))
    text->text.assign(game::text(row, lang_));
  if (!shown->active_self()) shown->set_active(true);
}

const std::string* SaveNotice::shown_text() const {
  const skimlark::Object* shown = panel.get();
  const skimlark::Label* text = label.get();
  // Tests the whole hierarchy: a panel that is active itself but sits under an inactive parent
  // counts as hidden.
  if (!shown || !text || !shown->active_in_hierarchy()) return nullptr;
  return &text->text;
}

void SaveNotice::describe(skimlark::SchemaBuilder<SaveNotice>& s) {
  s.field("panel", &SaveNotice::panel);
  s.field("label", &SaveNotice::label);
}

}  // namespace game
