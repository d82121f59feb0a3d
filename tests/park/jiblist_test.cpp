// The park model: names, deploy ids, undo history, reuse counting, vector text and the
// park file form.
#include <nlohmann/json.hpp>

#include "ParkFixture.h"

using eng::GameObject;
using eng::Vec3;

namespace {

// A bare object with the park tag and a position but no template behind it, which is enough for
// the record keeping tested below. Its name is free text: AddJib takes the prefab id and deploy id
// as arguments.
GameObject* plain(const std::string& name, Vec3 pos) {
  GameObject* g = GameObject::create(name);
  g->tag = "Jib";
  g->transform().setPosition(pos);
  return g;
}

}  // namespace

// The deploy id comes first and the prefab id second, so 76 and 511 give "076_511", and the two
// readers split that back into the same numbers.
TEST_F(ParkTest, NamesCarryThreeDigitIds) {
  EXPECT_EQ(ParkEditor::getJibName(7, 5), "007_005");
  EXPECT_EQ(ParkEditor::getJibName(76, 511), "076_511");
  EXPECT_EQ(ParkEditor::getJibName(75, 508), "075_508");
  EXPECT_EQ(JibList::DeployIdOf("076_511"), 76);
  EXPECT_EQ(JibList::PrefabIdOf("076_511"), 511);
  // Names that do not follow the rule give no ids.
  EXPECT_EQ(JibList::PrefabIdOf("07_5"), -1);
  EXPECT_EQ(JibList::DeployIdOf("ab1_005"), -1);
}

// Passing -1 asks for the counter's own id. An explicit id at or above the counter pushes it past
// that id: from 5, placing id 12 leaves 13, so the next automatic id cannot repeat 12.
TEST_F(ParkTest, AddJibWithAGivenIdRaisesTheCounter) {
  jl->idDepInc = 5;
  EXPECT_EQ(jl->AddJib(plain("a", {1, 0, 2}), 5, 12), 12);
  EXPECT_EQ(jl->idDepInc, 13);
  EXPECT_EQ(jl->AddJib(plain("b", {0, 0, 0}), 5, -1), 13);
  EXPECT_EQ(jl->idDepInc, 14);
  // A placement records a step from below the park to the object.
  const UnReAct& s = jl->actions.back();
  EXPECT_EQ(s.fromStatus.pos.y, -100.0f);
  EXPECT_EQ(s.toStatus.idDeploy, 13);
}

// Names have room for three digits, so 999 is the last id. After it AddJib answers -1, adds no
// record and leaves the counter at 1000.
TEST_F(ParkTest, NoDeployIdOfAThousandIsHandedOut) {
  jl->idDepInc = 999;
  EXPECT_EQ(jl->AddJib(plain("a", {0, 0, 0}), 5, -1), 999);
  size_t before = jl->Jibs.size();
  EXPECT_EQ(jl->AddJib(plain("b", {0, 0, 0}), 5, -1), -1);
  EXPECT_EQ(jl->Jibs.size(), before);
  EXPECT_EQ(jl->idDepInc, 1000);
}

// Four steps less two undone leave two, and the new one makes three. The undone steps must go,
// because a redo would otherwise replay a history that no longer follows from the current state.
TEST_F(ParkTest, ANewStepAfterTwoUndosDropsBoth) {
  for (int k = 0; k < 4; ++k) jl->AddJib(plain("o" + std::to_string(k), {float(k), 0, 0}), 5, -1);
  ASSERT_EQ(jl->GetActionCount(), 4);
  ASSERT_TRUE(jl->Undo());
  ASSERT_TRUE(jl->Undo());
  EXPECT_TRUE(jl->IsRedo());
  // stackAction appends even a step whose two ends are equal, so blank records will do here.
  jl->stackAction(Jib{}, Jib{});
  EXPECT_FALSE(jl->IsRedo());
  EXPECT_EQ(jl->GetActionCount(), 3);
  EXPECT_EQ(jl->cntUndo, 0);
}

TEST_F(ParkTest, UndoAndRedoAtTheEndsAnswerNone) {
  EXPECT_FALSE(jl->Undo());
  EXPECT_FALSE(jl->Redo());
  jl->AddJib(plain("a", {3, 0, 4}), 5, -1);
  auto u = jl->Undo();
  // Undo hands back the status the step started from and Redo the one it ended in; an empty result
  // means there is no step left in that direction.
  ASSERT_TRUE(u);
  EXPECT_EQ(u->pos.y, -100.0f);  // undoing a placement takes it below the park
  EXPECT_FALSE(jl->Undo());
  auto r = jl->Redo();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pos, (Vec3{3, 0, 4}));
  EXPECT_FALSE(jl->Redo());
}

