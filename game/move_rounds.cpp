// The round flow: start, the start check, game over, restart and the way back to the menu.

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/move.h"
#include "game/saturating.h"

namespace game {

void move::Startb() {
  show(Startscreen, false);
  show(mainscreen, true);
  gameover = false;
  gamestart = true;
  gamestarted = false;
  coinscounted = false;
  // The score is kept: a round started after a continue counts on from it.
}

void move::Startgame() {
  player = true;
  set_gravity(play, true);
  plays2 = false;
  coinscounted = false;
  endplay = false;
  show(instructions, true);
  if (soundon == 1) {
    show(mainholder, true);
    show(dieingholder, true);
    play_sound(musicsound);
  }
  // Until a start check has failed, rounds spawn nothing (the first round always fails it).
  if (!firstplay) start_routine(Spawn());
  start_routine(Score());
  start_routine(Scoredisplay());
  start_routine(Peace());
  write(mutiplyer1, Text::multiplier_total, multiplier);
  call_later("Howtoplaygame", 20.0f);
  call_later("Isworking", 3.0f);
}

void move::Howtoplaygame() { show(instructions, false); }

void move::Isworking() {
  if (scene().find("blue wall(Clone)")) {
    skimlark::default_logger().info("all is good");
    return;
  }
  firstplay = false;
  gameover = true;
  working = true;
}

void move::remove_one_of_each_spawn() {
  skimlark::Scene& s = scene();
  for (std::string_view tag : {"wallb", "wallr", "coin", "token"})
    if (skimlark::Object* o = s.find_with_tag(tag)) s.destroy(*o);
}

void move::Gameover() {
  if (soundon == 1) {
    show(mainholder, false);
    show(dieingholder, false);
    stop_sound(musicsound);
    stop_sound(dieingsound);
    play_sound(deadsound);
  }
  // Gameover is scheduled by every frame that still sees the round ended: count it once.
  if (!plays2) {
    plays2 = true;
    plays = saturating_add(plays, 1);
  }
  remove_one_of_each_spawn();
  gamespeed = 2.0f;
  gamespeed2 = 1;
  speed = 5;
  if (!coinscounted) {
    coinscounted = true;
    totalcoins = saturating_add(totalcoins, coins);
    totaltokens = saturating_add(totaltokens, tokens);
    coins = 0;
    tokens = 0;
  }
  write_key("highscore", highscore);
  write_key("totalcoins", totalcoins);
  write_key("totaltokens", totaltokens);

  health = 2;
  if (play)
    if (auto* body = play->get_component<skimlark::Rigidbody>()) body->set_velocity({0.0f, 0.0f, 0.0f});
  play_state(animred, "red");
  show(mainscreen, false);
  show(endscreen, true);
  gameover = false;
  gamestart = false;
  gamestarted = false;
  player = false;
  play_state(anim, color);
  if (plays >= rand && !working) gameover_advert();
  show(uselifetoken, totaltokens >= 1);
  set_gravity(play, false);
  object().set_world_position({0.0f, 10.0f, 0.0f});
  if (skimlark::Label* l = endscreent.get())
    write_end_summary(l->text, Lang, totalcoins, totaltokens, highscore, displayscore);

  if (working) {
    remove_one_of_each_spawn();
    working = false;
    call_later("Autorestart", 0.0f);
  }
}

void move::Autorestart() {
  // Wait for a pending spawn of the previous round, once a second.
  if (loading) {
    call_later("Autorestart", 1.0f);
    return;
  }
  remove_one_of_each_spawn();
  working = false;
  call_later("Restart", 0.0f);
}

void move::Restart() {
  displayscore = 0;
  score = 0;
  write(scorecard, Text::score, 0);
  show(mainscreen, true);
  show(endscreen, false);
  play_state(animred, "blank");
  gameover = false;
  gamestart = true;
  gamestarted = false;
}

void move::Menu() {
  displayscore = 0;
  score = 0;
  write(scorecard, Text::score, 0);
  show(endscreen, false);
  play_state(animred, "blank");
  show(Startscreen, true);
  write(highscorecard2, Text::highscore, highscore);
  write(totallife, Text::tokens_total, totaltokens);
  write(totalcoin, Text::coins_total, totalcoins);
}

void move::Howtoplay() {
  show(howtoplay, false);
  show(Startscreen, true);
  playedbefore = 1;
  write_key("playedbefore", 1);
}

}  // namespace game
