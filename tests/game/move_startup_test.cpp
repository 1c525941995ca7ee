/*
 * Runs start-up, the ball's first frame, against an empty or prepared settings store and checks
 * which fields, captions and screens result. Stored values and the language have to be in place
 * before that frame, since it loads them. Two tests run the developer reset, one checking its
 * values and one the order of its writes, which SQLite triggers log. The last test needs no world
 * and checks how the type registry describes the ball's component.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/schema.h"
#include "engine/settings_store.h"
#include "game/register.h"
#include "tests/game/game_world.h"
#include "tests/support/temp_dir.h"

namespace {

using game_test::GameWorld;

// No world is a member here, so that a test can fill the store before building one. The store
// outlives the worlds built on it and so carries progress from one launch to the next.
class Startup : public ::testing::Test {
 protected:
  Startup() {
    platform.seed(7);
    platform.system_language = "English";
  }
  skimlark::Platform platform;
  game_test::Services services{platform};
  skimlark::SettingsStore store;
};

TEST_F(Startup, FirstLaunch) {
  GameWorld w(store, &services);
  w.frames(1);
  const game::move& m = *w.ball;
  EXPECT_EQ(m.Lang, 0);
  EXPECT_EQ(m.totalcoins, 0);
  EXPECT_EQ(m.totaltokens, 0);
  EXPECT_EQ(m.highscore, 0);
  EXPECT_EQ(m.multiplier, 1);
  EXPECT_EQ(m.dmultiplier, 10);
  EXPECT_EQ(m.soundon, 1);
  EXPECT_TRUE(m.firstplay);
  EXPECT_TRUE(m.rand == 3 || m.rand == 4);
  EXPECT_EQ(m.numberoftimesplayed, 1);
  EXPECT_EQ(store.get_int("numberoftimesplayed", -1), 1);
  // These keys stay unwritten at start-up: an absent key means its default, sound on and a
  // threshold of 5.
  EXPECT_FALSE(store.has_key("soundon"));
  EXPECT_FALSE(store.has_key("ratenumber"));

  EXPECT_EQ(w.text("mutebuttontext"), "Sounds off.");
  EXPECT_EQ(w.text("totalcoin"), "Coins 0");
  EXPECT_EQ(w.text("totallife"), "Life Tokens 0");
  EXPECT_EQ(w.text("highscorecard"), "Highscore 0");
  EXPECT_EQ(w.text("highscorecard2"), "Highscore 0");
  EXPECT_EQ(w.text("mutiplyer2"), "multiplier: 1");
  EXPECT_EQ(w.text("yellowbuttontext"), "Player Color Yellow 100 Coins.");
  EXPECT_EQ(w.text("pinkbuttontext"), "Player Color Pink 100 Coins.");

  // No rating prompt yet (1 < 5); the first-run instructions replace the start screen.
  EXPECT_FALSE(w.shown("ratescreen"));
  EXPECT_TRUE(w.shown("howtoplay"));
  EXPECT_FALSE(w.shown("Startscreen"));

  // Addresses are compared, since two components with equal contents would otherwise pass for one
  // another.
  EXPECT_EQ(m.anim.get(), &w.ball_animator());
  EXPECT_EQ(m.animred.get(), &w.overlay());
  EXPECT_EQ(m.jumpsound.get(), &w.sound("jumpholder"));
  EXPECT_EQ(m.musicsound.get(), &w.sound("mainholder"));
  EXPECT_EQ(m.coinsound.get(), &w.sound("coinholder"));
}

TEST_F(Startup, StoredProgressIsRestored) {
  store.set_int("multiplier", 8);
  store.set_int("totalcoins", 1234);
  store.set_int("totaltokens", 3);
  store.set_int("highscore", 4500);
  store.set_int("playedbefore", 1);
  store.set_int("soundon", 0);
  store.set_int("playercolor", 2);
  store.set_int("owngreen", 1);
  GameWorld w(store, &services);
  w.frames(1);
  const game::move& m = *w.ball;
  EXPECT_EQ(m.multiplier, 8);
  // dmultiplier is ten times the multiplier: 10 * 8 here, 10 * 1 on a first launch.
  EXPECT_EQ(m.dmultiplier, 80);
  EXPECT_EQ(m.color, "Green");
  EXPECT_EQ(m.colorflash, "flash green");
  EXPECT_EQ(w.text("totalcoin"), "Coins 1234");
  EXPECT_EQ(w.text("mutiplyer2"), "multiplier: 8");
  EXPECT_EQ(w.text("greenbuttontext"), "Player Color Green Owned");
  EXPECT_EQ(w.text("yellowbuttontext"), "Player Color Yellow 100 Coins.");
  EXPECT_EQ(w.text("mutebuttontext"), "Sounds on.");
  EXPECT_FALSE(w.shown("howtoplay"));
  EXPECT_TRUE(w.shown("Startscreen"));
  // Start-up never writes the sound setting or the colour.
  EXPECT_EQ(store.get_int("soundon", -1), 0);
  EXPECT_EQ(store.get_int("playercolor", -1), 2);
}

TEST_F(Startup, OutOfRangeStoredValuesAreUsedUnchanged) {
  store.set_int("playercolor", 9);
  store.set_int("soundon", 7);
  GameWorld w(store, &services);
  // Marker texts set before the first frame: 9 names no colour and 7 is neither on nor off, so
  // start-up must leave the colour names and the caption as it found them.
  w.ball->color = "custom";
  w.ball->colorflash = "custom flash";
  w.object("mutebuttontext").get_component<skimlark::Label>()->text = "scene caption";
  w.frames(1);
  EXPECT_EQ(w.ball->color, "custom");
  EXPECT_EQ(w.ball->colorflash, "custom flash");
  EXPECT_EQ(w.text("mutebuttontext"), "scene caption");
}

TEST_F(Startup, PortugueseOwnedCaptionAndCounters) {
  platform.system_language = "Portuguese";
  store.set_int("owngreen", 1);
  GameWorld w(store, &services);
  w.frames(1);
  EXPECT_EQ(w.ball->Lang, 3);
  EXPECT_EQ(w.text("greenbuttontext"), "Jogador Cor Verde Possuído.");
  EXPECT_EQ(w.text("coincard"), "Moedas: 0");
  EXPECT_EQ(w.text("totalcoin"), "Moedas: 0");
}

TEST_F(Startup, RatingPromptComesWhenTheCountReachesTheThreshold) {
  // Start-up adds one to the stored 4 and reaches the default threshold of 5; it then sets the
  // count back to 0 and draws the next threshold from 5 to 10.
  store.set_int("numberoftimesplayed", 4);
  store.set_int("playedbefore", 1);
  GameWorld w(store, &services);
  w.frames(1);
  EXPECT_TRUE(w.shown("ratescreen"));
  EXPECT_FALSE(w.shown("Startscreen"));
  EXPECT_EQ(w.ball->numberoftimesplayed, 0);
  EXPECT_EQ(store.get_int("numberoftimesplayed", -1), 0);
  const int next = store.get_int("ratenumber", -1);
  EXPECT_GE(next, 5);
  EXPECT_LE(next, 10);
  EXPECT_EQ(w.ball->ratenumber, next);
}

TEST_F(Startup, RatingPromptNeverReturnsAfterRating) {
  // A count of 41 is far past the threshold, so rateshow alone holds the prompt back; the count is
  // not reset but goes on.
  store.set_int("numberoftimesplayed", 40);
  store.set_int("rateshow", 1);
  store.set_int("playedbefore", 1);
  GameWorld w(store, &services);
  w.frames(1);
  EXPECT_FALSE(w.shown("ratescreen"));
  EXPECT_TRUE(w.shown("Startscreen"));
  EXPECT_EQ(store.get_int("numberoftimesplayed", -1), 41);
}

TEST_F(Startup, FirstRunWithRatingPromptDueShowsBoth) {
  // playedbefore is absent, so this is a first run, while the count reaches 5. The two screens do
  // not exclude each other, and either one hides the start screen.
  store.set_int("numberoftimesplayed", 4);
  GameWorld w(store, &services);
  w.frames(1);
  EXPECT_TRUE(w.shown("ratescreen"));
  EXPECT_TRUE(w.shown("howtoplay"));
  EXPECT_FALSE(w.shown("Startscreen"));
}

TEST_F(Startup, LaunchesCountUpAcrossRestarts) {
  for (int launch = 1; launch <= 3; ++launch) {
    GameWorld w(store, &services);
    w.frames(1);
    EXPECT_EQ(store.get_int("numberoftimesplayed", -1), launch);
  }
}

TEST_F(Startup, DeveloperResetWritesFirstLaunchValuesInEnglish) {
  platform.system_language = "German";
  store.set_int("totalcoins", 900);
  store.set_int("multiplier", 4);
  store.set_int("soundon", 0);
  store.set_int("playercolor", 3);
  store.set_int("ownpurple", 1);
  GameWorld w(store, &services);
  w.frames(1);
  ASSERT_EQ(w.ball->Lang, 4);
  w.ball->Devonly();

  const std::vector<std::pair<const char*, int>> keys = {
      {"highscore", 0},    {"totalcoins", 0},  {"totaltokens", 0},         {"multiplier", 1},
      {"playedbefore", 0}, {"playercolor", 0}, {"ownyellow", 0},           {"owngreen", 0},
      {"ownpurple", 0},    {"ownpink", 0},     {"numberoftimesplayed", 0}, {"ratenumber", 5},
      {"rateshow", 0},     {"soundon", 1}};
  for (const auto& [key, value] : keys) EXPECT_EQ(store.get_int(key, -99), value) << key;
  EXPECT_EQ(w.ball->color, "normal");
  EXPECT_EQ(w.ball->colorflash, "flash purple");  // left as it was
  EXPECT_EQ(w.ball->dmultiplier, 40);             // left as it was
  EXPECT_EQ(w.text("purplebuttontext"), "Player Color Purple 100 Coins.");
  EXPECT_EQ(w.text("highscorecard2"), "Highscore 0");
  EXPECT_EQ(w.text("totallife"), "Life Tokens 0");
  EXPECT_EQ(w.text("totalcoin"), "Coins 0");
  EXPECT_EQ(w.text("mutebuttontext"), "Sounds on.");
  EXPECT_EQ(w.text("highscorecard"), "Highscore: 0");  // not a reset caption: still German
}

// The reset's writes, as the store's file sees them: a trigger logs each key written, in order.
TEST_F(Startup, DeveloperResetWritesItsKeysInItsOwnOrder) {
  test_support::TempDir dir;
  const auto file = dir / "settings.sqlite";
  // The store creates the file and its settings table, so it must come before the second
  // connection, which adds the log table and triggers.
  skimlark::SettingsStore on_disk(file);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Both triggers are needed, as a write may insert a new row or update one already there. The
  // rising primary key n records the order.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE written (n INTEGER PRIMARY KEY, key TEXT);"
                         "CREATE TRIGGER on_insert AFTER INSERT ON settings "
                         "BEGIN INSERT INTO written (key) VALUES (new.key); END;"
                         "CREATE TRIGGER on_update AFTER UPDATE ON settings "
                         "BEGIN INSERT INTO written (key) VALUES (new.key); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  GameWorld w(on_disk, &services);
  w.frames(1);
  // Drops the keys that start-up itself wrote, leaving the log to the reset.
  ASSERT_EQ(sqlite3_exec(db, "DELETE FROM written", nullptr, nullptr, nullptr), SQLITE_OK);
  w.ball->Devonly();
  // SQLite shows another connection committed changes only, so the commit has to come before the
  // query.
  on_disk.commit();

  std::vector<std::string> written;
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key FROM written ORDER BY n", -1, &stmt, nullptr), SQLITE_OK);
  // The text pointer is good just until the next step, so each key is copied into a string at
  // once.
  while (sqlite3_step(stmt) == SQLITE_ROW)
    written.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  // The statement has to be finalized first; sqlite3_close refuses to close a connection that
  // still has one open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_EQ(written,
            (std::vector<std::string>{"highscore", "totalcoins", "totaltokens", "multiplier", "playedbefore",
                                      "playercolor", "ownyellow", "owngreen", "ownpurple", "ownpink",
                                      "numberoftimesplayed", "ratenumber", "rateshow", "soundon"}));
}

TEST(MoveSchema, FieldsInDeclarationOrder) {
  game::register_game_types();
  const skimlark::ComponentType* type = skimlark::TypeRegistry::instance().find("move");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, "move");
  // An ASSERT, because the indexes below would read past the end of a shorter list. Positions 16
  // and 93 lie inside the list, so a field added, removed or moved ahead of them shows up here.
  ASSERT_EQ(type->fields.size(), 124u);
  EXPECT_EQ(type->fields.front().name, "gameId");
  EXPECT_EQ(type->fields[16].name, "rand1");
  EXPECT_EQ(type->fields[93].name, "boop");
  EXPECT_EQ(type->fields.back().name, "Peacespeed");
  for (const char* method :
       {"Startb", "Startgame", "Gameover", "Isworking", "Autorestart", "Restart", "Menu", "Howtoplay",
        "Howtoplaygame", "Life", "Liferestart", "Dailyreward", "Devonly", "Mute"})
    EXPECT_NE(type->find_method(method), nullptr) << method;
  EXPECT_EQ(type->find_method("Spawn"), nullptr);
}

}  // namespace
