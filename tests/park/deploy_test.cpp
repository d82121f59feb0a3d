// Deployment: warp pairs, stock skips, park change reuse, damaged files, malformed
// records, the first start and the second start.
#include <set>
#include <tuple>

#include "ParkFixture.h"
#include "skater/WarpCol.h"

using eng::GameObject;
using eng::Vec3;

namespace {
// Gives null both for an object without a WarpCol and for a warp whose link is unset. The link has
// one direction, so the pairing tests ask from both ends.
GameObject* warpTarget(GameObject* warp) {
  auto* w = warp->getComponentInChildren<WarpCol>(true);
  return w && w->ToWarp ? w->ToWarp->gameObject() : nullptr;
}
}  // namespace

TEST_F(ParkTest, WarpRecordsFromAFileMakePairs) {
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  ed->deployPark(park({rec(59, 0, "10,0,10"), rec(5, 1, "0,0,0"), rec(59, 2, "-20,0,5"), rec(59, 3, "30,0,-30")}));
  // Records 0 and 2 fill one pair although a record of kind 5 stands between them. Record 3 opens
  // a second pair, so three warp records give four objects.
  auto warps = active(59);
  ASSERT_EQ(warps.size(), 4u);  // two pairs: the third record made a new pair
  std::map<std::string, GameObject*> byPos;
  // Finds a warp by position with a tolerance of 0.001 and returns the first match. That would not
  // tell two warps at one spot apart, which is why (30, 0, -30) is counted in a loop instead.
  auto near = [&](Vec3 p) -> GameObject* {
    for (auto* w : warps)
      if (glm::length(w->transform().position() - p) < 1e-3f) return w;
    return nullptr;
  };
  GameObject* a = near({10, 0, 10});
  GameObject* b = near({-20, 0, 5});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(warpTarget(a), b);
  EXPECT_EQ(warpTarget(b), a);
  // The third warp's twin had no record: it stays at the third warp's position.
  int atThird = 0;
  for (auto* w : warps)
    if (glm::length(w->transform().position() - Vec3{30, 0, -30}) < 1e-3f) ++atThird;
  EXPECT_EQ(atThird, 2);
  // Paired warps are not in the list of free warps.
  EXPECT_TRUE(ed->GetAllWarps().empty());
}

TEST_F(ParkTest, UnpairedWarpsAreListedByDeployId) {
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  ed->deployPark(park({rec(59, 0, "1,0,1"), rec(59, 1, "2,0,2")}));
  auto warps = active(59);
  ASSERT_EQ(warps.size(), 2u);
  // Cut the pair by hand: the one with the higher deploy id sits at (40, 0, 0).
  GameObject* lo = JibList::DeployIdOf(warps[0]->name) < JibList::DeployIdOf(warps[1]->name) ? warps[0] : warps[1];
  GameObject* hi = lo == warps[0] ? warps[1] : warps[0];
  // Both ends are cleared because each warp holds its own link to the other.
  lo->getComponentInChildren<WarpCol>(true)->ToWarp = nullptr;
  hi->getComponentInChildren<WarpCol>(true)->ToWarp = nullptr;
  // The two positions differ so that the order of the list can be read from them: x = 12 marks the
  // lower deploy id and x = 40 the higher.
  hi->transform().setPosition({40, 0, 0});
  lo->transform().setPosition({12, 0, 0});
  auto list = ed->GetAllWarps();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (Vec3{12, 0, 0}));
  EXPECT_EQ(list[1], (Vec3{40, 0, 0}));
}

TEST_F(ParkTest, OwnParkSkipsRecordsWithoutStockAndRewritesTheFile) {
  DB& db = DB::instance();
  // One unit of kind 5 against three records of it: the first uses the unit, the other two are
  // skipped with a log line each. With the record of kind 7, two of the four records are left in
  // the rewritten file.
  db.dbJib.SetUnlock(5, 1);
  std::string text = park({rec(5, 0, "0,0,0"), rec(7, 1, "5,0,5"), rec(5, 2, "10,0,0"), rec(5, 3, "20,0,0")});
  ASSERT_TRUE(eng::Files::writeText(parkPath(), text));
  ed->Init();
  EXPECT_EQ(active(5).size(), 1u);
  EXPECT_EQ(active(7).size(), 1u);
  EXPECT_EQ(countLogs("----------rejson: 5 remain:0"), 2);
  auto saved = JibListForJson::FromJson(*eng::Files::readText(parkPath()));
  ASSERT_TRUE(saved);
  int fives = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const auto& r : saved->parkInfo) fives += r.a == 5;
  EXPECT_EQ(fives, 1);
  EXPECT_EQ(saved->parkInfo.size(), 2u);
  EXPECT_EQ(db.dbJib.GetStockInfo(5)->Remain, 0);
}

