/*
 * Routes park requests to the skater triggers, the edit screen and the dialog, with the route
 * settled at compile time. A header that is found defines its PKL_HAVE_ macro; otherwise marker
 * components keep the grind kind and the warp twin, and the edit screen calls do nothing. The hook
 * set in ensureContent decides which trigger class a warp gets, and setWarpTo, warpTo and
 * unpairedWarps look for that same class, so these branches have to change together.
 */
#include "park/ParkLinks.h"

#include "content/jibContent.h"
#include "engine/log.h"
#include "engine/object.h"
#include "park/JibList.h"
#include "skater/SkaterLinks.h"

#if __has_include("skater/WarpCol.h")
#include "skater/WarpCol.h"
#define PKL_HAVE_WARPCOL 1
#endif
#if __has_include("skater/GrindCol.h")
#include "skater/GrindCol.h"
#define PKL_HAVE_GRINDCOL 1
#endif
#if __has_include("ui/UIEditPark.h")
#include "ui/UIEditPark.h"
#define PKL_HAVE_EDITPARK 1
#endif

namespace parklinks {

namespace {

// Stand-in for the warp trigger while the skater's WarpCol is not built: it only keeps
// the twin, so pairing and the warp list work.
class WarpTwinMark : public eng::Component {
 public:
  eng::GameObject* twin = nullptr;
};

// Stand-in for a grind volume: keeps the kind so the volume is still described.
class GrindKindMark : public eng::Component {
 public:
  int kind = 0;
};

// Climbs from the object itself through its parents to the nearest one tagged "Jib". If none has
// the tag, the starting object is returned.
eng::GameObject* jibRootOf(eng::GameObject* go) {
  for (eng::Transform* t = &go->transform(); t; t = t->parent())
    if (t->gameObject()->tag == "Jib") return t->gameObject();
  return go;
}

}  // namespace

void ensureContent() {
  // A hook that is already set is kept, so one installed earlier wins and repeated calls don't
  // replace it.
  if (!jibcontent::addGrindCol) {
    jibcontent::addGrindCol = [](eng::GameObject& go, int kind) {
#ifdef PKL_HAVE_GRINDCOL
      auto* g = go.addComponent<GrindCol>();
      g->type = static_cast<decltype(g->type)>(kind);
#else
      go.addComponent<GrindKindMark>()->kind = kind;
#endif
    };
  }
  if (!jibcontent::addWarpCol) {
    jibcontent::addWarpCol = [](eng::GameObject& go) {
#ifdef PKL_HAVE_WARPCOL
      go.addComponent<WarpCol>();
#else
      go.addComponent<WarpTwinMark>();
#endif
    };
  }
  jibcontent::registerAll();
}

// Sets one direction only: pairing two warps takes a second call with the arguments swapped. A
// null `to` clears the link.
void setWarpTo(eng::GameObject* warp, eng::GameObject* to) {
  if (!warp) return;
#ifdef PKL_HAVE_WARPCOL
  if (auto* w = warp->getComponentInChildren<WarpCol>(true)) w->ToWarp = to ? &to->transform() : nullptr;
#else
  if (auto* w = warp->getComponentInChildren<WarpTwinMark>(true)) w->twin = to;
#endif
}

// Null covers three cases alike: no warp given, no trigger inside it, or a trigger without a twin.
eng::GameObject* warpTo(eng::GameObject* warp) {
  if (!warp) return nullptr;
#ifdef PKL_HAVE_WARPCOL
  auto* w = warp->getComponentInChildren<WarpCol>(true);
  return w && w->ToWarp ? w->ToWarp->gameObject() : nullptr;
#else
  auto* w = warp->getComponentInChildren<WarpTwinMark>(true);
  return w ? w->twin : nullptr;
#endif
}

std::vector<eng::GameObject*> unpairedWarps(eng::GameObject* root) {
  std::vector<eng::GameObject*> out;
  if (!root) return out;
#ifdef PKL_HAVE_WARPCOL
  for (auto* w : root->getComponentsInChildren<WarpCol>(false)) {
    if (!w->isActiveAndEnabled() || w->ToWarp) continue;
    // Lists the enclosing park object, not the trigger's own, so an object holding two unpaired
    // triggers appears twice.
    out.push_back(jibRootOf(w->gameObject()));
  }
#else
  for (auto* w : root->getComponentsInChildren<WarpTwinMark>(false)) {
    if (w->twin) continue;
    out.push_back(jibRootOf(w->gameObject()));
  }
#endif
  return out;
}

void uiSelect(UIEditPark* ui) {
#ifdef PKL_HAVE_EDITPARK
  if (ui) ui->Select();
#else
  (void)ui;
#endif
}
void uiSelectEndUI(UIEditPark* ui) {
#ifdef PKL_HAVE_EDITPARK
  if (ui) ui->SelectEndUI();
#else
  (void)ui;
#endif
}
void uiTapGround(UIEditPark* ui) {
#ifdef PKL_HAVE_EDITPARK
  if (ui) ui->TapGround();
#else
  (void)ui;
#endif
}
void uiEndTex(UIEditPark* ui) {
#ifdef PKL_HAVE_EDITPARK
  if (ui) ui->EndTex();
#else
  (void)ui;
#endif
}
bool uiOnCapture(UIEditPark* ui) {
#ifdef PKL_HAVE_EDITPARK
  return ui && ui->OnCapture();
#else
  (void)ui;
  return false;
#endif
}
void uiUpdateAddBoardInfo(UIEditPark* ui, int idp) {
#ifdef PKL_HAVE_EDITPARK
  if (ui) ui->UpdateAddBoardInfo(idp);
#else
  (void)ui;
  (void)idp;
#endif
}

void message(const std::string& text) {
  eng::Log::info(text);
  skaterlinks::putDialogOk(text, nullptr);
}

}  // namespace parklinks
