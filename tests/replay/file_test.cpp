// The replay file: what is written reads back the same, and what is damaged or hostile
// is refused with a message that names the fault.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "replay/ReplayFile.h"

using replay::Op;
using replay::Replay;

namespace {
// The base the tests below start from. It has to pass Replay::parse as it stands: the refusal
// cases each damage a copy of it, and one more fault in here could be reported in place of the
// expected one.
Replay sample() {
  Replay r;
  r.created = "06/01/2026 10:00:00";
  r.seed = 18446744073709551557ull;  // needs all 64 bits
  r.clockStartMs = 1780000000000;
  r.accumulator = 0.013333333333333334;
  r.worldTime = 1234.5678901234567;
  r.player.userId = "u123";
  // The quotes must survive the escaping in the JSON text and come back unescaped.
  r.player.displayName = "Rider \"one\"";
  r.player.tricks = "1";
  // Builds 150 comma-separated numbers: the leading "1", then 149 more, of which the one at i == 7
  // is -2. A string of just two numbers is refused further down.
  for (int i = 1; i < 150; ++i) r.player.tricks += i == 7 ? ",-2" : ",0";
  r.player.queueA = {0, 109};
  // Has to fit the two entries of queueA; the refusal cases set it to 5 to get the cursor message.
  r.player.cursorA = 1;
  r.player.wear = "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0";
  r.player.botStock = "a/b";
  r.player.stamina = 42;
  r.park = "{\"idmg\":2,\"parkInfo\":[{\"a\":1,\"b\":0,\"c\":\"1,0,2\",\"d\":\"0,90,0\",\"e\":\"1,1,1\"}]}";
  r.botNames = {"Kai", "Mei"};
  r.input0.stick[1] = 1;
  r.input0.keys = {"F"};
  // Six frames that add up to 2400 units, a sum the seeking test relies on. The lengths differ
  // slightly so that both a run and single entries get written.
  r.frameUnits = {400, 400, 400, 401, 399, 400};
  Op a;
  a.kind = Op::Kind::Stick;
  a.x = 0.699999988f;
  a.y = -1;
  Op b;
  b.kind = Op::Kind::Key;
  b.name = "F";
  b.down = false;
  Op c;
  c.kind = Op::Kind::Press;
  c.name = "btnOllie";
  // The number before each op list is an index into frameUnits, so it must stay below 6. Frames
  // without input are simply not listed.
  r.frames = {{0, {a}}, {3, {b, c}}};
  r.checksum = "0123456789abcdef";
  r.score = 1234.5;
  return r;
}

// Goes through the written text, so callers get a fresh document with the file's own field names
// and may change it freely.
nlohmann::json sampleJson() { return nlohmann::json::parse(sample().toJson()); }
}  // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
  Replay r = sample();
  std::string why;
  auto back = Replay::parse(r.toJson(), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->clockStartMs, r.clockStartMs);
  EXPECT_EQ(back->accumulator, r.accumulator);  // bit for bit
  EXPECT_EQ(back->worldTime, r.worldTime);
  EXPECT_EQ(back->player.tricks, r.player.tricks);
  EXPECT_EQ(back->player.queueA, r.player.queueA);
  EXPECT_EQ(back->player.displayName, r.player.displayName);
  EXPECT_EQ(back->frameUnits, r.frameUnits);
  ASSERT_EQ(back->frames.size(), 2u);
  EXPECT_EQ(back->frames[0].ops[0].x, 0.699999988f);  // floats come back exactly
  EXPECT_EQ(back->frames[1].index, 3);
  EXPECT_EQ(back->frames[1].ops[1].text(), "press btnOllie");
  EXPECT_EQ(back->input0.keys, std::vector<std::string>{"F"});
  EXPECT_EQ(back->checksum, r.checksum);
  // Comparing the whole text also covers written fields that have no check of their own above.
  EXPECT_EQ(back->toJson(), r.toJson());
  // Equal frame lengths are written as one run.
  EXPECT_EQ(sampleJson()["frameTimes"], "400x3 401 399 400");
  // A battle reads back as a battle, with the battle's buttons.
  r.mode = "battle";
  // mode and gameMode have to change together: the refusal cases show that either one alone is
  // reported as "gameMode" out of range.
  r.gameMode = replay::kBattleGameMode;
  r.frames[1].ops[1] = *replay::Op::parse("click btnEntryStart", why);
  back = Replay::parse(r.toJson(), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->mode, "battle");
  EXPECT_EQ(back->gameMode, replay::kBattleGameMode);
  EXPECT_EQ(back->toJson(), r.toJson());
}

