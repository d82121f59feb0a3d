/*
 * Assembles and changes the visible figure of one skater. SetSkater has to run first: it adopts
 * the parts already in the object tree and sets up the man's and woman's Avater. SetAllTex then
 * feeds a wear table through the Change methods, which handle the body here and pass clothes on to
 * the active Avater. What is worn now is recorded in ownSkins_. Replacing a body takes the clothes
 * off, so ChangePersons loads the body, dresses it again and reconnects the riding code.
 */
#include "appearance/SkaterEdit.h"

#include "appearance/Avater.h"
#include "content/Clothing.h"
#include "engine/animation.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "skater/EventReceiver.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterState.h"
#include "skater/SkaterTemplate.h"

using appearance::checked;

namespace {

// Entries 0 and 1 end in an underscore and get a variant appended, as in "person_man_" plus
// "t1p1"; entries 2 to 6 are complete names.
const char* kBodies[7] = {"person_man_",      "person_women_",  "person_robot",    "person_skeleton",
                          "person_bear",      "person_man_low", "person_woman_low"};

// Accepts t0 to t2 combined with p0 or p1, six variants in all.
bool validVariant(const std::string& tp) {
  return tp.size() == 4 && tp[0] == 't' && tp[1] >= '0' && tp[1] <= '2' && tp[2] == 'p' && (tp[3] == '0' || tp[3] == '1');
}

// Gives nullptr when the holder, the named child or its SkinnedPart is absent, so SetSkater can
// use it to test which kind of part a holder carries.
content::SkinnedPart* partIn(eng::GameObject* holder, const char* name) {
  if (!holder) return nullptr;
  eng::Transform* t = holder->transform().find(name);
  return t ? t->gameObject()->getComponent<content::SkinnedPart>() : nullptr;
}

// Reuses an Avater that is already on the object, so its clothes state is kept, and points it back
// at this driver.
Avater* avaterOn(eng::Transform& root, const char* name, int person, SkaterEdit* edit) {
  eng::Transform* t = root.find(name);
  if (!t) return nullptr;
  Avater* a = t->gameObject()->getComponent<Avater>();
  if (!a) a = t->gameObject()->addComponent<Avater>();
  a->numThisPerson = person;
  a->skaterTr = t;
  a->skedi = edit;
  return a;
}

}  // namespace

// Points into this component, so the pointer must not be kept beyond the component's life.
SKINS* SkaterEdit::GetSkins() { return &ownSkins_; }

void SkaterEdit::SetSkater(Skater* s) {
  if (s) skater = s;
  // The setup runs once. A later call can still hand over the skater, but leaves the parts alone.
  if (setUp_) return;
  setUp_ = true;
  content::registerClothing();
  SKINS& sk = ownSkins_;
  if (IsUI) SKINS::setInstanceUI(&sk);

  for (eng::Transform* c : transform().children()) {
    const std::string& n = c->gameObject()->name;
    if (n.rfind("person_", 0) == 0 && !c->gameObject()->isDestroyed()) goPerson = c->gameObject();
  }
  if (goPerson) {
    const std::string& n = goPerson->name;
    // Number and variant are read back from the object's name: "person_man_t1p1" gives body 0 and
    // "t1p1".
    numCurrentPerson = n.rfind("person_women_", 0) == 0 ? 1 : 0;
    if (n.size() >= 4 && validVariant(n.substr(n.size() - 4))) numCurrentPersonTP = n.substr(n.size() - 4);
    sk.skeleton = goPerson;
    sk.PersonBody = partIn(goPerson, "body");
    goShoes = partIn(goPerson, "Shoes");
  }
  avMan = avaterOn(transform(), "attachAvaterMan", 0, this);
  avWomen = avaterOn(transform(), "attachAvaterWomen", 1, this);
  // Falls back to the man's Avater if the woman's attach point is absent.
  avater = numCurrentPerson == 1 && avWomen ? avWomen : avMan;

  // The parts the template carries at first hang under the man's attach point.
  if (avMan) {
    for (eng::Transform* h : avMan->transform().children()) {
      eng::GameObject* holder = h->gameObject();
      if (auto* p = partIn(holder, "hair")) {
        defHeads = p;
        sk.SetHeads(p);
        // The holder's name is the model's name; noting it tells the Avater which model is already
        // on.
        if (avater) avater->strCurrentPrefabHeads = holder->name;
      } else if (auto* t = partIn(holder, "tops")) {
        defTops = t;
        sk.SetTops(t);
        if (avater) avater->strCurrentPrefabTops = holder->name;
      } else if (auto* pa = partIn(holder, "pants")) {
        defPants = pa;
        sk.SetPants(pa);
        if (avater) avater->strCurrentPrefabPants = holder->name;
      }
    }
  }
  if (eng::Transform* thin = transform().find("shoes_thin")) {
    ShoesThin = partIn(thin->gameObject(), "ShoesThin");
    sk.SetParts(ShoesThin);
  }
  // The normal shoes come with the body model, so they are stored without being bound to bones.
  defShoes = goShoes;
  sk.Shoes = goShoes;
  sk.SetDecks();
  defDecks = sk.Decks;
  if (avater) {
    // The template's parts wear the avatar's starting textures.
    const int body = numCurrentPerson;
    avater->ChangeColorHeads(avater->GetMainColorHeads());
    avater->ChangeColorTops(avater->GetMainColorTops());
    avater->ChangeColorPants(avater->pantsColor);
    avater->ChangeShoes(avater->numCurrentTexShoes, goShoes, ShoesThin);
    avater->ChangeDecks(eachDecks[size_t(body)]);
    ChangeColorPersons(skinColors[size_t(body)]);
  }
}

