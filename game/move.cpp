/*
 * Registers the game controller's fields and callable methods with the schema, prepares the
 * controller at start-up, and provides a developer reset and small helpers for labels, objects,
 * sounds and saved values. Start-up reads the saved progress into the fields first, then derives
 * the labels, ball colour and opening screen from them, so loading has to stay ahead of that work.
 * One table ties each store key to its field; start-up walks it directly, while the reset reaches
 * it through a second list that fixes the write order.
 */
#include "game/move.h"

#include <iterator>
#include <string_view>

#include "engine/physics.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "game/saturating.h"

namespace game {

// Each string is the name given to the schema, spelled separately from the C++ member, so renaming
// a member does not change its registered name. Several names differ only slightly, so check both
// halves of a line when editing.
void move::describe(skimlark::SchemaBuilder<move>& s) {
  // References the start-up sequence or the per-frame work fetches: a scene need not set them.
  const skimlark::FieldFlags kFetched{.optional = true};
  s.field("gameId", &move::gameId);
  s.field("testMode", &move::testMode);
  s.field("myPlacementId", &move::myPlacementId);
  s.field("animred", &move::animred, kFetched);
  s.field("anim", &move::anim, kFetched);
  s.field("coincard", &move::coincard);
  s.field("scorecard", &move::scorecard);
  s.field("lifecard", &move::lifecard);
  s.field("highscorecard", &move::highscorecard);
  s.field("highscorecard2", &move::highscorecard2);
  s.field("totallife", &move::totallife);
  s.field("totalcoin", &move::totalcoin);
  s.field("endscreent", &move::endscreent);
  s.field("mutiplyer1", &move::mutiplyer1);
  s.field("mutiplyer2", &move::mutiplyer2);
  s.field("reward", &move::reward);
  s.field("rand1", &move::rand1);
  s.field("rand2", &move::rand2);
  s.field("rand3", &move::rand3);
  s.field("rand4", &move::rand4);
  s.field("rand5", &move::rand5);
  s.field("rand", &move::rand);
  s.field("life", &move::life);
  s.field("coin", &move::coin);
  // Separate from Redwall further down, which has a member of its own; only the capital tells them
  // apart. The names coin and Coin form a similar pair.
  s.field("redwall", &move::redwall);
  s.field("ownyellow", &move::ownyellow);
  s.field("owngreen", &move::owngreen);
  s.field("ownpurple", &move::ownpurple);
  s.field("ownpink", &move::ownpink);
  s.field("playercolor", &move::playercolor);
  s.field("color", &move::color);
  s.field("colorflash", &move::colorflash);
  s.field("bluewall", &move::bluewall);
  s.field("Redwall", &move::Redwall);
  s.field("Coin", &move::Coin);
  s.field("lifecoin", &move::lifecoin);
  s.field("Startscreen", &move::Startscreen);
  s.field("mainscreen", &move::mainscreen);
  s.field("howtoplay", &move::howtoplay);
  s.field("play", &move::play);
  s.field("endscreen", &move::endscreen);
  s.field("red", &move::red);
  s.field("uselifetoken", &move::uselifetoken);
  s.field("store", &move::store);
  s.field("Multiplierbutton", &move::Multiplierbutton);
  s.field("restartbutton", &move::restartbutton);
  s.field("startbutton", &move::startbutton);
  s.field("lifecoinbutton", &move::lifecoinbutton);
  s.field("videolifebutton", &move::videolifebutton);
  s.field("ratescreen", &move::ratescreen);
  s.field("dailyrewardscreen", &move::dailyrewardscreen);
  s.field("instructions", &move::instructions);
  s.field("yellowbuttontext", &move::yellowbuttontext);
  s.field("greenbuttontext", &move::greenbuttontext);
  s.field("purplebuttontext", &move::purplebuttontext);
  s.field("pinkbuttontext", &move::pinkbuttontext);
  s.field("numberoftimesplayed", &move::numberoftimesplayed);
  s.field("ratenumber", &move::ratenumber);
  s.field("rateshow", &move::rateshow);
  s.field("x", &move::x);
  s.field("gamespeed", &move::gamespeed);
  s.field("redwallp", &move::redwallp);
  s.field("coinp", &move::coinp);
  s.field("lifep", &move::lifep);
  s.field("plays2", &move::plays2);
  s.field("coinscounted", &move::coinscounted);
  s.field("itembought", &move::itembought);
  s.field("working", &move::working);
  s.field("loading", &move::loading);
  s.field("playedbefore", &move::playedbefore);
  s.field("moveSpeed", &move::moveSpeed);
  s.field("gameover", &move::gameover);
  s.field("gamestart", &move::gamestart);
  s.field("gamestarted", &move::gamestarted);
  s.field("player", &move::player);
  s.field("endplay", &move::endplay);
  s.field("health", &move::health);
  s.field("coins", &move::coins);
  s.field("totalcoins", &move::totalcoins);
  s.field("totaltokens", &move::totaltokens);
  s.field("tokens", &move::tokens);
  s.field("score", &move::score);
  s.field("highscore", &move::highscore);
  s.field("displayscore", &move::displayscore);
  s.field("multiplier", &move::multiplier);
  s.field("scoremultiplier", &move::scoremultiplier);
  s.field("dmultiplier", &move::dmultiplier);
  s.field("scoresize", &move::scoresize);
  s.field("coinsize", &move::coinsize);
  s.field("plays", &move::plays);
  s.field("scorespeed", &move::scorespeed);
  s.field("gamespeed2", &move::gamespeed2);
  s.field("speed", &move::speed);
  s.field("boop", &move::boop, kFetched);
  s.field("boop2", &move::boop2, kFetched);
  s.field("boop3", &move::boop3, kFetched);
  s.field("boop4", &move::boop4, kFetched);
  s.field("morecoins", &move::morecoins);
  s.field("videolife", &move::videolife);
  s.field("wallblue", &move::wallblue);
  s.field("wallred", &move::wallred);
  s.field("coin1", &move::coin1);
  s.field("coin2", &move::coin2);
  s.field("firstplay", &move::firstplay);
  s.field("jumpsound", &move::jumpsound, kFetched);
  s.field("dieingsound", &move::dieingsound, kFetched);
  s.field("deadsound", &move::deadsound, kFetched);
  s.field("musicsound", &move::musicsound, kFetched);
  s.field("coinsound", &move::coinsound, kFetched);
  s.field("jumpholder", &move::jumpholder);
  s.field("dieingholder", &move::dieingholder);
  s.field("deadholder", &move::deadholder);
  s.field("coinholder", &move::coinholder);
  s.field("mainholder", &move::mainholder);
  s.field("optionsscreen", &move::optionsscreen);
  s.field("mutebuttontext", &move::mutebuttontext);
  s.field("soundon", &move::soundon);
  s.field("Lang", &move::Lang);
  // The field is spelled differently from the method Dailyreward; the delayed call at the end of
  // on_start uses the method's spelling.
  s.field("daliyreward", &move::daliyreward);
  s.field("daliyrewardt", &move::daliyrewardt);
  s.field("getcoins", &move::getcoins);
  s.field("gettokens", &move::gettokens);
  s.field("rewardvideo", &move::rewardvideo);
  s.field("Peacespeed", &move::Peacespeed);

  s.method("Dailyreward", &move::Dailyreward);
  s.method("Claim", &move::Claim);
  s.method("Startb", &move::Startb);
  s.method("Startgame", &move::Startgame);
  s.method("Howtoplaygame", &move::Howtoplaygame);
  s.method("Howtoplay", &move::Howtoplay);
  s.method("Gameover", &move::Gameover);
  s.method("Restart", &move::Restart);
  s.method("Menu", &move::Menu);
  s.method("Isworking", &move::Isworking);
  s.method("Autorestart", &move::Autorestart);
  s.method("Life", &move::Life);
  s.method("Liferestart", &move::Liferestart);
  s.method("Store", &move::Store);
  s.method("Back", &move::Back);
  s.method("Default", &move::Default);
  s.method("BallYellow", &move::BallYellow);
  s.method("BallGreen", &move::BallGreen);
  s.method("Ballpurple", &move::Ballpurple);
  s.method("Ballpink", &move::Ballpink);
  s.method("Multiplier", &move::Multiplier);
  s.method("Lifetoken", &move::Lifetoken);
  s.method("Extracoins", &move::Extracoins);
  s.method("Videolife", &move::Videolife);
  s.method("Doubblerewards", &move::Doubblerewards);
  s.method("Rate", &move::Rate);
  s.method("Ratescreenexit", &move::Ratescreenexit);
  s.method("Ratescreenrate", &move::Ratescreenrate);
  s.method("Options", &move::Options);
  s.method("Mute", &move::Mute);
  s.method("Youtube", &move::Youtube);
  s.method("Devonly", &move::Devonly);
}

namespace {

// The progress kept in the settings store: each key, the field that holds it, and its value on a
// first launch, in the order start-up reads them.
struct SavedKey {
  std::string_view key;
  // A pointer to member lets one loop load or reset all these fields. It accepts only int members,
  // so saved progress of another type could not join this table as it stands.
  int move::*field;
  // Read only by the developer reset. Start-up falls back to the field's current value instead, so
  // changing a number here does not change what a launch with an absent key gets.
  int first_launch;
};
constexpr SavedKey kSavedKeys[] = {
    {"highscore", &move::highscore, 0},
    {"totalcoins", &move::totalcoins, 0},
    {"totaltokens", &move::totaltokens, 0},
    {"multiplier", &move::multiplier, 1},
    {"playedbefore", &move::playedbefore, 0},
    {"ownyellow", &move::ownyellow, 0},
    {"owngreen", &move::owngreen, 0},
    {"ownpurple", &move::ownpurple, 0},
    {"ownpink", &move::ownpink, 0},
    {"playercolor", &move::playercolor, 0},
    {"numberoftimesplayed", &move::numberoftimesplayed, 0},
    {"ratenumber", &move::ratenumber, 5},
    {"rateshow", &move::rateshow, 0},
    {"soundon", &move::soundon, 1},
};

// The developer reset writes the same keys in an order of its own ("playercolor" right after
// "playedbefore"), which an observer of the store's writes can tell apart from the read order.
constexpr std::string_view kResetOrder[] = {
    "highscore",           "totalcoins", "totaltokens", "multiplier", "playedbefore",
    "playercolor",         "ownyellow",  "owngreen",    "ownpurple",  "ownpink",
    "numberoftimesplayed", "ratenumber", "rateshow",    "soundon",
};

// Linear search by key. An unknown key gives nullptr, so a caller must know the key is in the
// table before dereferencing the result.
constexpr const SavedKey* find_saved(std::string_view key) {
  for (const SavedKey& saved : kSavedKeys)
    if (saved.key == key) return &saved;
  return nullptr;
}

// Each saved key exactly once.
constexpr bool reset_writes_every_key_once() {
  for (const SavedKey& saved : kSavedKeys) {
    int times = 0;
    // Each comparison adds 0 or 1, so a key missing from the reset list ends at 0 and a repeated
    // one at 2 or more; both fail the check.
    for (std::string_view key : kResetOrder) times += key == saved.key;
    if (times != 1) return false;
  }
  // Equal lengths rule out extra names: when 14 distinct saved keys are each found once among 14
  // entries, no entry is left over for an unknown key. This is what lets Devonly dereference
  // find_saved without a null check.
  return std::size(kResetOrder) == std::size(kSavedKeys);
}
// Adding a key to only one of the two lists stops the build here.
static_assert(reset_writes_every_key_once());

}  // namespace

// Order matters throughout: the language and saved values come first, because the labels, the
// colour and the choice of screen all read them. The step computed from the multiplier needs the
// loaded value too: a saved multiplier of 3 gives 30.
void move::on_start() {
  skimlark::SettingsStore& settings = scene().settings();

  // Set before any label is written, since write passes Lang on to choose the text; this replaces
  // a value the scene may have given.
  Lang = language_index(scene().platform().system_language);

  // An absent key keeps the field's current value (its default or the scene's).
  for (const SavedKey& saved : kSavedKeys)
    this->*saved.field = settings.get_int(saved.key, this->*saved.field);

  // An empty holder yields a null sound, which play_sound and stop_sound skip. The assignments
  // below run regardless, so a sound reference set by the scene is replaced even when its holder
  // is empty.
  const auto sound_of = [](const skimlark::ObjectRef& holder) -> SoundRef {
    return holder ? holder->get_component<skimlark::AudioSource>() : nullptr;
  };
  jumpsound = sound_of(jumpholder);
  dieingsound = sound_of(dieingholder);
  deadsound = sound_of(deadholder);
  musicsound = sound_of(mainholder);
  coinsound = sound_of(coinholder);

  reserve_spawns();
  firstplay = true;
  start_adverts();
  rand = scene().platform().random_range(3, 4);

  // Counts this start before the comparison with ratenumber below, and stores the new count at
  // once, so a start that does not reach the rating screen is still counted.
  numberoftimesplayed = saturating_add(numberoftimesplayed, 1);
  write_key("numberoftimesplayed", numberoftimesplayed);

  // The only place the count-up step follows the multiplier.
  dmultiplier = saturating_mul(10, multiplier);

  anim = object().get_component<skimlark::Animator>();
  animred = red ? red->get_component<skimlark::Animator>() : nullptr;

  write(mutiplyer2, Text::multiplier_total, multiplier);
  write(highscorecard, Text::highscore, highscore);
  write(highscorecard2, Text::highscore, highscore);
  write(totallife, Text::tokens_total, totaltokens);
  write(totalcoin, Text::coins_total, totalcoins);

  // Any value other than 0 or 1 matches neither test and leaves the button's existing text in
  // place.
  if (soundon == 0) write(mutebuttontext, Text::sounds_on);
  if (soundon == 1) write(mutebuttontext, Text::sounds_off);

  // The rating screen appears once the count reaches ratenumber while rateshow is 0. With a stored
  // count of 4 and ratenumber 5, this start makes 5, which is not below 5, so the screen shows. A
  // non-zero rateshow suppresses it whatever the count.
  if (numberoftimesplayed < ratenumber || rateshow != 0) {
    show(ratescreen, false);
    show(Startscreen, true);
  } else {
    show(ratescreen, true);
    show(Startscreen, false);
    // Restarts the count and draws a new threshold, then stores both, so the next launch measures
    // from this showing instead of asking again straight away.
    numberoftimesplayed = 0;
    ratenumber = scene().platform().random_range(5, 10);
    write_key("numberoftimesplayed", numberoftimesplayed);
    write_key("ratenumber", ratenumber);
  }

  // The saved number indexes kBallColors, so it is checked first; a negative value would turn into
  // a huge index in the cast. Out of range, color and colorflash keep the values they already had.
  if (playercolor >= 0 && playercolor <= 4) {
    color = kBallColors[static_cast<std::size_t>(playercolor)].state;
    colorflash = kBallColors[static_cast<std::size_t>(playercolor)].flash;
  }

  // Only exactly 1 counts as owned; any other stored value shows the price text. The same test
  // serves all four colours.
  write(yellowbuttontext, ownyellow == 1 ? Text::color_yellow_owned : Text::color_yellow_price);
  write(greenbuttontext, owngreen == 1 ? Text::color_green_owned : Text::color_green_price);
  write(purplebuttontext, ownpurple == 1 ? Text::color_purple_owned : Text::color_purple_price);
  write(pinkbuttontext, ownpink == 1 ? Text::color_pink_owned : Text::color_pink_price);

  // Runs after the rating choice because it overrides part of it: with playedbefore at 0 the start
  // screen is hidden again, even if the branch above has just shown it. The rating screen is left
  // as that branch set it.
  if (playedbefore == 0) {
    show(howtoplay, true);
    show(Startscreen, false);
  } else {
    show(howtoplay, false);
  }

  // The method is named by a string, so the compiler will not catch a mismatch; keep it in step
  // with the name registered in describe.
  call_later("Dailyreward", 2.0f);
}

// Puts each saved field back to its first_launch value and stores it in the same pass, so memory
// and store agree key by key. Labels do not follow the fields by themselves, so the affected ones
// are rewritten explicitly afterwards.
void move::Devonly() {
  for (std::string_view key : kResetOrder) {
    // The dereference relies on the static_assert above: every name in kResetOrder has an entry in
    // the table.
    const SavedKey& saved = *find_saved(key);
    this->*saved.field = saved.first_launch;
    write_key(saved.key, saved.first_launch);
  }
  color = "normal";

  // The reset always speaks English, whatever the device language.
  constexpr int kEnglish = 0;
  // The price texts match the ownership fields, which the loop has just set to 0. Calling write_in
  // directly bypasses Lang, which itself stays unchanged, so later calls to write use the device
  // language again.
  write_in(kEnglish, yellowbuttontext, Text::color_yellow_price);
  write_in(kEnglish, greenbuttontext, Text::color_green_price);
  write_in(kEnglish, purplebuttontext, Text::color_purple_price);
  write_in(kEnglish, pinkbuttontext, Text::color_pink_price);
  // The explicit 0 selects the overload that adds a number; without it the label would receive the
  // row's text alone. It matches the first_launch value of highscore, as the next two zeros do for
  // tokens and coins.
  write_in(kEnglish, highscorecard2, Text::highscore, 0);
  write_in(kEnglish, totallife, Text::tokens_total, 0);
  write_in(kEnglish, totalcoin, Text::coins_total, 0);
  write_in(kEnglish, mutebuttontext, Text::sounds_on);
}

// ---- helpers ----

void move::write(const LabelRef& label, Text row, int number) const { write_in(Lang, label, row, number); }

// Without a number the row's text is used as it is, in the language held by Lang.
void move::write(const LabelRef& label, Text row) const { write_in(Lang, label, row); }

// A label reference that resolves to nothing is skipped, so callers can pass unset labels without
// testing them.
void move::write_in(int lang, const LabelRef& label, Text row, int number) {
  if (skimlark::Label* l = label.get()) write_prefixed(l->text, row, lang, number);
}

// Replaces the label's whole text, so any number written earlier disappears with it.
void move::write_in(int lang, const LabelRef& label, Text row) {
  if (skimlark::Label* l = label.get()) l->text.assign(text(row, lang));
}

// Does nothing when the reference is empty, so a screen the scene leaves out needs no special case
// in callers.
void move::show(const skimlark::ObjectRef& object, bool visible) {
  if (skimlark::Object* o = object.get()) o->set_active(visible);
}

void move::play_state(const AnimatorRef& animator, std::string_view state) {
  if (skimlark::Animator* a = animator.get()) a->play(state);
}

// Plays only while soundon is exactly 1, so callers need not test the setting themselves. A null
// sound is skipped as well.
void move::play_sound(const SoundRef& sound) const {
  if (soundon != 1) return;
  if (skimlark::AudioSource* a = sound.get()) a->play();
}

// Stopping is gated by soundon too. Code that turns sound off must stop whatever is playing before
// it changes the field, because afterwards this call does nothing.
void move::stop_sound(const SoundRef& sound) const {
  if (soundon != 1) return;
  if (skimlark::AudioSource* a = sound.get()) a->stop();
}

// Changes only the body's gravity flag; an empty reference or an object without a Rigidbody is
// left alone.
void move::set_gravity(const skimlark::ObjectRef& object, bool on) {
  if (!object) return;
  if (auto* body = object->get_component<skimlark::Rigidbody>()) body->use_gravity = on;
}

// Writes to the settings store only. The matching field is not touched, so callers assign it
// themselves, as on_start and Devonly do, to keep the two equal.
void move::write_key(std::string_view key, int value) const { scene().settings().set_int(key, value); }

}  // namespace game