TEST(ReplayFile, FrameTimesAndSeeking) {
  Replay r = sample();
  // 400 + 400 + 400 + 401 + 399 + 400 = 2400 units. With 400 units to a 1/60 s frame, that is a
  // tenth of a second.
  EXPECT_DOUBLE_EQ(r.seconds(), 2400.0 / replay::kUnitsPerSecond);
  EXPECT_EQ(r.frameAt(0), 0);
  // A time exactly on a boundary belongs to the frame that starts there, so 400 units gives frame
  // 1, not frame 0.
  EXPECT_EQ(r.frameAt(400.0 / replay::kUnitsPerSecond), 1);
  // Past the end the answer is the frame count, 6, which is one beyond the last valid index.
  EXPECT_EQ(r.frameAt(1000), r.frameCount());
  EXPECT_EQ(replay::secondsToUnits(1.f / 60.f), 400);  // the headless frame is whole units
  EXPECT_EQ(replay::unitsToSeconds(400), 1.f / 60.f);
  // At 24000 units per second this is about 398.4 units; a length that is not a whole number of
  // units gives -1.
  EXPECT_EQ(replay::secondsToUnits(0.0166f), -1);
}

TEST(ReplayFile, TheDesktopFrameClockKeepsPaceInWholeUnits) {
  replay::FrameClock clock;
  double real = 0, game = 0;
  for (int i = 0; i < 10000; ++i) {
    // Steps run from 0.0161 s to 0.0239 s, about 386.4 to 573.6 units, so most need rounding.
    float dt = 0.0161f + 0.0013f * float(i % 7);  // jittery real frames
    float q = clock.next(dt);
    EXPECT_GE(replay::secondsToUnits(q), 0);
    real += dt;
    game += q;
  }
  // The total may be off by one unit after 10000 frames, so the clock has to carry its remainder
  // along. Just cutting off fractions would lose about 3 units every 7 frames, over 4000 in this
  // run.
  EXPECT_NEAR(game, real, 1.0 / replay::kUnitsPerSecond);
  replay::FrameClock steady;
  EXPECT_EQ(steady.next(1.f / 60.f), 1.f / 60.f);
}