void SkaterEdit::onDestroy() {
  // Clears the shared pointer just when it is still ours, so an older preview going away does not
  // unregister a newer one.
  if (SKINS::instanceUI() == &ownSkins_) SKINS::setInstanceUI(nullptr);
}

// ------------------------------------------------------------------ body

void SkaterEdit::loadBody(int n) {
  SKINS& sk = ownSkins_;
  std::string name = kBodies[n];
  if (n <= 1) name += numCurrentPersonTP;
  if (!eng::Resources::hasTemplate("Prefab/chara/" + name)) {
    eng::Log::warning("SkaterEdit: no body \"Prefab/chara/" + name + "\"; using the man's");
    name = "person_man_t1p1";
  }
  // The clothes hang on the old body's bones: take them off first.
  SKINS::RemovePart(sk.Heads);
  SKINS::RemovePart(sk.Tops);
  SKINS::RemovePart(sk.Pants);
  SKINS::RemovePart(ShoesThin);
  // These point at the parts just removed or at the body about to go, so they must not outlive
  // this step.
  defHeads = defTops = defPants = defShoes = nullptr;
  defDecks = nullptr;
  if (goPerson) {
    // Out of the tree now, so nothing finds the old body before it is freed.
    goPerson->transform().setParent(nullptr, false);
    goPerson->setActive(false);
    eng::GameObject::destroy(goPerson);
  }
  goPerson = eng::Resources::instantiate("Prefab/chara/" + name, &transform());
  sk.skeleton = goPerson;
  sk.PersonBody = partIn(goPerson, "body");
  goShoes = partIn(goPerson, "Shoes");
  sk.Shoes = goShoes;
  // The deck was found on the old body, so the pointer goes with it.
  sk.Decks = nullptr;
  // Previews skip the riding equipment. For a real skater it must be in place before wireSkater
  // looks for SkaterState and EventReceiver on the model.
  if (goPerson && !IsUI)
    if (eng::Transform* model = goPerson->transform().find("SkaterModel")) skatertemplate::equipModel(*model->gameObject());
  if (eng::GameObject* thin = eng::Resources::instantiate("Prefab/chara/shoes_thin", &transform())) {
    ShoesThin = partIn(thin, "ShoesThin");
    sk.SetParts(ShoesThin);
  }
  numCurrentPerson = n;
}

// The state machine and event receiver sit on the body model, so after each swap the skater has to
// be pointed at the new ones.
void SkaterEdit::wireSkater() {
  if (IsUI || !skater || !goPerson) return;
  // A skater that has not started riding yet keeps its first state, so its first
  // step into riding is not held back by a pose fade.
  const bool fresh = !skater->skst || skater->skst->state == SkaterState::DEFAULT;
  // The old state was read above because skst is overwritten here.
  auto* st = goPerson->getComponentInChildren<SkaterState>(true);
  skater->skst = st;
  if (st) st->Init();
  skater->eventReceiver = goPerson->getComponentInChildren<EventReceiver>(true);
  skater->SetReceiver();
  if (skater->grind) skater->grind->Init();
  if (st && !fresh) st->ToState(SkaterState::POSE, true);
}

