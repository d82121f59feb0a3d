/*
 * Checks how a skater is dressed: a wear code of seventeen numbers or single Change calls go in
 * through SkaterEdit, and the tests read back the body model, the part holders, the material
 * pictures and the recorded wear. The fixture spawns a fresh player per test, and its avater holds
 * the chosen numbers and model names while skins() holds the parts on the bones. Read skins()
 * again after a change, because a new body or pair of shoes can swap its pointers or leave them
 * null. One test fills a bare Avater instead, to match the names it builds against the existing
 * art.
 */
#include "AppearanceFixture.h"
#include "appearance/Thumbnails.h"
#include "bots/BotDress.h"
#include "skater/SkaterAI.h"
#include "content/ClothingParts.h"
#include "engine/animation.h"

// Nothing is changed after SetUp, so this pins the starting look that later tests lean on, such as
// the man's deck_muji and the white t_muji top. The man's face is material 1 of his body.
TEST_F(AppearanceTest, TemplateSkaterWearsTheDefaultPartsOnItsBones) {
  EXPECT_EQ(edit->goPerson->name, "person_man_t1p1");
  expectBound(skins().Heads, "head");
  expectBound(skins().Tops, "top");
  expectBound(skins().Pants, "pants");
  expectBound(skins().Shoes, "shoes");
  EXPECT_EQ(tex(skins().Tops, 0), "Texture/tops/t_muji_white");
  EXPECT_EQ(tex(skins().Pants, 0), "Texture/pants/pants_blue");
  EXPECT_EQ(tex(skins().PersonBody, 1), "Texture/persons/male_face_c2");
  ASSERT_NE(skins().Decks, nullptr);
  EXPECT_EQ(skins().Decks->materials[0].texturePath, "Texture/decks/deck_muji");
}

TEST_F(AppearanceTest, PartsMoveWithTheClips) {
  dress("0,9,9,1,3,2,4,3,6,2,4,0,6,1,0,0,0");
  content::SkinnedPart* top = skins().Tops;
  ASSERT_TRUE(top && !top->pieces.empty());
  eng::GameObject* sleeve = nullptr;
  // A part is cut into pieces that each name their bone, so the lower right arm of the top is
  // found by that name and not by its place in the list.
  for (auto* p : top->pieces)
    if (p->getComponent<content::BonePiece>()->bone == "LowerArm.R") sleeve = p;
  ASSERT_NE(sleeve, nullptr);
  auto* anm = edit->GetComponentByModel<eng::AnimationPlayer>();
  ASSERT_NE(anm, nullptr);
  // Taken before the clip starts. The sleeve is a child of its bone, so its world position can
  // shift without its own transform being touched.
  const eng::Vec3 before = sleeve->transform().position();
  anm->play("Pose");
  frames(30);
  EXPECT_GT(glm::length(sleeve->transform().position() - before), 0.02f) << "the sleeve follows the arm";
}

// The variant name joins a digit for the top and one for the trousers. Shorts (fifth value 0) give
// p0, while trousers 1 and 3 give p1, so top 8 with trousers 3 ends as person_man_t2p1. The inner
// variant matters too: top 3 with the fifteenth value at 1 gives t2.
TEST_F(AppearanceTest, DesideBodyFitsTheBodyToTheClothes) {
  struct C { const char* code; const char* variant; } cases[] = {
      {"0,2,7,1,0,0,0,2,2,1,0,0,4,0,0,0,0", "t1p0"},  // flannel, shorts
      {"0,2,8,1,3,0,0,2,2,1,0,0,4,0,0,0,0", "t2p1"},  // heavy flannel, cargo trousers
      {"0,2,3,3,0,0,0,2,2,1,0,0,4,0,1,0,0", "t2p0"},  // plain top 3 in variant 1, shorts
      {"0,2,0,0,1,0,0,2,2,1,0,0,4,0,0,0,0", "t0p1"},  // short sleeves
  };
  for (const C& c : cases) {
    dress(c.code);
    const std::string expect = c.variant;
    EXPECT_EQ(edit->numCurrentPersonTP, expect) << c.code;
    EXPECT_EQ(edit->goPerson->name, "person_man_" + expect) << c.code;
    // The body may have been swapped by the new code, so the parts must hang below the current
    // goPerson and not on the one before it.
    expectBound(skins().Tops, c.code);
    expectBound(skins().Pants, c.code);
  }
}

