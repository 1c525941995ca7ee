// Per-frame work, the ball's contacts, lives and the continue with a life token.

#include "engine/input.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/move.h"
#include "game/saturating.h"

namespace game {

namespace {

// Points `target` at the first T of `from`, unless it already points at the one fetched from
// that same object.
template <class T>
void refetch(skimlark::ComponentRef<T>& target, skimlark::ObjectRef& fetched_from,
             const skimlark::ObjectRef& from) {
  if (target && fetched_from == from) return;
  target = from ? from->get_component<T>() : nullptr;
  fetched_from = from;
}

}  // namespace

void move::on_frame() {
  // Speed hand-over to the four named wall and pickup objects. A fetched component stays the
  // object's first of its class (components are only ever added), so it is fetched again only
  // when the object changed or the last fetch found none.
  refetch(boop, boop_from_, wallblue);
  refetch(boop3, boop3_from_, wallred);
  refetch(boop2, boop2_from_, coin1);
  refetch(boop4, boop4_from_, coin2);
  if (boop4) boop4->speed3 = speed;
  if (boop3) boop3->speed2 = speed;
  if (boop2) boop2->speed3 = speed;
  if (boop) boop->speed2 = speed;

  // No round may start while a spawner run of the previous one is still waiting.
  show(restartbutton, !loading);
  show(startbutton, !loading);
  show(lifecoinbutton, !loading);
  show(videolifebutton, !loading);

  const skimlark::Input& input = scene().input();
  if (input.button_down("Jump") && player) jump();
  // Touches kick the ball whatever `player` says, also between rounds.
  if (!input.touches().empty() && input.touches()[0].phase == skimlark::TouchPhase::Began) jump();

  if (!gameover && gamestart && !gamestarted) {
    call_later("Startgame", 1.0f);
    gamestarted = true;
  }

  write(coincard, Text::coins_counter, coins);
  write(lifecard, Text::tokens_counter, tokens);

  if (!gamestart) object().set_world_position({0.0f, 10.0f, 0.0f});

  if (health == 1) {
    play_state(anim, colorflash);
    // Scheduled again every hurt frame on purpose: only the first due call finds health 1.
    call_later("Life", 5.0f);
  }
  // Two blue-wall contacts in one frame can take health below 0: that ends the round too.
  if (health <= 0) gameover = true;

  if (gameover) {
    if (!endplay) {
      play_state(animred, "end");
      endplay = true;
    }
    call_later("Gameover", 0.0f);
  }
}

void move::jump() {
  if (auto* body = object().get_component<skimlark::Rigidbody>())
    body->add_velocity_change({0.0f, moveSpeed, 0.0f});
  play_sound(jumpsound);
}

void move::on_contact_begin(const skimlark::Contact& contact) {
  const std::string_view tag = contact.other_tag;
  if (tag == "Ground") gameover = true;
  if (tag == "wallb") {
    health = saturating_add(health, -1);
    play_sound(dieingsound);
    stop_sound(musicsound);
  }
  if (tag == "wallr") gameover = true;
  if (tag == "coin") {
    coins = saturating_add(coins, 1);
    play_sound(coinsound);
  }
  if (tag == "token") {
    tokens = saturating_add(tokens, 1);
    play_sound(coinsound);
  }
}

void move::Life() {
  if (health != 1) return;
  health = 2;
  play_state(anim, color);
  play_sound(musicsound);
  stop_sound(dieingsound);
}

void move::Liferestart() {
  // The balance is written by the next game over.
  totaltokens = saturating_add(totaltokens, -1);
  show(mainscreen, true);
  show(endscreen, false);
  play_state(animred, "blank");
  call_later("Startb", 1.0f);
}

}  // namespace game