// Puts on body n in variant tp, where "keep" leaves the variant as it is. Asking for the body and
// variant already worn does nothing; for bodies above 1 the variant is not compared, as their
// names do not contain it.
void SkaterEdit::ChangePersons(int n, const std::string& tp) {
  n = checked(n, 0, 6, "body");
  if (n == numCurrentPerson && goPerson && (n > 1 || tp == numCurrentPersonTP || tp == "keep")) return;
  if (tp != "keep") {
    if (validVariant(tp))
      numCurrentPersonTP = tp;
    else
      eng::Log::warning("SkaterEdit: body variant \"" + tp + "\" does not exist; keeping " + numCurrentPersonTP);
  }
  loadBody(n);
  if (n <= 1) {
    // Both the Avater being left and the one taking over forget their model names. loadBody has
    // removed the models, so a remembered name would make them look as if they were still worn.
    if (avater) avater->ResetPrefabName();
    avater = n == 0 ? avMan : avWomen;
    if (avater) {
      avater->ResetPrefabName();
      avater->ChangeHeads(avater->numCurrentTexHeads);
      avater->ChangeTops(avater->numCurrentTexTops);
      avater->ChangePants(avater->numCurrentTexPants);
      avater->ChangeShoes(avater->numCurrentTexShoes, goShoes, ShoesThin);
    }
  } else if (ShoesThin) {
    // Creature and low bodies wear no clothes, so the thin shoes that loadBody has just added are
    // hidden.
    for (eng::GameObject* piece : ShoesThin->pieces)
      if (auto* r = piece->getComponent<eng::MeshRenderer>()) r->visible = false;
  }
  // Bodies 0 to 4 each remember their own deck; the low bodies take the one the active Avater has
  // now.
  if (n <= 4)
    ChangeDecks(eachDecks[size_t(n)]);
  else if (avater)
    avater->ChangeDecks(avater->numCurrentTexDecks);
  wireSkater();
  if (n <= 4)
    ChangeColorPersons(skinColors[size_t(n)]);
  else
    appearance::setTexture(ownSkins_.PersonBody, 0, "Texture/persons/male_body_c2");
}

void SkaterEdit::ChangeColorPersons(int n) {
  const int body = numCurrentPerson;
  if (body > 4) return;  // the low bodies keep their one look
  // Bodies 0 and 1 choose from the skin colours, bodies 2 to 4 from the creature colours, so the
  // upper limit depends on the body.
  n = checked(n, 0, body <= 1 ? content::kSkinColours - 1 : content::kCreatureColours - 1, "skin colour");
  static const char* kBase[5] = {"male_body", "fema_body", "robo", "skul", "bear"};
  appearance::setTexture(ownSkins_.PersonBody, 0, "Texture/persons/" + std::string(kBase[body]) + "_c" + std::to_string(n));
  // Human bodies have a face in the second texture slot that must follow the skin: body 1 with
  // colour 2 gets "fema_body_c2" and "fema_face_c2".
  if (body <= 1)
    appearance::setTexture(ownSkins_.PersonBody, 1,
                           std::string("Texture/persons/") + (body == 0 ? "male_face" : "fema_face") + "_c" + std::to_string(n));
  skinColors[size_t(body)] = n;
}

// The digit after t comes from the top and its type, the digit after p from whether pants above
// item 0 are worn. Top 3 with innerType 0 and pants 2 gives "t1p1"; top 8 with pants 0 gives
// "t2p0". Creature and low bodies give "t0p0".
std::string SkaterEdit::BodyVariant() const {
  if (!avater || numCurrentPerson > 1) return "t0p0";
  const int top = avater->numCurrentTexTops;
  char t = '1';
  if (top == 0)
    t = '0';
  else if (top <= 6)
    t = avater->innerType <= 0 ? '1' : '2';
  else
    t = top == 7 ? '1' : '2';
  const char p = avater->numCurrentTexPants > 0 ? '1' : '0';
  return std::string("t") + t + "p" + p;
}

// Costs nothing when the variant already fits, because ChangePersons then returns early; otherwise
// the body is reloaded and dressed again.
void SkaterEdit::DesideBody() { ChangePersons(numCurrentPerson, BodyVariant()); }

// ------------------------------------------------------------------ clothes