// The hood's model depends on the hair under it. With top 9 and hood type 2 (the fourteenth
// value), head 0 gives the name ending in "s" and head 2 the plain one, so a change of head must
// also rebuild the top.
TEST_F(AppearanceTest, HoodUpFitsTheHairStyle) {
  dress("0,0,9,1,2,0,0,2,2,1,0,0,4,2,0,0,0");
  EXPECT_EQ(edit->avater->strCurrentPrefabTops, "tops_m9_tp2s");
  EXPECT_EQ(skins().Tops->gameObject()->transform().parent()->gameObject()->name, "tops_m9_tp2s");
  // Changing the hair to style 2 swaps the hood to its plain form.
  edit->ChangeHeads(2);
  EXPECT_EQ(edit->avater->strCurrentPrefabTops, "tops_m9_tp2");
  // The same outfit reached in one step from a code must pick the same model as the single head
  // change above.
  dress("0,2,9,1,2,0,0,2,2,1,0,0,4,2,0,0,0");
  EXPECT_EQ(edit->avater->strCurrentPrefabTops, "tops_m9_tp2");
  // The open hoodie shows the inner top in its second material.
  EXPECT_EQ(skins().Tops->materialCount, 2);
  EXPECT_EQ(tex(skins().Tops, 1), "Texture/tops/t_muji_white");
}

// The two knit cap models list their materials in opposite order: the man's has the cap in slot 0
// and the hair in slot 1, the woman's the reverse. Pictures put on in one fixed order would paint
// the hair with knit on one of them.
TEST_F(AppearanceTest, KnitCapMaterialOrderAndStripedVariant) {
  dress("0,8,1,1,2,0,0,2,3,4,0,0,4,0,0,0,0");  // man, knit cap, headwear colour 3, hair 4
  EXPECT_EQ(tex(skins().Heads, 0), "Texture/heads/knit_brown");
  EXPECT_EQ(tex(skins().Heads, 1), "Texture/heads/hair_mid_c4");
  dress("1,8,1,1,2,0,0,2,3,4,0,0,4,0,0,0,0");  // the woman: the other way round
  EXPECT_EQ(edit->goPerson->name.substr(0, 13), "person_women_");
  EXPECT_EQ(tex(skins().Heads, 0), "Texture/heads/hair_mid_c4");
  EXPECT_EQ(tex(skins().Heads, 1), "Texture/heads/knit_brown");
  // The last value picks the knit variant, which changes both the model (tp2) and the picture
  // family (knitC). Headwear colour 6 makes it red.
  dress("0,8,1,1,2,0,0,2,6,4,0,0,4,0,0,0,2");  // knit variant 2
  EXPECT_EQ(edit->avater->strCurrentPrefabHeads, "head_m8_tp2");
  EXPECT_EQ(tex(skins().Heads, 0), "Texture/heads/knitC_red");
  // Caps keep the hair first for the man too.
  dress("0,6,1,1,2,0,0,2,4,1,0,0,4,0,0,3,0");
  EXPECT_EQ(edit->avater->strCurrentPrefabHeads, "head_m6_tp3");
  EXPECT_EQ(tex(skins().Heads, 0), "Texture/heads/hair_mid_c1");
  EXPECT_EQ(tex(skins().Heads, 1), "Texture/heads/cap_blue");
}