TEST_F(ParkTest, ParkChangeReusesTheLowestDeployIds) {
  DB& db = DB::instance();
  db.gameMode = DB::GameMode::OTHERPARK;
  std::vector<std::string> ten, four;
  // The first park runs along x and the second along z. Both use the same kind, so the second can
  // be built entirely from objects of the first.
  for (int k = 0; k < 10; ++k) ten.push_back(rec(7, k, std::to_string(k * 10) + ",0,0"));
  for (int k = 0; k < 4; ++k) four.push_back(rec(7, k, "0,0," + std::to_string(k * 10)));
  ed->deployPark(park(ten));
  jl->ReserveAllJib(0);
  std::vector<int> ids;
  for (auto* g : active(7)) ids.push_back(JibList::DeployIdOf(g->name));
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(ids.size(), 10u);
  // ChangePark takes no park text as an argument, so the next park and its number are set before
  // the call.
  db.dbJib.JsonParkOther = park(four);
  db.ParkID = 1;
  ed->ChangePark();
  std::vector<int> now;
  for (auto* g : active(7)) now.push_back(JibList::DeployIdOf(g->name));
  std::sort(now.begin(), now.end());
  // Comparing whole sorted lists checks the number of objects as well as their ids: exactly the
  // four lowest of the ten remain in use.
  EXPECT_EQ(now, std::vector<int>(ids.begin(), ids.begin() + 4));
  int below = 0;
  for (eng::Transform* t : ed->transform().children()) {
    GameObject* g = t->gameObject();
    // Unused objects stay children of the editor, inactive and at y = -100, where a later
    // placement can pick them up. Ten less four leaves six.
    if (JibList::PrefabIdOf(g->name) == 7 && !g->activeSelf()) {
      ++below;
      EXPECT_EQ(g->transform().position().y, -100.0f);
    }
  }
  EXPECT_EQ(below, 6);
  // No new object was made.
  EXPECT_EQ(jl->idDepInc, ids.back() + 1);
}

TEST_F(ParkTest, DistanceOfTheParkIsTheFarthestAxis) {
  EXPECT_EQ(ed->GetDistancePark(), 0.0f);
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  ed->deployPark(park({rec(5, 0, "-103,0,97"), rec(7, 1, "50,0,-60")}));
  // The largest absolute x or z counts, here |-103| against 97, 50 and 60. A straight-line
  // distance to the first object would be about 141.
  EXPECT_FLOAT_EQ(ed->GetDistancePark(), 103.0f);
}

TEST_F(ParkTest, MalformedRecordsDeployWithDefaultsOrAreSkipped) {
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  // Missing numbers become 0 in a position and 1 in a scale, so "3,," reads as (3, 0, 0) and "2"
  // as (2, 1, 1).
  ed->deployPark(park({rec(5, 0, "3,,", "0,x,0", "2"), rec(47, 1, "1,0,1"), rec(8, 2, "", "", "")}));
  auto five = active(5);
  ASSERT_EQ(five.size(), 1u);
  EXPECT_EQ(five[0]->transform().position(), (Vec3{3, 0, 0}));
  EXPECT_EQ(five[0]->transform().localScale(), (Vec3{2, 1, 1}));
  auto eight = active(8);
  ASSERT_EQ(eight.size(), 1u);
  EXPECT_EQ(eight[0]->transform().position(), Vec3{0});
  EXPECT_EQ(eight[0]->transform().localScale(), Vec3{1});
  // Record 0 alone has three faulty texts, yet two lines are expected in total, so the log does
  // not get a line per text.
  EXPECT_EQ(countLogs("malformed vectors"), 2);
  EXPECT_EQ(countLogs("kind 47 has no template"), 1);
  // Unreadable texts deploy nothing and do not crash.
  ed->deployPark("{not json");
  ed->deployPark("");
  EXPECT_EQ(countLogs("cannot be read"), 1);
}

