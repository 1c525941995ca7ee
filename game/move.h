#pragma once

// The game controller: it sits on the ball and holds every piece of game state in its fields
// (round flags, counters, saved balances, references to the scene's screens, labels, templates
// and sounds). Its public no-argument methods are the handlers of the scene's buttons and the
// targets of delayed calls by name. The methods are split over files by group:
// move.cpp (schema, start-up, developer reset), move_flight.cpp (per-frame work, contacts,
// lives), move_routines.cpp (spawn, score, count-up, pace), move_rounds.cpp (round flow),
// move_adverts.cpp, move_reward.cpp, move_store.cpp, move_options.cpp (the meta-game).

#include <array>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/schema.h"
#include "engine/widgets.h"
#include "game/coin.h"
#include "game/texts.h"
#include "game/wall.h"
#include "sdk/advertising.h"

namespace game {

/// Animator state names of one ball colour: its steady state and its hit flash.
struct BallColor {
  std::string_view state;
  std::string_view flash;
};
/// Colour ids 0 to 4: normal, yellow, green, purple, pink.
inline constexpr std::array<BallColor, 5> kBallColors = {{{"normal", "flash"},
                                                          {"Yellow", "flash yellow"},
                                                          {"Green", "flash green"},
                                                          {"Purple", "flash purple"},
                                                          {"Pink", "flash pink"}}};

/// Also the advertising SDK's listener for the rewarded videos it asks for.
class move : public skimlark::Component, public sdk::AdvertisingListener {
 public:
  using LabelRef = skimlark::ComponentRef<skimlark::Label>;
  using AnimatorRef = skimlark::ComponentRef<skimlark::Animator>;
  using SoundRef = skimlark::ComponentRef<skimlark::AudioSource>;
  using WallRef = skimlark::ComponentRef<::game::wall>;
  using CoinRef = skimlark::ComponentRef<::game::coin>;