// Normal and thin shoes are two separate parts that both stay on the skater; a change hides one
// and shows the other. The Shoes holder must follow the visible one, or later colour changes would
// land on the hidden pair.
TEST_F(AppearanceTest, ThinShoesReplaceTheNormalOnes) {
  edit->ChangeShoes(5);
  EXPECT_FALSE(shown(edit->goShoes));
  EXPECT_TRUE(shown(edit->ShoesThin));
  EXPECT_EQ(skins().Shoes, edit->ShoesThin);
  EXPECT_EQ(tex(edit->ShoesThin, 0), "Texture/shoes/shoes1_gray");
  edit->ChangeShoes(1);
  EXPECT_TRUE(shown(edit->goShoes));
  EXPECT_FALSE(shown(edit->ShoesThin));
  EXPECT_EQ(tex(edit->goShoes, 0), "Texture/shoes/shoes0_black");
}

TEST_F(AppearanceTest, CreatureBodiesKeepTheirDeckAndSkinColour) {
  struct C { int body; const char* model; const char* skin; } cases[] = {
      {2, "person_robot", "Texture/persons/robo_c4"},
      {3, "person_skeleton", "Texture/persons/skul_c4"},
      {4, "person_bear", "Texture/persons/bear_c4"},
  };
  for (const C& c : cases) {
    // The creature has no head, top or trousers, so those holders must be null and not keep
    // pointers to the man's parts.
    edit->ChangePersons(c.body, "keep");
    EXPECT_EQ(edit->goPerson->name, c.model);
    EXPECT_EQ(skins().Heads, nullptr) << "no clothes on " << c.model;
    EXPECT_EQ(skins().Tops, nullptr);
    EXPECT_EQ(skins().Pants, nullptr);
    // Deck and skin are changed while the creature is on. The switch to the man and back then
    // shows that the choice is kept per body: he still has deck_muji, the creature gets deck_zxcv
    // and skin colour 4 again.
    edit->ChangeDecks(3);
    edit->ChangeColorPersons(4);
    edit->ChangePersons(0, "keep");
    EXPECT_EQ(skins().Decks->materials[0].texturePath, "Texture/decks/deck_muji") << "the man keeps his own deck";
    expectBound(skins().Tops, "the man's top comes back");
    edit->ChangePersons(c.body, "keep");
    EXPECT_EQ(skins().Decks->materials[0].texturePath, "Texture/decks/deck_zxcv") << c.model;
    EXPECT_EQ(tex(skins().PersonBody, 0), c.skin);
    // Back to the man, so that the next creature starts from a dressed body as this one did.
    edit->ChangePersons(0, "keep");
  }
}

// Man and woman have an Avater each, and edit->avater points at the one in use. Her change to top
// 2 must leave his top 5, the raglan, untouched.
TEST_F(AppearanceTest, ManAndWomanKeepTheirOwnClothes) {
  edit->ChangeTops(5);
  edit->ChangePersons(1, "keep");
  EXPECT_EQ(edit->avater, edit->avWomen);
  EXPECT_EQ(edit->avater->strCurrentPrefabHeads, "head_w2");
  edit->ChangeTops(2);
  edit->ChangePersons(0, "keep");
  EXPECT_EQ(edit->avater, edit->avMan);
  EXPECT_EQ(tex(skins().Tops, 0), "Texture/tops/t_raglan_white");
}

TEST_F(AppearanceTest, FaceChangeIgnoresPantsShoesAndDeck) {
  // ReserveTextures takes the present wear as the state that IsChangeFace compares with, so it has
  // to come before the changes under test.
  edit->avater->ReserveTextures();
  EXPECT_FALSE(edit->avater->IsChangeFace());
  edit->ChangePants(0);
  edit->ChangeColorPants(6);
  edit->ChangeShoes(7);
  edit->ChangeDecks(4);
  EXPECT_FALSE(edit->avater->IsChangeFace());
  edit->ChangeColorHeads(5);
  EXPECT_TRUE(edit->avater->IsChangeFace());
  edit->avater->ReserveTextures();
  // The code shows where the changes land: trousers 0 in the fifth value, shoes 7 in the sixth,
  // deck 4 in the seventh, hair colour 5 in the tenth and trouser colour 6 in the thirteenth.
  EXPECT_EQ(DB::instance().StrWear, "0,2,1,1,0,7,4,2,2,5,0,0,6,0,0,0,0");
  edit->ChangeTypeTops(2);  // the inner variant never counts
  EXPECT_FALSE(edit->avater->IsChangeFace());
}