TEST_F(ParkTest, ADamagedParkFileIsKeptAsideAndAParkIsGenerated) {
  ASSERT_TRUE(eng::Files::writeText(parkPath(), "{\"idmg\":5,\"parkInfo\":[{\"a\":5,"));
  ed->Init();
  EXPECT_GE(countLogs("is damaged"), 1);
  bool kept = false;
  for (const auto& f : eng::Files::list(dir))
    if (f.rfind("pj_tester.json.damaged-", 0) == 0) {
      kept = true;
      // The copy must match the broken text exactly, so that nothing the player had is lost.
      EXPECT_EQ(*eng::Files::readText(dir + "/" + f), "{\"idmg\":5,\"parkInfo\":[{\"a\":5,");
    }
  EXPECT_TRUE(kept);
  // The generated park is saved as the new park file.
  auto saved = JibListForJson::FromJson(*eng::Files::readText(parkPath()));
  ASSERT_TRUE(saved);
  // The damaged text had barely begun its first record, so more than 20 records can only come from
  // a generated park.
  EXPECT_GT(saved->parkInfo.size(), 20u);
}

TEST_F(ParkTest, FirstStartGeneratesAndSavesSecondStartDeploysTheSame) {
  ASSERT_FALSE(eng::Files::exists(parkPath()));
  ed->Init();
  ASSERT_TRUE(eng::Files::exists(dir + "/pj_tester.json"));
  auto first = JibListForJson::FromJson(*eng::Files::readText(parkPath()));
  ASSERT_TRUE(first);
  int blocks = 0;
  for (const auto& r : first->parkInfo) blocks += r.a == 2;
  EXPECT_EQ(blocks, 5);
  // Poses compared to a centimetre and a thousandth of a turn (the text form rounds).
  auto poses = [&]() {
    // A multiset ignores the order of the objects but still counts two with equal poses as two.
    std::multiset<std::vector<long>> s;
    for (const Jib& j : jl->Jibs) {
      eng::Quat q = eng::fromEuler(j.rot);
      // Different Euler angles can describe the same turn, so rotations are compared by where the
      // forward and up axes point.
      Vec3 f = q * Vec3{0, 0, 1}, u = q * Vec3{0, 1, 0};
      std::vector<long> k{j.idPrefab};
      // Scaling before rounding sets the precision: a position of 1.234 becomes 123, and an axis
      // part of 0.7071 becomes 707.
      for (Vec3 v : {j.pos * 100.0f, f * 1000.0f, u * 1000.0f, j.sca * 100.0f})
        for (int c = 0; c < 3; ++c) k.push_back(std::lround(v[c]));
      s.insert(k);
    }
    return s;
  };
  auto before = poses();
  size_t n = eng::GameObject::findGameObjectsWithTag("Jib").size();
  EXPECT_EQ(n, before.size());
  // The poses and the count were copied as plain values before this, so the comparison does not
  // depend on objects from the first start.
  restart();
  ed->Init();
  EXPECT_EQ(eng::GameObject::findGameObjectsWithTag("Jib").size(), n);
  EXPECT_EQ(poses(), before);
  EXPECT_EQ(DB::instance().dbJib.JsonParkMy, *eng::Files::readText(parkPath()));
}

