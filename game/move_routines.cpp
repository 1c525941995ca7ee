// The four timed routines of a round. A run never loops: its resume step starts a fresh run,
// whose start step decides whether the chain goes on. A resume step does not look at the round's
// state, so a wait pending when a round ends still completes once more.

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/platform.h"
#include "engine/scene.h"
#include "game/move.h"
#include "game/saturating.h"

namespace game {
namespace {

// The next label-move threshold (one more digit of nines). A display can hold no more digits
// than the int range allows, so a threshold past it becomes INT32_MAX, which ends the moves.
int next_threshold(int threshold) { return saturating_add(saturating_mul(threshold, 10), 9); }

bool threshold_reached(int value, int threshold) {
  return value >= threshold && threshold < std::numeric_limits<int>::max();
}

void move_label_left(const move::LabelRef& label, float step) {
  if (skimlark::Label* l = label.get()) {
    const skimlark::Vec3 p = l->object().world_position();
    l->object().set_world_position({p.x - step, p.y, 0.0f});
  }
}

}  // namespace

void move::reserve_spawns() {
  // At the limit of the pace (Peace) columns scroll at speed 7 and come every 0.1 s, the closest
  // they ever stand; they leave at the left edge (tagged "wall") or sooner.
  constexpr float kClosestColumns = 7.0f * 0.1f;
  skimlark::Scene& s = scene();
  const skimlark::Object* edge = s.find_with_tag("wall");
  if (!edge) return;
  const float reach = static_cast<float>(x) - edge->world_position().x;
  if (!(reach > 0.0f) || reach > 1000.0f) return;  // not this game's layout: spawns grow as they go
  const auto columns = static_cast<std::size_t>(std::ceil(reach / kClosestColumns)) + 1;
  // A column has two blue walls and a third one blue or red, and at most one coin and one token.
  const auto reserve = [&s](const skimlark::ObjectRef& original, std::size_t count) {
    if (const skimlark::Object* o = original.get()) s.reserve_copies(*o, count);
  };
  reserve(bluewall, 3 * columns);
  reserve(Redwall, columns);
  reserve(Coin, columns);
  reserve(lifecoin, columns);
}

skimlark::Routine move::Spawn() {
  if (!gamestart || gameover || working) co_return;
  loading = true;
  co_await skimlark::wait_seconds(gamespeed);

  skimlark::Platform& platform = scene().platform();
  rand1 = platform.random_range(2, 11);
  rand2 = platform.random_range(2, 11);
  rand3 = platform.random_range(2, 11);
  rand4 = platform.random_range(2, 11);
  rand5 = platform.random_range(2, 11);
  life = platform.random_range(0, 999);
  coin = platform.random_range(0, 10);
  redwall = platform.random_range(0, 5);
  // Ten heights for five rows: these redraws always end.
  while (rand2 == rand1) rand2 = platform.random_range(2, 11);
  while (rand3 == rand1 || rand3 == rand2) rand3 = platform.random_range(2, 11);
  while (rand4 == rand1 || rand4 == rand2 || rand4 == rand3) rand4 = platform.random_range(2, 11);
  while (rand5 == rand1 || rand5 == rand2 || rand5 == rand3 || rand5 == rand4)
    rand5 = platform.random_range(2, 11);

  redwallp = redwall == 3;
  coinp = coin == 3 || coin == 5 || coin == 7;
  lifep = life == 500;

  skimlark::Scene& s = scene();
  const float column = static_cast<float>(x);
  const auto row = [column](int height) { return skimlark::Vec3{column, static_cast<float>(height), 0.0f}; };
  const skimlark::Vec3 upright{0.0f, 0.0f, 0.0f};
  const skimlark::Vec3 lying{90.0f, 0.0f, 0.0f};
  const auto copy = [&s](const skimlark::ObjectRef& original, skimlark::Vec3 at, skimlark::Vec3 euler) {
    if (skimlark::Object* o = original.get()) s.instantiate(*o, at, euler);
  };
  copy(bluewall, row(rand1), upright);
  copy(bluewall, row(rand2), upright);
  copy(redwallp ? Redwall : bluewall, row(rand3), upright);
  if (coinp) copy(Coin, row(rand4), lying);
  if (lifep) copy(lifecoin, row(rand5), lying);

  loading = false;
  start_routine(Spawn());
}

skimlark::Routine move::Score() {
  if (gameover || !gamestart) co_return;
  co_await skimlark::wait_seconds(1.0f);

  scorespeed = saturating_mul(multiplier, gamespeed2);
  scoremultiplier = saturating_mul(scorespeed, 100);
  score = saturating_add(score, scoremultiplier);

  if (threshold_reached(displayscore, scoresize)) {
    move_label_left(scorecard, 8.0f);
    scoresize = next_threshold(scoresize);
  }
  if (threshold_reached(coins, coinsize)) {
    move_label_left(coincard, 7.0f);
    coinsize = next_threshold(coinsize);
  }
  if (displayscore >= highscore) {
    highscore = displayscore;
    write(highscorecard, Text::highscore, highscore);
  }

  start_routine(Score());
}

skimlark::Routine move::Scoredisplay() {
  if (gameover || !gamestart) co_return;
  co_await skimlark::wait_seconds(0.1f);

  // The display may equal the score and still take one normal step.
  if (displayscore <= score) {
    const auto gap = [this] { return static_cast<std::int64_t>(score) - displayscore; };
    if (gap() > 10000) {
      displayscore = saturating_add(displayscore, 5000);
      write(scorecard, Text::score, displayscore);
    }
    displayscore = saturating_add(displayscore, gap() > 1000 ? 500 : dmultiplier);
    write(scorecard, Text::score, displayscore);
  }

  start_routine(Scoredisplay());
}

skimlark::Routine move::Peace() {
  if (gameover || !gamestart || !gamestarted) co_return;
  co_await skimlark::wait_seconds(Peacespeed);

  if (speed <= 6) {
    speed += 1;
    gamespeed2 = saturating_add(gamespeed2, 1);
    start_routine(Peace());
  } else if (static_cast<double>(gamespeed) > 0.1) {
    gamespeed += -0.1f;
    gamespeed2 = saturating_add(gamespeed2, 1);
    start_routine(Peace());
  }
  // Otherwise the pace is at its limit and the chain ends.
}

}  // namespace game