TEST_F(AppearanceTest, DamagedWearCodeDressesWithinTheTables) {
  // Emptied here so that the check at the end counts messages from the damaged codes and not from
  // SetUp.
  logs.clear();
  edit->SetAllTex(WearCode::ToTable({3, 99, 42, 77, 9, 123, 50, 31, 66, 12, 10, 11, 20, 8, 9, 6, 7}));
  EXPECT_EQ(edit->goPerson->name, "person_skeleton");
  EXPECT_EQ(skins().Decks->materials[0].texturePath, "Texture/decks/deck_skl");
  EXPECT_EQ(tex(skins().PersonBody, 0), "Texture/persons/skul_c4");
  for (const WearCode::Record& r : {WearCode::Record{0, 99, 42, 77, 9, 123, 50, 31, 66, 12, 10, 11, 20, 8, 9, 6, 7},
                                    WearCode::Record{6, 8, 9, 6, 3, 9, 9, 9, 9, 9, 9, 9, 9, 2, 2, 4, 9},
                                    WearCode::Record{1, 7, 9, 6, 3, 9, 9, 9, 9, 9, 9, 9, 9, 5, 5, 9, 2}}) {
    edit->SetAllTex(WearCode::ToTable(r));
    EXPECT_LE(edit->numCurrentPerson, 1) << "the low bodies and unknown ones dress as the man";
    expectBound(skins().Heads, "head");
    expectBound(skins().Tops, "top");
    expectBound(skins().Pants, "pants");
    for (content::SkinnedPart* p : {skins().Heads, skins().Tops, skins().Pants, skins().Shoes})
      for (int k = 0; k < p->materialCount; ++k) {
        // Looking the picture up by its path proves that the limited numbers still form a name
        // with art behind it, for each material of the four parts.
        const std::string path = tex(p, k);
        EXPECT_NE(content::clothingTexture(path), nullptr) << path;
      }
    // The record must hold the limited values too, not the damaged input: heads end at 9, trousers
    // at 3, hood types at 2 and cap types at 4.
    const WearCode::Record got = edit->avater->Record();
    EXPECT_LE(got[1], 9);
    EXPECT_LE(got[4], 3);
    EXPECT_LE(got[13], 2);
    EXPECT_LE(got[15], 4);
  }
  EXPECT_FALSE(logs.empty()) << "a damaged value is logged";
  frames(2);
}