TEST(ReplayFile, DamagedOrHostileFilesAreRefusedWithAReason) {
  const std::string good = sample().toJson();
  // Applies one change to a fresh sample and returns the text, so no case sees another's damage.
  // The auto parameter is needed because every lambda passed in has its own type.
  auto edit = [](auto fn) {
    nlohmann::json j = sampleJson();
    fn(j);
    return j.dump();
  };
  struct Case {
    std::string text;
    // Only a part of the message, searched for in why, so the wording around it can change without
    // breaking the case.
    const char* expect;
  };
  const Case cases[] = {
      {"", "not JSON"},
      {good.substr(0, good.size() / 2), "not JSON"},
      {"[1,2,3]", "not a replay object"},
      {std::string(40, '[') + std::string(40, ']'), "nested too deeply"},
      {edit([](auto& j) { j["format"] = "other"; }), "not a Jibpark replay"},
      {edit([](auto& j) { j["version"] = 99; }), "format version 99"},
      {edit([](auto& j) { j["game"] = "jibpark 0.0"; }), "made by jibpark 0.0"},
      {edit([](auto& j) { j.erase("seed"); }), "missing field \"seed\""},
      {edit([](auto& j) { j["seed"] = "7"; }), "\"seed\" is not a whole number"},
      {edit([](auto& j) { j["mode"] = "duel"; }), "mode \"duel\""},
      // A battle in the own park, or a ride in the battle, is no replay the game made.
      {edit([](auto& j) { j["mode"] = "battle"; }), "\"gameMode\" is out of range"},
      {edit([](auto& j) { j["gameMode"] = 2; }), "\"gameMode\" is out of range"},
      {edit([](auto& j) { j["player"] = 5; }), "\"player\" is not an object"},
      {edit([](auto& j) { j["player"]["stamina"] = 1e9; }), "player: field \"stamina\""},
      {edit([](auto& j) { j["player"]["userId"] = "../../etc/x"; }), "user id"},
      {edit([](auto& j) { j["player"]["tricks"] = "1,2"; }), "trick string"},
      {edit([](auto& j) { j["player"]["wear"] = "x"; }), "wear code"},
      {edit([](auto& j) { j["player"]["queueA"] = nlohmann::json::array({"a"}); }), "queueA"},
      {edit([](auto& j) { j["player"]["cursorA"] = 5; }), "cursor"},
      {edit([](auto& j) { j["park"] = "not a park"; }), "park checks"},
      {edit([](auto& j) { j["frameTimes"] = "400x99999999999"; }), "more frames"},
      {edit([](auto& j) { j["frameTimes"] = "400x100000 400x100000"; }), "more frames"},
      {edit([](auto& j) { j["frameTimes"] = "9999"; }), "out of range"},
      {edit([](auto& j) { j["frameTimes"] = "4a0"; }), "bad entry"},
      {edit([](auto& j) { j["frameTimes"] = ""; }), "no frames"},
      {edit([](auto& j) { j["frames"] = nlohmann::json::array({nlohmann::json::array({9, "jump down"})}); }), "past the end"},
      {edit([](auto& j) { j["frames"] = nlohmann::json::array({nlohmann::json::array({0, "key Q down"})}); }), "recorded key"},
      {edit([](auto& j) { j["frames"] = nlohmann::json::array({nlohmann::json::array({0, "click btnDeleteAll"})}); }),
       "recorded button"},
      {edit([](auto& j) { j["frames"] = nlohmann::json::array({nlohmann::json::array({0, "stick nan 0"})}); }), "stick"},
      {edit([](auto& j) { j["frames"] = nlohmann::json::array({nlohmann::json::array({0, "stick 5 0"})}); }), "stick"},
      {edit([](auto& j) { j["frames"] = nlohmann::json::array({nlohmann::json::array({0, 7})}); }), "not text"},
      {edit([](auto& j) {
         auto f = nlohmann::json::array({0});
         // "jump down" is a valid op by itself; it is the sheer number of them in a single frame
         // that gets this entry refused.
         for (int i = 0; i < 100; ++i) f.push_back("jump down");
         j["frames"] = nlohmann::json::array({f});
       }),
       "not [index"},
      {edit([](auto& j) { j["input0"]["stick"] = nlohmann::json::array({0}); }), "two numbers"},
      {edit([](auto& j) { j["end"]["frames"] = 5; }), "frame count"},
      {edit([](auto& j) { j["end"]["checksum"] = "zz"; }), "checksum"},
  };
  // Uses EXPECT rather than ASSERT so that one failing case does not hide those after it; the
  // expected text printed with a failure tells which case it was.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(Replay::parse(c.text, why)) << c.expect;
    EXPECT_NE(why.find(c.expect), std::string::npos) << "expected \"" << c.expect << "\", got \"" << why << "\"";
  }
}

TEST(ReplayFile, OpsReadBackFromTheirText) {
  // The texts must already be in the exact form text() writes, since the result is compared
  // character by character: "0.5", for instance, and not "0.50".
  for (const char* t : {"stick 0.5 -1", "trick 0 1", "jump down", "jump up", "key Escape up", "release btnOllie",
                        "click btnReturn"}) {
    std::string why;
    auto op = Op::parse(t, why);
    ASSERT_TRUE(op) << t << ": " << why;
    EXPECT_EQ(op->text(), t);
  }
}