  // ---- fields, in declaration order (the order `dump` lists them) ----
  std::string gameId;                           ///< advertising game identifier (a setting)
  bool testMode = false;                        ///< unused by the game
  std::string myPlacementId = "rewardedVideo";  ///< rewarded-video placement name
  AnimatorRef animred;      ///< overlay animator ("end", "red", "blank"), fetched at start-up
  AnimatorRef anim;         ///< the ball's own animator, fetched at start-up
  LabelRef coincard;        ///< in-round coin counter
  LabelRef scorecard;       ///< in-round displayed score
  LabelRef lifecard;        ///< in-round token counter
  LabelRef highscorecard;   ///< highscore label (start-up, rounds)
  LabelRef highscorecard2;  ///< second highscore label (start-up, menu)
  LabelRef totallife;       ///< token balance
  LabelRef totalcoin;       ///< coin balance
  LabelRef endscreent;      ///< end-screen summary
  LabelRef mutiplyer1;      ///< multiplier label written at round start
  LabelRef mutiplyer2;      ///< multiplier label of the start screen and store
  LabelRef reward;          ///< offered daily coin reward
  int rand1 = 0;            ///< heights of the latest spawn's rows (2 to 11)
  int rand2 = 0;
  int rand3 = 0;
  int rand4 = 0;      ///< coin row
  int rand5 = 0;      ///< life-token row
  int rand = 0;       ///< finished rounds until the game-over advert (3 or 4)
  int life = 0;       ///< latest life-token draw, 0 to 999
  int coin = 0;       ///< latest coin draw, 0 to 10
  int redwall = 0;    ///< latest red-wall draw, 0 to 5
  int ownyellow = 0;  ///< 1 when the colour is owned, saved
  int owngreen = 0;
  int ownpurple = 0;
  int ownpink = 0;
  int playercolor = 0;               ///< selected colour id 0 to 4, saved
  std::string color = "normal";      ///< animator state of the selected colour
  std::string colorflash = "flash";  ///< animator state of its hit flash
  skimlark::ObjectRef bluewall;      ///< templates the spawner copies
  skimlark::ObjectRef Redwall;
  skimlark::ObjectRef Coin;
  skimlark::ObjectRef lifecoin;
  skimlark::ObjectRef Startscreen;  ///< screens
  skimlark::ObjectRef mainscreen;
  skimlark::ObjectRef howtoplay;
  skimlark::ObjectRef play;  ///< object whose body gets gravity switched and velocity cleared
  skimlark::ObjectRef endscreen;
  skimlark::ObjectRef red;           ///< overlay whose animator becomes `animred`
  skimlark::ObjectRef uselifetoken;  ///< continue-with-a-token button
  skimlark::ObjectRef store;
  skimlark::ObjectRef Multiplierbutton;
  skimlark::ObjectRef restartbutton;  ///< hidden while a spawn is pending
  skimlark::ObjectRef startbutton;
  skimlark::ObjectRef lifecoinbutton;
  skimlark::ObjectRef videolifebutton;
  skimlark::ObjectRef ratescreen;
  skimlark::ObjectRef dailyrewardscreen;
  skimlark::ObjectRef instructions;  ///< hint of a round's first 20 seconds
  LabelRef yellowbuttontext;         ///< colour button captions
  LabelRef greenbuttontext;
  LabelRef purplebuttontext;
  LabelRef pinkbuttontext;
  int numberoftimesplayed = 0;  ///< start-ups since the last rating prompt, saved
  int ratenumber = 5;           ///< start-ups between rating prompts, saved
  int rateshow = 0;             ///< 1 once the player chose to rate, saved
  int x = 9;                    ///< x at which spawns appear
  float gamespeed = 2.0f;       ///< seconds between spawns
  bool redwallp = false;        ///< the latest spawn has a red wall / coin / token
  bool coinp = false;
  bool lifep = false;
  bool plays2 = false;        ///< this round is counted in `plays`
  bool coinscounted = false;  ///< this round's pickups were added to the balances
  bool itembought = true;     ///< the store's one-action latch
  bool working = false;       ///< the start check failed; the round restarts itself
  bool loading = false;       ///< a spawn is pending
  int playedbefore = 0;       ///< 1 once the first-run instructions were dismissed, saved
  float moveSpeed = 5.0f;     ///< upward speed one tap adds (units per second)
  bool gameover = false;      ///< the round has ended; the end sequence is due
  bool gamestart = false;     ///< a round is started or running
  bool gamestarted = false;   ///< the delayed start of this round is scheduled
  bool player = true;         ///< the "Jump" button is accepted
  bool endplay = false;       ///< the "end" overlay played this round
  int health = 2;             ///< 2 unhurt, 1 recovering, 0 or less dead
  int coins = 0;              ///< coins of this round
  int totalcoins = 0;         ///< coin balance, saved
  int totaltokens = 0;        ///< life-token balance, saved
  int tokens = 0;             ///< tokens of this round
  int score = 0;              ///< score of the round
  int highscore = 0;          ///< best displayed score, saved
  int displayscore = 0;       ///< displayed score, counting up toward `score`
  int multiplier = 1;         ///< score multiplier 1 to 32, saved
  int scoremultiplier = 0;    ///< score gained at the latest score step
  int dmultiplier = 10;       ///< count-up step per tenth of a second
  int scoresize = 99999;      ///< displayed score at which the score label next moves
  int coinsize = 99999;       ///< round coins at which the coin label next moves
  int plays = 0;              ///< finished rounds since the last game-over advert
  int scorespeed = 1;         ///< multiplier × pace level at the latest score step
  int gamespeed2 = 1;         ///< pace level
  int speed = 3;              ///< scroll speed of walls and pickups
  WallRef boop;               ///< speed targets, fetched every frame
  CoinRef boop2;
  WallRef boop3;
  CoinRef boop4;
  bool morecoins = false;        ///< an extra-coins advert is pending
  bool videolife = false;        ///< an extra-life advert is pending
  skimlark::ObjectRef wallblue;  ///< objects whose wall/coin component gets `speed`
  skimlark::ObjectRef wallred;
  skimlark::ObjectRef coin1;
  skimlark::ObjectRef coin2;
  bool firstplay = true;  ///< no start check has failed yet: rounds spawn nothing
  SoundRef jumpsound;     ///< sounds, fetched from their holders at start-up
  SoundRef dieingsound;
  SoundRef deadsound;
  SoundRef musicsound;
  SoundRef coinsound;
  skimlark::ObjectRef jumpholder;  ///< sound holders
  skimlark::ObjectRef dieingholder;
  skimlark::ObjectRef deadholder;
  skimlark::ObjectRef coinholder;
  skimlark::ObjectRef mainholder;
  skimlark::ObjectRef optionsscreen;
  LabelRef mutebuttontext;    ///< mute button caption
  int soundon = 1;            ///< 1 sound on, 0 off, saved
  int Lang = 0;               ///< interface language index 0 to 5
  int daliyreward = 0;        ///< coins offered by today's daily reward
  int daliyrewardt = 0;       ///< tokens offered by today's daily reward
  bool getcoins = false;      ///< a daily coin reward is on offer
  bool gettokens = false;     ///< a daily token reward is on offer
  bool rewardvideo = false;   ///< a reward-doubling advert is pending
  float Peacespeed = 120.0f;  ///< seconds between pace steps