TEST_F(AppearanceTest, EveryNameTheTablesMakeHasArt) {
  Avater a;
  for (int sex = 0; sex < 2; ++sex) {
    a.numThisPerson = sex;
    for (int head = 0; head < 10; ++head)
      for (int type = 0; type < 5; ++type) {
        a.numCurrentTexHeads = head;
        a.capType = type;
        // The loop runs through five cap types, so the knit type is held at its last valid number
        // once the loop passes it.
        a.knitType = std::min(type, content::parts::kKnitTypes - 1);
        EXPECT_TRUE(eng::Resources::hasTemplate("Prefab/chara/" + a.HeadModelName())) << a.HeadModelName();
        for (int c = 0; c < 10; ++c) {
          a.hairColor = a.bousiColor = c;
          EXPECT_NE(content::clothingTexture(a.HairTextureName()), nullptr) << a.HairTextureName();
          if (head >= 6) {
            EXPECT_NE(content::clothingTexture(a.HeadwearTextureName()), nullptr) << a.HeadwearTextureName();
          }
        }
        // Tops are tried inside the head loop because the hooded top's model name also depends on
        // the hair style.
        for (int top = 0; top < 10; ++top)
          for (int tt = 0; tt < 3; ++tt) {
            a.numCurrentTexTops = top;
            a.innerType = a.outerType = tt;
            EXPECT_TRUE(eng::Resources::hasTemplate("Prefab/chara/" + a.TopModelName())) << a.TopModelName();
          }
      }
    for (int top = 0; top < 10; ++top)
      for (int c = 0; c < 10; ++c) {
        // Tops 0 to 6 also serve as inner tops; 7 to 9 are worn over inner top 1. For top 8 this
        // line sets both fields to 1, and the outer one becomes 8 just below while the inner stays
        // 1.
        a.numCurrentTexTops = a.InnerTexture = top <= 6 ? top : 1;
        a.innerColor = a.outerColor = c;
        a.numCurrentTexTops = top;
        EXPECT_NE(content::clothingTexture(a.TopTextureName()), nullptr) << a.TopTextureName();
      }
    for (int p = 0; p < 4; ++p) {
      a.numCurrentTexPants = p;
      EXPECT_TRUE(eng::Resources::hasTemplate("Prefab/chara/" + a.PantsModelName())) << a.PantsModelName();
    }
  }
  for (int i = 0; i < 10; ++i) {
    a.numCurrentTexShoes = a.numCurrentTexDecks = a.pantsColor = i;
    EXPECT_NE(content::clothingTexture(a.ShoesTextureName()), nullptr) << a.ShoesTextureName();
    EXPECT_NE(content::clothingTexture(a.DeckTextureName()), nullptr) << a.DeckTextureName();
    EXPECT_NE(content::clothingTexture(a.PantsTextureName()), nullptr) << a.PantsTextureName();
  }
  // Textures of one kind differ by colour and print, so items read apart.
  auto px = [](const std::string& path, int x, int y) {
    auto t = content::clothingTexture(path);
    // Rows lie one after another with four bytes a pixel, so with a width of 256 the pixel (10,
    // 10) would start at byte (10 * 256 + 10) * 4 = 10280.
    const uint8_t* p = &t->image.rgba[size_t((y * t->image.width + x) * 4)];
    return int(p[0]) << 16 | int(p[1]) << 8 | int(p[2]);
  };
  EXPECT_NE(px("Texture/tops/t_muji_red", 10, 10), px("Texture/tops/t_muji_blue", 10, 10));
  // Both tops are black, so a difference at this spot has to come from the print.
  EXPECT_NE(px("Texture/tops/t_skl_black", 160, 24), px("Texture/tops/t_muji_black", 160, 24));
}

TEST_F(AppearanceTest, BotsAreDressedFromTheirWear) {
  struct C { const char* code; const char* model; } cases[] = {
      {WearCode::Default, "person_man_low"},
      {WearCode::DefaultWoman, "person_woman_low"},
      {"4,0,0,0,0,0,6,3,0,0,0,0,0,0,0,0,0", "person_bear"},
      {"1,9,8,2,3,7,5,5,1,2,3,4,5,0,0,0,0", "person_women_t2p1"},
      // A damaged bot text: every value out of range.
      {"99,42,77,90,123,50,31,66,12,10,11,20,8,9,6,7,5", "person_man_t2p1"},
  };
  // Set before the spawns, since a bot in the own park picks random wear while here the clothes
  // come from the text given to SetAvatar.
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  for (const C& c : cases) {
    Skater* b = spawn({5, 0, 5}, 0, true);
    ASSERT_TRUE(b && b->skai && b->skedi);
    b->skai->SetAvatar(c.code);
    EXPECT_EQ(b->skedi->goPerson->name, c.model) << c.code;
    // The rider state sits on the body model, so a swapped body brings a new one. The skater's
    // pointer must move to it, or it would go on using the state of the replaced body.
    EXPECT_EQ(b->skst, b->skedi->GetComponentByModel<SkaterState>()) << "the bot rides its new body";
  }
  // A random bot in the own park gets a real body with its choice recorded.
  DB::instance().gameMode = DB::GameMode::MYPARK;
  Skater* r = spawn({-5, 0, 5}, 0, true);
  ASSERT_TRUE(r && r->skedi);
  EXPECT_EQ(r->skedi->textures.at("Persons"), r->skedi->numCurrentPerson);
  frames(5);
}

