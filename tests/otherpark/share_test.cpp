// Park files handed between players, and the other parks and visitors made offline.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "data/Prefstash.h"
#include "engine/graphics.h"
#include "otherpark/OtherParks.h"
#include "otherpark/ParkShare.h"
#include "tests/park/ParkFixture.h"

namespace {

using nlohmann::json;

// A real 8 x 8 JPEG, made by the engine's encoder.
std::vector<uint8_t> smallJpeg() {
  // Each call encodes the same grey picture at the same quality, and the export test relies on
  // this when it compares the bytes it reads back with a second call. The width of 8 also tells
  // this picture from the 256 wide ones made for owners without a file.
  eng::Image img;
  img = eng::Screen::greyPicture(8, 8);
  return eng::Screen::encodeJpeg(img, 80);
}

// The tests here take a park along one path: park JSON goes into a SharedPark, Write turns that
// into file text, Read or Import checks it, and ChangePark deploys the result from the DB into the
// scene. The comparison helpers below look at both ends of that path, the JSON text and the live
// objects.
class ShareTest : public ParkTest {
 protected:
  // A generated park as the park file holds it.
  std::string generatedPark() {
    // The text is taken from the DB after ReservePark, not from the generator. Afterwards the same
    // park is also standing in the scene, so a caller can compare live objects with the returned
    // text.
    ed->generator->Generate(false);
    ed->ReservePark();
    return DB::instance().dbJib.JsonParkMy;
  }

  // Owner and release time are fixed. A test that imports more than one park must change the
  // userName, because imported parks and their pictures are looked up by it.
  ParkShare::SharedPark sample(const std::string& parkJson) {
    ParkShare::SharedPark p;
    p.owner = {"u123", "Kaito", WearCode::Default, "", "B"};
    p.parkJson = parkJson;
    p.pictureJpeg = smallJpeg();
    p.released = "03/15/2024 10:00:00";
    return p;
  }

