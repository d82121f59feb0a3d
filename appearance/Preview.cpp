#include "appearance/Preview.h"

#include "appearance/SkaterEdit.h"
#include "content/Clothing.h"
#include "engine/object.h"
#include "engine/resources.h"

namespace appearance {

// Builds the template parts first and dresses them afterwards, because SetSkater adopts what it
// finds below the root: the body and thin shoes as direct children, the clothes under the man's
// attach point. IsUI must be set before that call, as SetSkater publishes the preview holder just
// once. SetPose comes last, since SetAllTex may replace the body.
SkaterEdit* makePreviewSkater(eng::GameObject& parent, const WearCode::Table& wear) {
  content::registerClothing();
  eng::GameObject* root = eng::GameObject::create("PreviewSkater", &parent.transform());
  auto* edit = root->addComponent<SkaterEdit>();
  edit->IsUI = true;
  eng::GameObject* man = eng::GameObject::create("attachAvaterMan", &root->transform());
  eng::GameObject::create("attachAvaterWomen", &root->transform());
  // The skater template's first look, then the wear on top of it.
  eng::Resources::instantiate("Prefab/chara/person_man_t1p1", &root->transform());
  for (const char* part : {"hair_m2", "tops_m1_tp0", "pants_m2"})
    eng::Resources::instantiate(std::string("Prefab/chara/") + part, &man->transform());
  eng::Resources::instantiate("Prefab/chara/shoes_thin", &root->transform());
  edit->SetSkater();
  edit->SetAllTex(wear);
  edit->SetPose();
  return edit;
}

}  // namespace appearance