  move() = default;
  move(const move&) = default;
  /// Leaves the advertising SDK's listeners.
  ~move() override;

  // ---- engine hooks ----
  /// The start-up sequence: language, saved progress, sounds, labels, screens.
  void on_start() override;
  /// The per-frame work: speed hand-over, button lock, kicks, round start, counters, lives, end.
  void on_frame() override;
  /// The ball's contacts: ground and red walls end the round, blue walls cost a life,
  /// coins and tokens count.
  void on_contact_begin(const skimlark::Contact& contact) override;

  // ---- round flow ----
  void Startb();         ///< start a round (start button; after a continue)
  void Startgame();      ///< begin play: gravity, routines, hint, start check
  void Howtoplaygame();  ///< hide the hint
  void Howtoplay();      ///< close the first-run instructions
  void Gameover();       ///< the end sequence of a round
  void Restart();        ///< a new round from the end screen, score reset
  void Menu();           ///< back to the start screen
  void Isworking();      ///< the start check: walls must be spawning 3 s after Startgame
  void Autorestart();    ///< restart once no spawn is pending
  // ---- lives ----
  void Life();         ///< recovery, 5 s after a hit
  void Liferestart();  ///< continue the round with a life token
  // ---- daily reward ----
  void Dailyreward();
  void Claim();
  // ---- store ----
  void Store();
  void Back();
  void Default();
  void BallYellow();
  void BallGreen();
  void Ballpurple();
  void Ballpink();
  void Multiplier();
  void Lifetoken();
  // ---- adverts ----
  void Extracoins();
  void Videolife();
  void Doubblerewards();
  // ---- options and rating prompt ----
  void Rate();
  void Ratescreenexit();
  void Ratescreenrate();
  void Options();
  void Mute();
  void Youtube();
  /// Developer reset: saved progress back to a first launch, English captions.
  void Devonly();

  // ---- advertising SDK notifications (main thread) ----
  void OnAdReady(std::string_view placementId) override;
  void OnAdError(std::string_view message) override;
  void OnAdStarted(std::string_view placementId) override;
  /// Serves the first pending rewarded request on a finished video; a skip pays only the
  /// doubling request's plain offer; a failure logs a warning.
  void OnAdFinished(std::string_view placementId, sdk::ShowResult showResult) override;

  static void describe(skimlark::SchemaBuilder<move>& s);

 private:
  // The advertising SDK this controller listens to while a video it asked for is on, so that
  // it stops listening when it goes first.
  sdk::Advertising* listening_to_ = nullptr;
  // Timed routines: each call makes one run; a run never loops but starts a fresh run.
  skimlark::Routine Spawn();
  /// Readies as many copies of each spawned template as the busiest pace can have on screen at
  /// once, so that spawning never allocates.
  void reserve_spawns();
  skimlark::Routine Score();
  skimlark::Routine Scoredisplay();
  skimlark::Routine Peace();

  void jump();
  /// Removes the first live object of each of the four spawn tags.
  void remove_one_of_each_spawn();
  /// Advertising SDK start-up (with `gameId`).
  void start_adverts();
  /// The game-over advert decision once enough rounds were counted.
  void gameover_advert();
  /// Asks for a rewarded video and sets `flag` when one is ready.
  void request_video(bool move::*flag);
  /// Adds the daily offer to the balances, refreshes the labels, closes the reward screen.
  void take_daily_offer();
  /// Rewrites the five totals labels of the start screen.
  void refresh_totals();
  /// Store helpers: the latch closes and the start screen returns; a colour becomes selected.
  void close_store();
  void select_color(int id);
  void buy_or_select(int id, int move::*owned, std::string_view key, const LabelRef& caption, Text bought);

  // Small helpers that tolerate a reference that reads as none.
  void write(const LabelRef& label, Text row, int number) const;
  void write(const LabelRef& label, Text row) const;
  // The same in language `lang` rather than Lang.
  static void write_in(int lang, const LabelRef& label, Text row, int number);
  static void write_in(int lang, const LabelRef& label, Text row);
  static void show(const skimlark::ObjectRef& object, bool visible);
  static void play_state(const AnimatorRef& animator, std::string_view state);
  void play_sound(const SoundRef& sound) const;
  void stop_sound(const SoundRef& sound) const;
  static void set_gravity(const skimlark::ObjectRef& object, bool on);
  void write_key(std::string_view key, int value) const;

  // The objects boop, boop2, boop3 and boop4 were last fetched from (see on_frame).
  skimlark::ObjectRef boop_from_;
  skimlark::ObjectRef boop2_from_;
  skimlark::ObjectRef boop3_from_;
  skimlark::ObjectRef boop4_from_;
};

}  // namespace game