  std::string writeFile(const std::string& name, const std::string& text) {
    // The name is relative to the scratch folder, which TearDown deletes. The temporary stream
    // closes at the end of its statement, so the file is complete before the path is returned, and
    // binary mode keeps the bytes exactly as given.
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// Compares record by record, so order counts here, unlike in layoutOf. Ids and materials must
// match exactly, while position, turn and size may differ by less than 0.001 in length. A failed
// ASSERT leaves only this function and the calling test goes on.
void expectSameRecords(const std::string& a, const std::string& b) {
  auto pa = JibListForJson::FromJson(a);
  auto pb = JibListForJson::FromJson(b);
  ASSERT_TRUE(pa && pb);
  EXPECT_EQ(pa->idmg, pb->idmg);
  ASSERT_EQ(pa->parkInfo.size(), pb->parkInfo.size());
  for (size_t n = 0; n < pa->parkInfo.size(); ++n) {
    const JJ& x = pa->parkInfo[n];
    const JJ& y = pb->parkInfo[n];
    EXPECT_EQ(x.a, y.a);
    EXPECT_EQ(x.b, y.b);
    auto near = [](const std::string& s, const std::string& t) {
      eng::Vec3 u = JibList::strToVec(s), v = JibList::strToVec(t);
      // Turns are compared as plain numbers, so 0 and 360 degrees count as different here. A NaN
      // on either side fails, since no comparison with NaN is true.
      return glm::length(u - v) < 1e-3f;
    };
    EXPECT_TRUE(near(x.c, y.c)) << x.c << " vs " << y.c;
    EXPECT_TRUE(near(x.d, y.d)) << x.d << " vs " << y.d;
    EXPECT_TRUE(near(x.e, y.e)) << x.e << " vs " << y.e;
    EXPECT_EQ(std::make_tuple(x.f, x.g, x.h, x.i), std::make_tuple(y.f, y.g, y.h, y.i));
  }
}


// A park as what a rider sees: kind, pose and materials of every object in the park
// (removed ones left out), sorted, with deploy ids ignored (a park change reuses objects).
using Placed = std::tuple<int, long, long, long, long, long, long, long, long, long, std::array<int, 4>>;
// Makes one sortable, exactly comparable entry from either source, so floats that went through
// text and the scene can be tested with ==. Both layout functions must build their entries here,
// or the rules for roots and absent slots would apply to one side only.
Placed placed(int a, eng::Vec3 p, eng::Vec3 r, eng::Vec3 sc, std::array<int, 4> m) {
  // A section's materials live on its parts; the park file keeps none for the root.
  if (a >= 500) m = {0, 0, 0, 0};
  for (int& v : m) v = std::max(v, 0);  // an object without that slot reads -1, the file 0
  // Rounds to hundredths: 1.234 becomes 123, and so does 1.2301.
  auto q = [](float f) { return static_cast<long>(std::lround(f * 100)); };
  // Brings a turn into 0 to 35999 hundredths of a degree, for inputs from -360 up. So -90 gives
  // 270 and then 27000. The last modulo is for values just below a full turn: 359.999 rounds to
  // 36000 and must become 0 to equal a turn of 0.
  auto deg = [&](float f) { return q(std::fmod(f + 360.0f, 360.0f)) % 36000; };
  return {a, q(p.x), q(p.y), q(p.z), deg(r.x), deg(r.y), deg(r.z), q(sc.x), q(sc.y), q(sc.z), m};
}

// Text that does not parse gives an empty list, the same as a park with nothing standing in it.
// Sorting makes the order of the records irrelevant.
std::vector<Placed> layoutOf(const std::string& text) {
  std::vector<Placed> out;
  auto park = JibListForJson::FromJson(text);
  if (!park) return out;
  for (const JJ& r : park->parkInfo)
    if (!JibList::IsRemoved(JibList::strToVec(r.c)))
      out.push_back(placed(r.a, JibList::strToVec(r.c), JibList::strToVec(r.d), JibList::strToVec(r.e, eng::Vec3{1}),
                           {r.f, r.g, r.h, r.i}));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Placed> liveLayout(JibList& jl) {
  std::vector<Placed> out;
  // Only roots carry the "Jib" tag. The parts of a section are tagged "JibChild", so a section
  // counts once, as it does in the park file. The kind is read back from the object's name.
  for (eng::GameObject* go : eng::GameObject::findGameObjectsWithTag("Jib")) {
    eng::Transform& t = go->transform();
    out.push_back(placed(JibList::PrefabIdOf(go->name), t.position(), t.eulerAngles(), t.localScale(),
                         jl.GetMatIdsByTra(go)));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST_F(ShareTest, ExportThenImportDeploysTheSamePark) {
  std::string park = generatedPark();
  // Without a fair number of objects the comparisons below could pass on an almost empty park.
  ASSERT_GT(jl->GetJibsCount(), 10);
  std::string text = ParkShare::Write(sample(park));
  std::string why;
  auto back = ParkShare::Read(text, &why);
  ASSERT_TRUE(back) << why;
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(back->notes.empty()) << back->notes.front();
  EXPECT_EQ(back->owner.displayName, "Kaito");
  EXPECT_EQ(back->pictureJpeg, smallJpeg());
  expectSameRecords(park, back->parkJson);

  // Deployed as a visited park, the objects stand where the exporter had them.
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  // ChangePark builds from the DB, so mode, park number and JSON must all be in place before it is
  // called.
  DB::instance().ParkID = 1;
  DB::instance().dbJib.JsonParkOther = back->parkJson;
  // The scene still holds the generated park at this point. Comparing it with its own text first
  // separates a fault in saving from one in sharing or deploying, which the same check after
  // ChangePark would show.
  EXPECT_EQ(liveLayout(*jl), layoutOf(park)) << "the park file differs from the generated park";
  ed->ChangePark();
  step();
  EXPECT_EQ(liveLayout(*jl), layoutOf(park));
}

TEST_F(ShareTest, DamagedAndHostileFilesAreRefusedWithAReason) {
  std::string good = ParkShare::Write(sample(generatedPark()));
  json g = json::parse(good);
  // Each case gets a new copy of the good file with one change, so the reason returned can only
  // come from that change.
  auto with = [&](const std::function<void(json&)>& f) {
    json j = g;
    f(j);
    return j.dump();
  };
  std::string manyObjects;
  {
    JibListForJson p;
    // The ids run from 0 to 999 ten times over. Even if repeated ids were dropped, 1000 objects
    // would remain, still far over the limit of 150.
    for (int n = 0; n < 10000; ++n) p.parkInfo.push_back(JJ{1, n % 1000, "0,0,0", "0,0,0", "1,1,1", 0, 0, 0, 0});
    manyObjects = with([&](json& j) { j["park"] = p.ToJson(); });
  }
  // The park is a JSON string inside the JSON file, so "{{{" passes the outer parse and must fail
  // the inner one. The last text is one byte over the limit and consists of spaces, which are not
  // JSON either; expecting the size reason shows that size is tested before parsing.
  struct Case {
    const char* what;
    std::string text;
    const char* reason;  // a part of the reason given
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "not JSON"},
      {"empty", "", "not JSON"},
      {"an array", "[1,2]", "not JSON"},
      {"another format", with([](json& j) { j["format"] = "zip"; }), "format"},
      {"version as text", with([](json& j) { j["version"] = "1"; }), "version"},
      {"a later version", with([](json& j) { j["version"] = 7; }), "another version"},
      {"owner not an object", with([](json& j) { j["owner"] = 5; }), "owner"},
      {"display name a number", with([](json& j) { j["owner"]["displayName"] = 5; }), "displayName"},
      {"a path as user name", with([](json& j) { j["owner"]["userName"] = "../../etc"; }), "user name"},
      {"park as a number", with([](json& j) { j["park"] = 3; }), "park"},
      {"park not a park", with([](json& j) { j["park"] = "{{{"; }), "not a park"},
      {"10 000 objects", manyObjects, "more than 150"},
      {"over 4 MB", std::string(ParkShare::kMaxFileBytes + 1, ' '), "larger than"},
  };
  for (const Case& c : cases) {
    // A new string for each case, so a reason left from the case before cannot satisfy the search.
    std::string why;
    EXPECT_FALSE(ParkShare::Read(c.text, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
  // A 50 MB file is refused by its size, before it is read.
  std::string big = writeFile("big.jibpark", "{");
  // Extends the file to 52,428,800 bytes without building that much text in memory.
  std::filesystem::resize_file(big, 50u << 20);
  std::string why;
  EXPECT_FALSE(ParkShare::ReadFile(big, &why));
  EXPECT_NE(why.find("larger than"), std::string::npos) << why;
  EXPECT_FALSE(ParkShare::Import(big, &why));
  EXPECT_TRUE(ParkShare::ListImported().empty());
}

TEST_F(ShareTest, MendableFaultsAreMendedAndNoted) {
  JibListForJson p;
  // Of these seven records two survive, the first and the one with id 4. Each of the others has a
  // single fault, so a wrong count points to one rule.
  p.parkInfo = {
      {1, 0, "1,0,2", "0,90,0", "1,1,1", 0, 0, 0, 0},          // kept
      {777, 1, "0,0,0", "0,0,0", "1,1,1", 0, 0, 0, 0},         // unknown kind: skipped
      {1, 2, "nan,0,0", "0,0,0", "1,1,1", 0, 0, 0, 0},         // NaN: skipped
      {1, 3, "1E+30,0,0", "0,0,0", "1,1,1", 0, 0, 0, 0},       // far outside: skipped
      {1, 4, "5,0,5", "0,-90,720", "1E+20,0,1", 999, 0, 0, 0},  // size and material limited, turn wrapped
      {1, 0, "2,0,2", "0,0,0", "1,1,1", 0, 0, 0, 0},           // repeated id: skipped
      {59, 5, "10,0,10", "0,0,0", "1,1,1", 0, 0, 0, 0},        // a warp without its twin: skipped
  };
  auto s = sample(p.ToJson());
  s.pictureJpeg = {'P', 'N', 'G', '!'};
  json j = json::parse(ParkShare::Write(s));
  // Replaces whatever Write stored for the picture, so Read surely meets validly encoded bytes
  // that are not a JPEG. The picture is dropped but the park is still accepted.
  j["picture"] = PrefstashCrypto::Base64Encode({0x89, 'P', 'N', 'G', 1, 2, 3});
  std::string why;
  auto r = ParkShare::Read(j.dump(), &why);
  ASSERT_TRUE(r) << why;
  auto park = JibListForJson::FromJson(r->parkJson);
  ASSERT_TRUE(park);
  ASSERT_EQ(park->parkInfo.size(), 2u);
  // Of the two records with id 0 the first is kept, so the later one cannot replace an object
  // already read.
  EXPECT_EQ(park->parkInfo[0].b, 0);
  const JJ& m = park->parkInfo[1];
  eng::Vec3 sca = JibList::strToVec(m.e), rot = JibList::strToVec(m.d);
  // Size 1E+20 comes down to the maximum and 0 goes up to the minimum. The turn of -90 becomes
  // 270, 720 becomes 0, and material 999 falls back to 0.
  EXPECT_FLOAT_EQ(sca.x, ParkShare::kMaxScale);
  EXPECT_FLOAT_EQ(sca.y, ParkShare::kMinScale);
  EXPECT_FLOAT_EQ(rot.y, 270.0f);
  EXPECT_FLOAT_EQ(rot.z, 0.0f);
  EXPECT_EQ(m.f, 0);
  EXPECT_TRUE(r->pictureJpeg.empty());
  // Five skipped records, one mended record and the dropped picture make 7. It is a lower bound
  // because the mended record has several values changed and may give more than one note.
  EXPECT_GE(r->notes.size(), 7u);
}

TEST_F(ShareTest, ImportStoresACheckedCopyAndLeavesThePlayersDataAlone) {
  std::string own = generatedPark();
  ed->ReservePark();
  eng::Prefs::flush();
  std::string parkFile = DB::instance().GetParkJsonPath();
  auto before = eng::Files::readText(parkFile);
  // Reading may give nothing, and two failed reads would compare equal further down, so the file
  // must exist here.
  ASSERT_TRUE(before);

  auto older = sample(own);
  older.owner.userName = "older";
  older.released = "01/01/2024 00:00:00";
  auto newer = sample(own);
  newer.owner.userName = "newer";
  newer.owner.displayName = "New one";
  std::string why;
  ASSERT_TRUE(ParkShare::Import(writeFile("a.jibpark", ParkShare::Write(older)), &why)) << why;
  ASSERT_TRUE(ParkShare::Import(writeFile("b.jibpark", ParkShare::Write(newer)), &why)) << why;
  // Neither failed import may leave an entry, which the list size of 2 confirms below.
  EXPECT_FALSE(ParkShare::Import(writeFile("c.jibpark", "garbage"), &why));
  EXPECT_FALSE(ParkShare::Import(dir + "/missing.jibpark", &why));

  auto list = ParkShare::ListImported();
  ASSERT_EQ(list.size(), 2u);
  // The list runs from the latest release to the earliest, although the older park was imported
  // first.
  EXPECT_EQ(list[0].owner.userName, "newer");
  EXPECT_EQ(list[1].owner.userName, "older");
  EXPECT_EQ(eng::Files::readText(parkFile), before);

  // The new tab lists imported parks first, then made ones, 48 in all; picked has 24.
  OtherParks::RebuildLists(DB::instance());
  ASSERT_EQ(DB::instance().ListParkInfoNew.size(), static_cast<size_t>(OtherParks::kNewSlots));
  // In a list row, index 0 holds the owner's id and index 1 the display name. The newer import
  // leads here too.
  EXPECT_EQ(DB::instance().ListParkInfoNew[0][1], "New one");
  EXPECT_EQ(DB::instance().ListParkInfoPick.size(), static_cast<size_t>(OtherParks::kPickSlots));
  EXPECT_FALSE(DB::instance().IsTimeUpdateParkList());
  ASSERT_TRUE(OtherParks::ImportedParkJson("older"));
  // A picked park is a made one, so there is no imported JSON under its owner's id.
  EXPECT_FALSE(OtherParks::ImportedParkJson(DB::instance().ListParkInfoPick[0][0]));
}

TEST_F(ShareTest, VisitsFollowTheClockAndRepeat) {
  DB& db = DB::instance();
  int64_t rel = *eng::Clock::parseDate("03/15/2024 08:00:00");
  // The arguments after the name are the start and end of the span in milliseconds. Visits must
  // depend on these inputs alone, so that asking again for the same span lists the same visitors
  // instead of inventing new ones.
  auto a = OtherParks::MakeVisits(db, "tester", rel, rel + 5 * 3600 * 1000LL);
  auto b = OtherParks::MakeVisits(db, "tester", rel, rel + 5 * 3600 * 1000LL);
  ASSERT_EQ(a.size(), b.size());
  for (size_t n = 0; n < a.size(); ++n) EXPECT_EQ(a[n].VisitTime, b[n].VisitTime);
  // Five hours starting at 8:00 and ending at 13:00 touch six clock hours, the last one only at
  // its first moment, hence the factor 6.
  EXPECT_LE(a.size(), 6u * OtherParks::kMaxVisitsPerHour);
  EXPECT_TRUE(OtherParks::MakeVisits(db, "tester", rel, rel).empty());
  // A week: never more than the daily cap a day, in time order, every EX a few points.
  auto week = OtherParks::MakeVisits(db, "tester", rel, rel + 7 * DB::DayMs);
  ASSERT_FALSE(week.empty());
  std::map<int64_t, int> perDay;
  int64_t last = 0;
  for (const VisitorInfo& v : week) {
    int64_t t = *eng::Clock::parseDate(v.VisitTime);
    EXPECT_GE(t, last);
    last = t;
    // Days are counted from the release and not from midnight: a visit 25 hours after it falls
    // into day 1, even though the park opened at 8:00.
    ++perDay[(t - rel) / DB::DayMs];
    EXPECT_GE(v.Ex, 1);
    EXPECT_LE(v.Ex, 5);
  }
  for (auto& [day, n] : perDay) EXPECT_LE(n, OtherParks::kMaxVisitsPerDay) << day;
}

TEST_F(ShareTest, AReleasedParkGetsVisitorsAndTheirExOnce) {
  DB& db = DB::instance();
  OtherParks::UpdateVisitors(db);
  EXPECT_TRUE(db.Visitors.empty());  // closed park

  db.SetLastRelease();
  eng::Prefs::setString(OtherParks::kKeyVisitCheck, "");
  int ex0 = db.CurrentEx;
  // The release is dated before the clock moves on. The other way round there would be no time
  // between release and check, and an empty span gives no visits.
  eng::Clock::useGameTime(eng::Clock::nowMs() + 6 * 3600 * 1000LL);
  OtherParks::UpdateVisitors(db);
  ASSERT_GT(db.VisitAddVisitor, 0);
  // CurrentVisitor and CurrentEx are running totals, while the VisitAdd values describe the latest
  // call only. That is why VisitAddVisitor must drop to 0 in the second call while the totals
  // stay.
  EXPECT_EQ(db.CurrentVisitor, static_cast<int>(db.Visitors.size()));
  EXPECT_EQ(db.CurrentEx, ex0 + db.VisitAddEx);
  int ex1 = db.CurrentEx;
  // Counting again at once adds nothing; the same visitors are listed.
  size_t listed = db.Visitors.size();
  OtherParks::UpdateVisitors(db);
  EXPECT_EQ(db.VisitAddVisitor, 0);
  EXPECT_EQ(db.CurrentEx, ex1);
  EXPECT_EQ(db.Visitors.size(), listed);
  EXPECT_FALSE(eng::Prefs::getString(OtherParks::kKeyVisitors, "").empty());
}

TEST_F(ShareTest, OnlyAReleasedParkIsExportedAndItCarriesTheOwner) {
  generatedPark();
  DB& db = DB::instance();
  db.UserDisplayName = "Skater 7";
  std::string why;
  // The park is already saved at this point, so the release is the only thing that separates this
  // refusal from the successful export below.
  EXPECT_FALSE(ParkShare::FromPlayer(&why));
  EXPECT_NE(why.find("not released"), std::string::npos);
  EXPECT_EQ(ParkShare::ExportCommand(dir + "/out.jibpark"), 1);

  db.SetLastRelease();
  std::string path = dir + "/out.jibpark";
  // ExportCommand returns 0 for success and 1 for a refusal, in the manner of a process exit code.
  ASSERT_EQ(ParkShare::ExportCommand(path), 0);
  auto back = ParkShare::ReadFile(path, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->owner.userName, db.UserID);
  EXPECT_EQ(back->owner.displayName, "Skater 7");
  EXPECT_FALSE(back->released.empty());
  expectSameRecords(db.GetParkJsonBytes(), back->parkJson);
}

TEST_F(ShareTest, AVisitedOwnerAlwaysHasTheSameGeneratedParkAndOursStaysAsItWas) {
  std::string own = generatedPark();
  std::string parkFile = DB::instance().GetParkJsonPath();
  auto fileBefore = eng::Files::readText(parkFile);
  ASSERT_TRUE(fileBefore);
  // PrepareVisit puts the owner's park into JsonParkOther and ChangePark then deploys it; in the
  // other order the scene would show the park visited before. The text is returned as a copy
  // because the next visit overwrites the field.
  auto visit = [&](const std::string& owner) {
    DB& db = DB::instance();
    db.gameMode = DB::GameMode::OTHERPARK;
    db.ParkID = 1;
    OtherParks::PrepareVisit(db, owner);
    ed->ChangePark();
    step();
    return db.dbJib.JsonParkOther;
  };
  std::string a = visit("bot03");
  // Made away from the scene: the scene's editor is still the one in charge.
  EXPECT_EQ(ParkEditor::instance(), ed);
  auto pa = JibListForJson::FromJson(a);
  ASSERT_TRUE(pa);
  EXPECT_GT(pa->parkInfo.size(), 10u);
  EXPECT_NE(a, own);
  std::string b = visit("bot04");
  EXPECT_NE(a, b);
  // The third visit brings bot03 back after bot04. It also leaves that park in the scene, which
  // the check of the live objects after it needs.
  EXPECT_EQ(layoutOf(visit("bot03")), layoutOf(a));
  EXPECT_EQ(liveLayout(*jl), layoutOf(a));

  // Home again: our own park as it was, and its file never written while away.
  DB& db = DB::instance();
  // Mode and park number together select our own park, so both go back before ChangePark.
  db.gameMode = DB::GameMode::MYPARK;
  db.ParkID = 0;
  ed->ChangePark();
  step();
  EXPECT_EQ(eng::Files::readText(parkFile), fileBefore);
  EXPECT_EQ(liveLayout(*jl), layoutOf(own));

  // A new run makes the same park for the same owner.
  restart();
  // The lambda asks for the DB and reads ed anew on each call, so it works with the objects made
  // by restart(). The reference db above belongs to the earlier run and must not be used from here
  // on.
  EXPECT_EQ(layoutOf(visit("bot03")), layoutOf(a));
}

TEST_F(ShareTest, EveryOwnerHasAParkPictureKeptInTheDataFolder) {
  auto pic = OtherParks::ParkPicture("bot05");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->image.width, 256);
  // The view from above is not one flat colour: the park's objects are drawn on it.
  std::set<uint32_t> colours;
  // Four bytes make a pixel, so this samples every 97th one and always starts on a red byte. Since
  // 97 shares no factor with the width of 256, the samples move through all columns instead of
  // staying in a few.
  for (size_t i = 0; i + 3 < pic->image.rgba.size(); i += 4 * 97)
    colours.insert(uint32_t(pic->image.rgba[i]) << 16 | uint32_t(pic->image.rgba[i + 1]) << 8 | pic->image.rgba[i + 2]);
  EXPECT_GT(colours.size(), 5u);
  EXPECT_TRUE(eng::Files::exists(dir + "/parks/pictures/bot05.jpg"));
  // An imported park shows the picture its file brought.
  auto s = sample(generatedPark());
  s.owner.userName = "friend";
  std::string why;
  ASSERT_TRUE(ParkShare::Import(writeFile("f.jibpark", ParkShare::Write(s)), &why)) << why;
  auto fp = OtherParks::ParkPicture("friend");
  ASSERT_TRUE(fp);
  // A width of 8 shows that the picture came from the file; a made one would be 256 wide.
  EXPECT_EQ(fp->image.width, 8);
}