TEST_F(ParkTest, DroppingAnObjectAtItsOldPoseRecordsNoStep) {
  GameObject* g = plain("000_005", {1, 0, 1});
  jl->AddJib(g, 5, -1);
  int n = jl->GetActionCount();
  g->transform().setPosition({9, 0, 9});
  // SetInfo sees just the pose at the time of the call, so the trip to (9, 0, 9) and back leaves
  // no trace.
  g->transform().setPosition({1, 0, 1});
  jl->SetInfo(g);
  EXPECT_EQ(jl->GetActionCount(), n);
  g->transform().setPosition({2, 0, 1});
  jl->SetInfo(g);
  EXPECT_EQ(jl->GetActionCount(), n + 1);
  // An object without a record changes nothing.
  jl->SetInfo(plain("321_005", {0, 0, 0}));
  EXPECT_EQ(jl->GetActionCount(), n + 1);
}

TEST_F(ParkTest, RemovedObjectsAreReusedLowestIdFirst) {
  jl->AddJib(plain("009_005", {0, -100, 0}), 5, 9);
  jl->AddJib(plain("004_005", {5, -100, 5}), 5, 4);
  jl->AddJib(plain("002_005", {5, 0, 5}), 5, 2);
  jl->AddJib(plain("001_007", {5, -100, 5}), 7, 1);
  // Id 2 is lower but still stands in the park at y 0, so it is passed over. Of 9 and 4, both at
  // -100, the lower wins although it was added later.
  EXPECT_EQ(jl->IsExistJibUnder(5), 4);
  EXPECT_EQ(jl->IsExistJibUnder(7), 1);
  EXPECT_EQ(jl->IsExistJibUnder(8), -1);
  // Objects at -100 keep their records but are left out of this count.
  EXPECT_EQ(jl->GetJibsCount(), 1);
}

struct VecCase {
  Vec3 v;
  const char* text;
};
class VecToStr : public ::testing::TestWithParam<VecCase> {};
TEST_P(VecToStr, GeneralFormatWithSevenDigits) { EXPECT_EQ(JibList::vecToStr(GetParam().v), GetParam().text); }
// Seven significant digits, with trailing zeros dropped. 1234567 still fits, while 12345678 rounds
// to 1.234568E+07. Small values turn to exponent form between 0.0001 and 0.00001, and a negative
// zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Park, VecToStr,
                         ::testing::Values(VecCase{{2.5000012f, 0, -0.125f}, "2.500001,0,-0.125"},
                                           VecCase{{6.08f, 0, 23}, "6.08,0,23"}, VecCase{{0, 225, 0}, "0,225,0"},
                                           VecCase{{0, 1.001791e-05f, 0}, "0,1.001791E-05,0"},
                                           VecCase{{346, 180, 5.244677e-14f}, "346,180,5.244677E-14"},
                                           VecCase{{1234567, 12345678, -0.0001f}, "1234567,1.234568E+07,-0.0001"},
                                           VecCase{{-0.0f, 1, 2}, "0,1,2"}));