TEST_F(ParkTest, BattleParkDeploysAllRecords) {
  DB& db = DB::instance();
  db.gameMode = DB::GameMode::BATTLE;
  db.ParkID = 2;
  const std::string& text = db.dbJib.GetJsonPark(2);
  auto p = JibListForJson::FromJson(text);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->parkInfo.size(), 89u);
  EXPECT_EQ(p->idmg, 2);
  EXPECT_EQ(text.rfind("{\"idu\":0,\"idmg\":2,", 0), 0u);
  std::map<std::tuple<int, int, int, int>, int> mats;
  std::map<int, int> kinds;
  int walls = 0;
  for (const auto& r : p->parkInfo) {
    mats[{r.f, r.g, r.h, r.i}]++;
    kinds[r.a]++;
    Vec3 c = JibList::strToVec(r.c);
    EXPECT_LE(std::fabs(c.x), 109.0f);
    EXPECT_LE(std::fabs(c.z), 109.0f);
    if (r.a == 10) ++walls;
  }
  EXPECT_EQ(walls, 8);
  EXPECT_EQ(kinds[5], 18);
  // Kind 5 must be the single most frequent kind, so a tie at 18 fails too.
  for (auto [k, n] : kinds)
    if (k != 5) { EXPECT_LT(n, 18) << k; }
  EXPECT_EQ(kinds[508] + kinds[511], 3);
  // The five material combinations add up to 41 + 24 + 15 + 8 + 1 = 89, which covers every record
  // of the park.
  EXPECT_EQ((mats[{2, 8, 0, 0}]), 41);
  EXPECT_EQ((mats[{2, 0, 0, 0}]), 24);
  EXPECT_EQ((mats[{0, 0, 18, 0}]), 15);
  EXPECT_EQ((mats[{2, 0, 18, 0}]), 8);
  EXPECT_EQ((mats[{0, 0, 0, 0}]), 1);
  ed->Init();
  EXPECT_EQ(eng::GameObject::findGameObjectsWithTag("Jib").size(), 89u);
  // No stock is used outside the own park.
  EXPECT_EQ(db.dbJib.GetStockInfo(511)->Remain, db.dbJib.GetStockInfo(511)->Stock);
}

TEST_F(ParkTest, MaterialsFromRecordsReachTheObjectsAndComeBack) {
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  std::string r = "{\"a\":9,\"b\":0,\"c\":\"0,0,0\",\"d\":\"0,0,0\",\"e\":\"1,1,1\",\"f\":3,\"g\":19,\"h\":0,\"i\":0}";
  std::string rail =
      "{\"a\":25,\"b\":1,\"c\":\"5,0,0\",\"d\":\"0,0,0\",\"e\":\"1,1,1\",\"f\":0,\"g\":0,\"h\":21,\"i\":0}";
  std::string glow =
      "{\"a\":60,\"b\":2,\"c\":\"9,0,0\",\"d\":\"0,0,0\",\"e\":\"1,1,1\",\"f\":3,\"g\":3,\"h\":3,\"i\":3}";
  ed->deployPark("{\"idmg\":1,\"parkInfo\":[" + r + "," + rail + "," + glow + "]}");
  jl->ReserveAllJib(0);
  std::map<int, Jib> byKind;
  // Keying by kind works because the three records have different kinds; a second object of a kind
  // would overwrite the first.
  for (const Jib& j : jl->Jibs) byKind[j.idPrefab] = j;
  // Field f arrives as the bank material and g as the edge material.
  EXPECT_EQ(byKind[9].idMatBank, 3);
  EXPECT_EQ(byKind[9].idMatEdge, 19);
  EXPECT_EQ(byKind[25].idMatRail, 21);  // the rail slot paints a rail's second material
  EXPECT_EQ(byKind[25].idMatEdge, 0);
  EXPECT_EQ(byKind[60].idMatBank, 0);  // glow objects take no materials
  // Ground numbers choose their own floor and are written back.
  ed->ReservePark();
  EXPECT_EQ(JibListForJson::FromJson(DB::instance().dbJib.JsonParkMy)->idmg, 1);
}

TEST_F(ParkTest, AWarpPlacedEarlierDoesNotTakeTheNextParksWarpRecord) {
  DB& db = DB::instance();
  db.gameMode = DB::GameMode::OTHERPARK;
  ed->InitDesign();
  ed->AppearJib(59, false);  // leaves its twin waiting
  ed->End();
  // End keeps the waiting twin, so it is still pending when the park changes. This is the state
  // the test needs.
  ASSERT_TRUE(ed->pendingWarp);
  db.dbJib.JsonParkOther = park({rec(59, 0, "10,0,0"), rec(59, 1, "-10,0,0")});
  db.ParkID = 1;
  ed->ChangePark();
  auto warps = active(59);
  ASSERT_EQ(warps.size(), 2u);
  std::set<float> xs;
  for (auto* w : warps) xs.insert(w->transform().position().x);
  // Two warps at two different places show that each record got its own object. The links must
  // then join these two and not the earlier twin.
  EXPECT_EQ(xs, (std::set<float>{-10, 10}));
  EXPECT_EQ(warpTarget(warps[0]), warps[1]);
  EXPECT_EQ(warpTarget(warps[1]), warps[0]);
}