TEST_F(AppearanceTest, ThumbnailsAreDrawnFromTheParts) {
  auto a = Thumbnails::Item(2, edit->avater, 0, 0, 6);
  auto b = Thumbnails::Item(2, edit->avater, 0, 0, 6);
  ASSERT_TRUE(a);
  // Compares the pointers, not the pixels: a second request with unchanged wear must return the
  // stored picture.
  EXPECT_EQ(a, b) << "made once";
  EXPECT_EQ(a->image.width, Thumbnails::kSize);
  int drawn = 0;
  // Counts the pixels whose alpha, the fourth byte, is not zero. The two bounds below rule out
  // both a nearly empty picture and one with no clear background.
  for (size_t i = 3; i < a->image.rgba.size(); i += 4) drawn += a->image.rgba[i] ? 1 : 0;
  EXPECT_GT(drawn, Thumbnails::kSize * Thumbnails::kSize / 8) << "the top fills the picture";
  EXPECT_LT(drawn, Thumbnails::kSize * Thumbnails::kSize) << "on a clear background";
  // Another colour is another picture.
  edit->ChangeColorTops(6);
  // The pixels are compared this time, as a new pointer alone would not show that the colour
  // reached the drawing.
  EXPECT_NE(Thumbnails::Item(2, edit->avater, 0, 0, 6)->image.rgba, a->image.rgba);
  for (int c = 0; c < 6; ++c)
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Thumbnails::Item(c, edit->avater, 0, 0, i)) << c << " " << i;
}

TEST_F(AppearanceTest, DamagedStoredWearDressesThePlayer) {
  eng::Prefs::setString(DB::KeyWear, "0,99,12,40,7,88,99,70,30,20,10,11,12,13,14,15,16");
  eng::Prefs::flush();
  // The stored text must be written before the instance is dropped, so that the next DB reads the
  // damaged wear when the new skater is spawned.
  DB::resetInstance();
  logs.clear();
  Skater* p = spawn({4, 0, 4});
  ASSERT_TRUE(p && p->skedi && p->skedi->avater);
  // The fixture's edit still refers to the skater from SetUp, so the checks go through this one
  // and use expectBoundOn.
  SkaterEdit* e = p->skedi;
  EXPECT_EQ(e->numCurrentPerson, 0);
  expectBoundOn(e, e->GetSkins()->Heads);
  expectBoundOn(e, e->GetSkins()->Tops);
  const WearCode::Record r = e->avater->Record();
  // Values past the end become the last valid one: head 99, top 12 and shoes 88 all turn into 9.
  EXPECT_EQ(r[1], 9);
  EXPECT_EQ(r[2], 9);
  EXPECT_EQ(r[5], 9);
  EXPECT_FALSE(logs.empty());
  frames(3);
}

TEST_F(AppearanceTest, HolderTableFollowsTheSkatersPlaces) {
  Skater* b = spawn({6, 0, 0}, 0, true);
  ASSERT_TRUE(b && b->skedi);
  auto& list = DB::instance().Skaters;
  // The place is looked up and not assumed, because the table is asked by position in the Skaters
  // list.
  const int at = int(std::find(list.begin(), list.end(), b) - list.begin());
  EXPECT_EQ(SKINS::GetSkinsInstance(0), edit->GetSkins());
  EXPECT_EQ(SKINS::GetSkinsInstance(at), b->skedi->GetSkins());
  // Valid places run from 0 to kTable - 1; anything outside gives null.
  EXPECT_EQ(SKINS::GetSkinsInstance(SKINS::kTable), nullptr);
  EXPECT_EQ(SKINS::GetSkinsInstance(-1), nullptr);
  // The player leaves the list: the bot's place moves, its holder goes with it.
  list.erase(list.begin());
  // With the first entry gone, the bot has moved down by one place. Its holder must be found there
  // with its deck still set, so an index kept from before the erase no longer fits.
  EXPECT_EQ(SKINS::GetSkinsInstance(at - 1), b->skedi->GetSkins());
  EXPECT_NE(SKINS::GetSkinsInstance(at - 1)->Decks, nullptr);
}