TEST(ParkStrToVec, ReadsExponentFormAndKeepsDefaultsForBadParts) {
  bool ok = false;
  Vec3 v = JibList::strToVec("0,1.001791E-05,0", Vec3{0}, &ok);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(v.y, 1.001791e-05f);
  EXPECT_EQ(v.x, 0.0f);
  v = JibList::strToVec("346,180,5.244677E-14", Vec3{0}, &ok);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(v.z, 5.244677e-14f);
  // Missing or malformed parts keep the default, and say so.
  v = JibList::strToVec("3,,x", Vec3{1}, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, (Vec3{3, 1, 1}));
  v = JibList::strToVec("", Vec3{0}, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, Vec3{0});
  v = JibList::strToVec("1,2", Vec3{0}, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, (Vec3{1, 2, 0}));
  // Text that parses but is not a finite float counts as malformed too: 1e50 is beyond the float
  // range, which ends near 3.4e38.
  v = JibList::strToVec("nan,inf,1e50", Vec3{0}, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, Vec3{0});
  // Parts after the third are ignored and do not clear the flag.
  v = JibList::strToVec("1,2,3,4", Vec3{0}, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(v, (Vec3{1, 2, 3}));
}

TEST(ParkJson, WrittenCompactInKeyOrder) {
  JibListForJson p;
  p.idmg = 5;
  JJ j;
  j.a = 5;
  j.b = 1;
  j.c = "0,0,21";
  j.d = "0,180,0";
  j.e = "3,2,3";
  p.parkInfo.push_back(j);
  // The whole text is compared, so key order, spacing and the zeros written for the unset f to i
  // all matter.
  EXPECT_EQ(p.ToJson(),
            R"({"idmg":5,"parkInfo":[{"a":5,"b":1,"c":"0,0,21","d":"0,180,0","e":"3,2,3","f":0,"g":0,"h":0,"i":0}]})");
}

TEST(ParkJson, MissingKeysReadAsZeroUnknownOnesAreIgnored) {
  auto p = JibListForJson::FromJson(
      R"({"idu":3,"idmg":2,"zz":[1],"parkInfo":[{"a":21,"c":"1,2,3","x":"y"},{"b":"seven","f":2.7},7]})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->idmg, 2);
  // The bare 7 in the array is not an object and is dropped, leaving two entries of three.
  ASSERT_EQ(p->parkInfo.size(), 2u);
  EXPECT_EQ(p->parkInfo[0].a, 21);
  EXPECT_EQ(p->parkInfo[0].b, 0);
  EXPECT_EQ(p->parkInfo[0].c, "1,2,3");
  EXPECT_EQ(p->parkInfo[0].d, "");
  // A value of the wrong type reads as zero like a missing one, while a fraction is cut to its
  // whole part, 2.7 to 2.
  EXPECT_EQ(p->parkInfo[1].b, 0);
  EXPECT_EQ(p->parkInfo[1].f, 2);
  EXPECT_FALSE(JibListForJson::FromJson("{\"idmg\":"));
  EXPECT_FALSE(JibListForJson::FromJson("[1,2]"));
  EXPECT_FALSE(JibListForJson::FromJson(""));
}

TEST_F(ParkTest, FileJsonStoresTheGroundNumberAndRoundTrips) {
  ed->changeGround(5);
  ed->AppearJib(5, false);
  // The pose is changed without a SetInfo call, yet the file holds it: ReservePark saves where the
  // object stands now.
  ed->SelectTransform->setPosition({1.25f, 0, -3});
  ed->SelectTransform->setEulerAngles({0, 90, 0});
  ed->ReservePark();
  auto text = eng::Files::readText(parkPath());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, DB::instance().dbJib.JsonParkMy);
  auto p = JibListForJson::FromJson(*text);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->idmg, 5);
  ASSERT_EQ(p->parkInfo.size(), 1u);
  EXPECT_EQ(p->parkInfo[0].a, 5);
  EXPECT_EQ(p->parkInfo[0].c, "1.25,0,-3");
  EXPECT_EQ(p->parkInfo[0].d, "0,90,0");
  EXPECT_EQ(countLogs("ReservePark"), 1);
}

// Saving does not drop an object at the removed height. Its entry stays in the file with y -100,
// and the object itself is switched off.
TEST_F(ParkTest, AnActiveObjectAtMinus100IsSavedThereAndGoesInactive) {
  eng::GameObject* g = ed->AppearJib(5, false);
  g->transform().setPosition({4, -100, 4});
  ed->ReservePark();
  EXPECT_FALSE(g->activeSelf());
  auto p = JibListForJson::FromJson(*eng::Files::readText(parkPath()));
  ASSERT_EQ(p->parkInfo.size(), 1u);
  EXPECT_EQ(p->parkInfo[0].c, "4,-100,4");
}

TEST_F(ParkTest, MaterialIdsMatchTheTable) {
  // The table entries are matched by name, so the ids in records and texture changes agree.
  const auto& names = jibcontent::materialNames();
  // A material's id is its position in the name table, and a name outside the table gives -1.
  for (size_t i = 0; i < names.size(); ++i) {
    eng::Material m = jibcontent::material(static_cast<int>(i));
    EXPECT_EQ(jl->GetMatId(m), static_cast<int>(i)) << names[i];
  }
  eng::Material other;
  other.name = "glow";
  EXPECT_EQ(jl->GetMatId(other), -1);
  // GetMaterial loads the texture on demand; ClearAllMatTex drops it.
  eng::Material* m = jl->GetMaterial(8);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->texture);
  jl->ClearAllMatTex();
  // The entry is read directly, since GetMaterial would load the texture again and hide the
  // clearing.
  EXPECT_FALSE(jl->JibMats[8].texture);
  EXPECT_EQ(jl->GetMaterial(-1), nullptr);
  EXPECT_EQ(jl->GetMaterial(9999), nullptr);
}
