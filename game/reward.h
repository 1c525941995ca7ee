#pragma once

// The daily reward's decision: at start-up it compares the saved reference date with now and
// puts the day's offer (coins or a life token) on the game controller, which shows it.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/schema.h"

namespace game {
class move;
}

namespace skimlark {

/// A local date and time field, written as "YYYY-MM-DDTHH:MM:SS".
template <>
struct FieldTraits<LocalDateTime> {
  static constexpr std::string_view kind = "date and time";
  static constexpr bool reference = false;
  static void read(LocalDateTime& out, const json::Value& v, const FieldReadContext& ctx);
  static void write(const LocalDateTime& value, json::Writer out) { out.string(value.to_string()); }
};

}  // namespace skimlark

namespace game {

/// Coins and life tokens the streak pays on a consecutive day, by the saved day counter:
/// 1 → 20, 2 → 40, ... 6 → 640 coins, 7 and more → one token, 0 or less → nothing.
struct DailyAmount {
  int coins = 0;
  int tokens = 0;
};
DailyAmount daily_amount(int day_counter);

class Reward : public skimlark::Component {
 public:
  using MoveRef = skimlark::ComponentRef<move>;

  // ---- fields, in declaration order ----
  skimlark::ObjectRef player;       ///< the object carrying the game controller
  MoveRef mainscript;               ///< the game controller, fetched from `player` at start-up
  int firstreward = 0;              ///< 0 until the first reward was offered
  int daynum = 1;                   ///< the streak's day counter (read from the store before use)
  bool testmode = false;            ///< every start-up takes the first-reward path and writes no counter
  std::string stringDate;           ///< the saved reference date as text
  skimlark::LocalDateTime oldDate;  ///< the reference date
  skimlark::LocalDateTime newDate;  ///< this start-up's time

  /// The start-up check: reads the keys and the reference date and schedules Claim 1 s later.
  void on_create() override;
  /// Decides the day's offer and puts it on `mainscript`.
  void Claim();
  /// Developer reset: the next start-up takes the first-reward path.
  void Fix();

  static void describe(skimlark::SchemaBuilder<Reward>& s);
};

}  // namespace game
