#include "game/reward.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "game/local_time.h"
#include "game/move.h"
#include "game/saturating.h"

namespace skimlark {

void FieldTraits<LocalDateTime>::read(LocalDateTime& out, const json::Value& v, const FieldReadContext& ctx) {
  auto text = v.string();
  auto parsed = text ? LocalDateTime::parse(*text) : std::nullopt;
  if (!parsed) ctx.fail("a date and time \"YYYY-MM-DDTHH:MM:SS\"");
  out = *parsed;
}

}  // namespace skimlark

namespace game {

namespace {
constexpr std::int64_t kDay = 24 * 60 * 60;
}

DailyAmount daily_amount(int day_counter) {
  if (day_counter <= 0) return {};
  if (day_counter >= 7) return {0, 1};
  return {20 << (day_counter - 1), 0};
}

void Reward::describe(skimlark::SchemaBuilder<Reward>& s) {
  s.field("player", &Reward::player);
  s.field("mainscript", &Reward::mainscript, {.optional = true});
  s.field("firstreward", &Reward::firstreward);
  s.field("daynum", &Reward::daynum);
  s.field("testmode", &Reward::testmode);
  s.field("stringDate", &Reward::stringDate);
  s.field("oldDate", &Reward::oldDate);
  s.field("newDate", &Reward::newDate);
  s.method("Claim", &Reward::Claim);
  s.method("Fix", &Reward::Fix);
}

void Reward::on_create() {
  skimlark::SettingsStore& settings = scene().settings();
  firstreward = settings.get_int("firstreward", 0);
  mainscript = player ? player->get_component<move>() : nullptr;
  stringDate = settings.get_string("PlayDate", "");
  if (firstreward == 0) {
    newDate = local_now(scene().platform());
    settings.set_string("PlayDate", newDate.to_string());
    stringDate = settings.get_string("PlayDate", "");
  }
  if (testmode) {
    firstreward = 0;
    settings.set_int("firstreward", 0);
  }
  // The reference date is kept in one fixed form, independent of the device's regional
  // settings. A value that cannot be read (damaged, or written in another form) would block the
  // reward for good; it is replaced by now, so the streak resumes from the next day. A readable
  // date after the clock is kept whatever the gap: winding the clock back offers nothing until it
  // is a day past that date again.
  auto parsed = skimlark::LocalDateTime::parse(stringDate);
  if (!parsed) {
    newDate = local_now(scene().platform());
    skimlark::default_logger().warning("The saved reward date \"" + stringDate +
                                       "\" cannot be read; it is replaced by " + newDate.to_string() +
                                       " and no reward is offered at this start.");
    settings.set_string("PlayDate", newDate.to_string());
    stringDate = newDate.to_string();
    oldDate = newDate;
    return;
  }
  oldDate = *parsed;
  newDate = local_now(scene().platform());
  call_later("Claim", 1.0f);
}

void Reward::Claim() {
  skimlark::SettingsStore& settings = scene().settings();
  move* controller = mainscript.get();
  daynum = settings.get_int("daynum", 0);

  if (firstreward == 0) {
    if (controller) controller->daliyreward = 20;
    firstreward = 1;
    daynum = 2;
    skimlark::default_logger().info("good");
    if (!testmode) {
      settings.set_int("firstreward", 1);
      settings.set_int("daynum", 2);
    }
    return;
  }

  // Whole days, counted towards zero (integer division truncates): a negative span of less than
  // two days is 0 or -1, which offers nothing, like a span under a day.
  const std::int64_t days = (newDate.to_seconds() - oldDate.to_seconds()) / kDay;
  if (days < 1) return;

  if (days == 1) {
    skimlark::default_logger().info("New Reward!");
    settings.set_string("PlayDate", newDate.to_string());
    const DailyAmount amount = daily_amount(daynum);
    if (controller && amount.coins > 0) controller->daliyreward = amount.coins;
    if (controller && amount.tokens > 0) controller->daliyrewardt = amount.tokens;
    daynum = saturating_add(daynum, 1);
    if (!testmode) settings.set_int("daynum", daynum);
    return;
  }

  daynum = 1;
  if (!testmode) settings.set_int("daynum", 1);
  settings.set_string("PlayDate", newDate.to_string());
  if (controller) controller->daliyreward = 20;
}

void Reward::Fix() {
  firstreward = 0;
  daynum = 0;
  skimlark::SettingsStore& settings = scene().settings();
  settings.set_int("daynum", 0);
  settings.set_int("firstreward", 0);
}

}  // namespace game