void SkaterEdit::SetAllTex(const WearCode::Table& texs) {
  textures = texs;
  const WearCode::Record& def = WearCode::DefaultRecord();
  // Reads a value by its position in Keys(); a key absent from the table takes the default
  // record's value.
  auto v = [&](int pos) {
    auto it = texs.find(WearCode::Keys()[size_t(pos)]);
    return it == texs.end() ? def[size_t(pos)] : it->second;
  };
  int body = v(0);
  if (body < 0 || body > 4) {
    // The low bodies are for bots, chosen by their own rule.
    eng::Log::warning("SkaterEdit: body " + std::to_string(body) + " is dressed as the man's body");
    body = 0;
  }
  // The fitting variant depends on clothes that are not on yet, so it is kept here and chosen at
  // the end.
  ChangePersons(body, "keep");
  ChangeColorPersons(v(7));
  if (numCurrentPerson <= 1) {
    const int head = v(1);
    if (head < 6) {
      ChangeHeads(head);
      ChangeColorHeads(v(9));
    } else {
      // Two colours are needed here: v(9) is given while head 0 is on, then v(8) once the wanted
      // item is on, so each is applied with its own kind of head item active.
      ChangeHeads(0);
      ChangeColorHeads(v(9));
      ChangeHeads(head);
      ChangeColorHeads(v(8));
      if (head == 6 || head == 7)
        ChangeTypeHeads(v(15));
      else if (head == 8)
        ChangeTypeHeads(v(16));
    }
    ChangeTops(v(3));
    ChangeColorTops(v(11));
    ChangeTypeTops(v(14));
    // Top v(3) goes on first and an item above 6 is put over it. With v(3) = 3 and v(2) = 9 both
    // calls run and 9 ends as the current top; a v(2) of 6 or less is ignored.
    if (v(2) > 6) {
      ChangeTops(v(2));
      ChangeColorTops(v(10));
      ChangeTypeTops(v(13));
    }
    ChangePants(v(4));
    ChangeColorPants(v(12));
    ChangeShoes(v(5));
  }
  ChangeDecks(v(6));
  // Must stay last, as BodyVariant reads the tops and pants set above.
  DesideBody();
}

// This and the clothing calls below go to the active Avater and do nothing before SetSkater has
// found one.
void SkaterEdit::ChangeHeads(int n) {
  if (avater) avater->ChangeHeads(n);
}
void SkaterEdit::ChangeColorHeads(int n) {
  if (avater) avater->ChangeColorHeads(n);
}
void SkaterEdit::ChangeTypeHeads(int n) {
  if (avater) avater->ChangeTypeHeads(n);
}
void SkaterEdit::ChangeTops(int n) {
  if (avater) avater->ChangeTops(n);
}
void SkaterEdit::ChangeColorTops(int n) {
  if (avater) avater->ChangeColorTops(n);
}
void SkaterEdit::ChangeTypeTops(int n) {
  if (avater) avater->ChangeTypeTops(n);
}
void SkaterEdit::ChangePants(int n) {
  if (avater) avater->ChangePants(n);
}
void SkaterEdit::ChangeColorPants(int n) {
  if (avater) avater->ChangeColorPants(n);
}
void SkaterEdit::ChangeShoes(int n) {
  // Both shoe parts are passed along because they belong to this driver and are replaced with the
  // body.
  if (avater) avater->ChangeShoes(n, goShoes, ShoesThin);
}
void SkaterEdit::ChangeDecks(int n) {
  n = checked(n, 0, 9, "deck");
  // Remembered per body, so ChangePersons can bring the deck back when the skater returns to this
  // body.
  if (numCurrentPerson <= 4) eachDecks[size_t(numCurrentPerson)] = n;
  if (avater) avater->ChangeDecks(n);
}

// The 2 for low bodies matches the "male_body_c2" texture that ChangePersons gives them.
int SkaterEdit::GetMainColorPersons() const { return numCurrentPerson <= 4 ? skinColors[size_t(numCurrentPerson)] : 2; }
int SkaterEdit::GetMainColorHeads() const { return avater ? avater->GetMainColorHeads() : 0; }
int SkaterEdit::GetMainColorTops() const { return avater ? avater->GetMainColorTops() : 0; }
int SkaterEdit::GetMainColorPants() const { return avater ? avater->GetMainColorPants() : 0; }
int SkaterEdit::GetCurrentTypeHeads() const { return avater ? avater->GetCurrentTypeHeads() : 0; }
int SkaterEdit::GetCurrentTypeTops() const { return avater ? avater->GetCurrentTypeTops() : 0; }

// Plays on the current body model, so it has to be called again after a body swap if the pose is
// to continue there.
void SkaterEdit::SetPose() {
  if (auto* anm = GetComponentByModel<eng::AnimationPlayer>()) anm->play("Pose");
}
