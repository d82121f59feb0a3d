/*
 * Draws the wardrobe's small pictures on the CPU. Item and Variant apply one change to a copy of
 * the live clothes and describe the result as layers, each with a model, its textures and the
 * bones to show. Render loads the layers on a temporary stand, collect turns their meshes into
 * world-space triangles, and rasterise draws these with a depth buffer. Colour skips the models
 * and paints a disc. Finished pictures go into one shared cache, so an input that changes a
 * picture must also change its key.
 */
#include "appearance/Thumbnails.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "appearance/Avater.h"
#include "content/Clothing.h"
#include "content/ClothingParts.h"
#include "content/SkaterModel.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace Thumbnails {

namespace {

using eng::Mat4;
using eng::Vec2;
using eng::Vec3;

// Entries stay until Clear is called; there is no size limit.
std::map<std::string, std::shared_ptr<eng::Texture>>& cache() {
  static std::map<std::string, std::shared_ptr<eng::Texture>> c;
  return c;
}

// One triangle ready to draw, with a single normal for the whole face. tex is borrowed and may be
// null, in which case colour alone is used.
struct Tri {
  Vec3 p[3];
  Vec2 uv[3];
  Vec3 n;
  const eng::Image* tex;
  eng::Color colour;
};

// Nearest-pixel lookup, tinted by base. Coordinates repeat outside 0 to 1, so u = 1.25 reads the
// same place as 0.25.
eng::Color sample(const eng::Image* img, Vec2 uv, eng::Color base) {
  if (!img || img->width == 0) return base;
  float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
  int x = std::clamp(int(u * float(img->width)), 0, img->width - 1);
  // The clamp is needed at the edge: with height 64, v = 0 gives row 64, which becomes 63.
  int y = std::clamp(int((1.f - v) * float(img->height)), 0, img->height - 1);  // v = 0 is the bottom row
  const uint8_t* p = &img->rgba[size_t((y * img->width + x) * 4)];
  return eng::Color{float(p[0]) / 255.f * base.r, float(p[1]) / 255.f * base.g, float(p[2]) / 255.f * base.b, 1};
}

// Camera axes of a view; the rider faces +x in model space.
void axes(View view, Vec3& right, Vec3& up, Vec3& fwd) {
  Vec3 eye;
  switch (view) {
    case View::Deck: eye = {0.35f, -1.f, 0.25f}; break;   // from below, to show the graphic
    case View::Feet: eye = {0.6f, 0.35f, 1.f}; break;     // from the side
    default: eye = {1.f, 0.22f, 0.42f}; break;            // in front, a little to the side
  }
  fwd = glm::normalize(-eye);
  // The deck is seen almost straight along the y axis, where y as the up direction would leave the
  // cross product close to zero, so x takes its place.
  Vec3 worldUp = view == View::Deck ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  right = glm::normalize(glm::cross(worldUp, fwd));
  up = glm::cross(fwd, right);
}

// Appends the object's triangles to out, choosing a picture for each sub-mesh. Objects without a
// renderer or mesh add nothing.
void collect(eng::GameObject& go, const std::vector<std::string>& textures, std::vector<Tri>& out) {
  auto* r = go.getComponent<eng::MeshRenderer>();
  if (!r || !r->mesh) return;
  const Mat4 m = go.transform().localToWorld();
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  const eng::Mesh& mesh = *r->mesh;
  for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
    const eng::Image* img = nullptr;
    eng::Color base{1, 1, 1, 1};
    // textures[s] belongs to sub-mesh s, so the order of a layer's textures matters. An empty or
    // absent entry falls back to the material; a name that finds no texture leaves plain white.
    if (s < textures.size() && !textures[s].empty()) {
      if (auto t = content::clothingTexture(textures[s])) img = &t->image;
    } else if (s < r->materials.size()) {
      base = r->materials[s].color;
      if (r->materials[s].texture) img = &r->materials[s].texture->image;
    }
    const auto& idx = mesh.subMeshes[s].indices;
    // An incomplete group of indices at the end is dropped.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      Tri t;
      for (int k = 0; k < 3; ++k) {
        uint32_t vi = idx[i + size_t(k)];
        t.p[k] = Vec3(m * eng::Vec4(mesh.positions[vi], 1));
        t.uv[k] = vi < mesh.uvs.size() ? mesh.uvs[vi] : Vec2{0};
      }
      // The first corner's normal stands for the whole triangle, which gives flat shading.
      Vec3 n = idx[i] < mesh.normals.size() ? nm * mesh.normals[idx[i]] : Vec3{0, 1, 0};
      t.n = glm::length(n) > 1e-6f ? glm::normalize(n) : Vec3{0, 1, 0};
      t.tex = img;
      t.colour = base;
      out.push_back(t);
    }
  }
}

// One opaque pixel of colour c lit by k.
void put(eng::Image& img, int x, int y, eng::Color c, float k) {
  // There is no bounds check here; callers keep x and y inside the image.
  uint8_t* p = &img.rgba[size_t((y * img.width + x) * 4)];
  // The light factor may exceed 1: full red at 1.04 would be 265, which does not fit a byte.
  p[0] = uint8_t(std::clamp(c.r * k, 0.f, 1.f) * 255.f);
  p[1] = uint8_t(std::clamp(c.g * k, 0.f, 1.f) * 255.f);
  p[2] = uint8_t(std::clamp(c.b * k, 0.f, 1.f) * 255.f);
  p[3] = 255;
}

// An empty bone list means the whole part. With a list, a piece that has no BonePiece is left out.
bool wanted(const content::BonePiece* bp, const std::vector<std::string>& bones) {
  if (bones.empty()) return true;
  return bp && std::find(bones.begin(), bones.end(), bp->bone) != bones.end();
}

std::shared_ptr<eng::Texture> rasterise(const std::vector<Tri>& tris, View view) {
  auto tex = std::make_shared<eng::Texture>();
  eng::Image& img = tex->image;
  img.width = img.height = kSize;
  // Every pixel starts transparent, so an empty triangle list yields a blank picture of the normal
  // size.
  img.rgba.assign(size_t(kSize * kSize * 4), 0);
  if (tris.empty()) return tex;
  Vec3 right, up, fwd;
  axes(view, right, up, fwd);
  // Fit the part into the square, with a margin.
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const Tri& t : tris)
    for (const Vec3& p : t.p) {
      x0 = std::min(x0, glm::dot(p, right));
      x1 = std::max(x1, glm::dot(p, right));
      y0 = std::min(y0, glm::dot(p, up));
      y1 = std::max(y1, glm::dot(p, up));
    }
  // The larger extent sets the scale, so proportions are kept; the small minimum prevents division
  // by zero. A part 0.5 wide and 1 high fills 84 percent of the height and 42 percent of the
  // width.
  const float span = std::max({x1 - x0, y1 - y0, 1e-3f});
  const float scale = float(kSize) * 0.84f / span;
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  std::vector<float> depth(size_t(kSize * kSize), 1e9f);
  const Vec3 light = glm::normalize(Vec3{0.6f, 0.9f, 0.3f} - fwd * 0.6f);
  for (const Tri& t : tris) {
    Vec2 s[3];
    float z[3];
    for (int k = 0; k < 3; ++k) {
      // The vertical term is subtracted because row 0 is the top of the image.
      s[k] = {float(kSize) / 2 + (glm::dot(t.p[k], right) - cx) * scale, float(kSize) / 2 - (glm::dot(t.p[k], up) - cy) * scale};
      z[k] = glm::dot(t.p[k], fwd);
    }
    // Twice the signed area; its sign depends on the winding. Triangles seen edge-on are skipped,
    // since the weights below divide by it.
    const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::fabs(area) < 1e-6f) continue;
    // Faces turned away from the camera are hidden by the ones in front anyway; the light
    // takes the side that faces the camera.
    Vec3 n = glm::dot(t.n, fwd) > 0 ? -t.n : t.n;
    // Brightness runs from 0.45, for sides the light does not reach, up to 1.
    const float lit = 0.45f + 0.55f * std::max(0.f, glm::dot(n, light));
    int minX = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int maxX = std::min(kSize - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int minY = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int maxY = std::min(kSize - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = minY; y <= maxY; ++y)
      for (int x = minX; x <= maxX; ++x) {
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        // Dividing by the signed area makes the weights positive inside the triangle for either
        // winding, so both sides of a face can be drawn.
        float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
        float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float d = w0 * z[0] + w1 * z[1] + w2 * z[2];
        float& db = depth[size_t(y * kSize + x)];
        // Smaller means nearer to the camera; at equal depth the triangle drawn first stays.
        if (d >= db) continue;
        db = d;
        // Plain linear weights are correct for the texture because the projection has no
        // perspective.
        Vec2 uv = t.uv[0] * w0 + t.uv[1] * w1 + t.uv[2] * w2;
        put(img, x, y, sample(t.tex, uv, t.colour), lit);
      }
  }
  return tex;
}

// Covers view, models, textures and bones, with a different separator for each kind. A new Layer
// field that affects the picture has to be added here, or different pictures would share an entry.
std::string keyOf(const std::vector<Layer>& layers, View view) {
  std::string k = std::to_string(int(view));
  for (const Layer& l : layers) {
    k += "|" + l.model;
    for (const auto& t : l.textures) k += "," + t;
    for (const auto& b : l.bones) k += ";" + b;
  }
  return k;
}

std::shared_ptr<eng::Texture> swatch(eng::Color c) {
  auto tex = std::make_shared<eng::Texture>();
  eng::Image& img = tex->image;
  const int n = 32;
  img.width = img.height = n;
  img.rgba.assign(size_t(n * n * 4), 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
      // Leaves the corners transparent: the disc has radius 15 around the centre at 15.5.
      if (dx * dx + dy * dy > 15.f * 15.f) continue;
      put(img, x, y, c, 1.05f - 0.25f * (float(y) / float(n)));  // a little shading
    }
  return tex;
}

}  // namespace

// Returns the cached picture or builds it. A layer whose model does not exist is skipped with a
// warning, and the picture made from the remaining layers is cached all the same.
std::shared_ptr<eng::Texture> Render(const std::vector<Layer>& layers, View view) {
  const std::string key = keyOf(layers, view);
  auto it = cache().find(key);
  if (it != cache().end()) return it->second;
  content::registerClothing();
  // The stand: a skeleton in the rest pose, far from the park.
  eng::GameObject* stand = eng::GameObject::create("ThumbnailStand");
  stand->transform().setPosition({0, -500, 0});
  eng::GameObject* skeleton = nullptr;
  std::vector<Tri> tris;
  for (const Layer& l : layers) {
    eng::GameObject* go = eng::Resources::hasTemplate("Prefab/chara/" + l.model)
                              ? eng::Resources::instantiate("Prefab/chara/" + l.model, &stand->transform())
                              : nullptr;
    if (!go) {
      eng::Log::warning("Thumbnails: no model \"" + l.model + "\"");
      continue;
    }
    const bool isBody = l.model.rfind("person_", 0) == 0;
    if (!isBody) {
      // Clothes have no bones of their own, so the first such layer builds a skeleton that the
      // later ones share. A body layer brings its own.
      if (!skeleton) skeleton = content::buildSkeleton(*stand);
      for (auto* part : go->getComponentsInChildren<content::SkinnedPart>(true)) content::bindPieces(*part, *skeleton);
    }
    std::vector<content::SkinnedPart*> parts = go->getComponentsInChildren<content::SkinnedPart>(true);
    // For the deck view the body serves just to supply its skateboard; the figure itself is not
    // drawn.
    if (isBody && view == View::Deck) {
      for (auto* r : content::skaterParts(*go, "skateboard")) collect(*r->gameObject(), l.textures, tris);
      continue;
    }
    for (auto* part : parts) {
      // A body layer gives its pictures to its "body" part; other parts keep their own.
      const bool mine = !isBody || part->gameObject()->name == "body";
      for (eng::GameObject* piece : part->pieces)
        if (wanted(piece->getComponent<content::BonePiece>(), l.bones))
          collect(*piece, mine ? l.textures : std::vector<std::string>{}, tris);
    }
  }
  stand->setActive(false);
  eng::GameObject::destroy(stand);
  auto tex = rasterise(tris, view);
  tex->path = "thumbnail:" + key;
  cache()[key] = tex;
  return tex;
}

// Textures already handed out live on through their shared pointers; later requests are drawn
// afresh.
void Clear() { cache().clear(); }

namespace {

const char* kBodyModels[5] = {"person_man_t1p1", "person_women_t1p1", "person_robot", "person_skeleton", "person_bear"};

// Just body 1 has the female face; every other body number gets the male one.
std::string skinTexture(int body, int skin, bool face) {
  static const char* kBase[5] = {"male_body", "fema_body", "robo", "skul", "bear"};
  if (face) return std::string("Texture/persons/") + (body == 1 ? "fema_face" : "male_face") + "_c" + std::to_string(skin);
  return std::string("Texture/persons/") + kBase[std::clamp(body, 0, 4)] + "_c" + std::to_string(skin);
}

// The avatar's naming rules applied to a changed copy of its clothes.
Avater scratch(const Avater* live, int sex) {
  Avater a;
  // Without a live avatar the default clothes are used. The sex is set after the copy so that the
  // requested one counts.
  if (live) a.CopyClothes(*live);
  a.numThisPerson = sex;
  return a;
}

// Puts the head item on a body layer limited to the "Head" bone, so the face shows without the
// rest of the figure.
std::vector<Layer> headLayers(const Avater& a) {
  std::vector<Layer> out;
  const int body = a.numThisPerson;
  out.push_back({kBodyModels[body], {skinTexture(body, 2, false), skinTexture(body, 2, true)}, {"Head"}});
  Layer head{a.HeadModelName(), {}, {}};
  if (a.numCurrentTexHeads < 6) {
    head.textures = {a.HairTextureName()};
  } else {
    // The texture order has to follow the sub-meshes of the head model. Items 6 and 7, and the
    // woman's later ones, take hair first; the man's 8 and 9 take headwear first.
    const bool hairFirst = a.numCurrentTexHeads <= 7 || a.numThisPerson == 1;
    head.textures = hairFirst ? std::vector<std::string>{a.HairTextureName(), a.HeadwearTextureName()}
                              : std::vector<std::string>{a.HeadwearTextureName(), a.HairTextureName()};
  }
  out.push_back(head);
  return out;
}

std::vector<Layer> topLayers(const Avater& a) {
  return {{a.TopModelName(), {a.TopTextureName(), a.InnerTextureName()}, {}}};
}

}  // namespace

// Draws one shop item as it would look with the live clothes. Numbers out of range are clamped to
// the nearest item, and a category outside 0 to 4 is drawn as a deck.
std::shared_ptr<eng::Texture> Item(int category, const Avater* live, int sex, int /*body*/, int item) {
  Avater a = scratch(live, std::clamp(sex, 0, 1));
  switch (category) {
    case 0: {
      const int b = std::clamp(item, 0, 4);
      std::vector<Layer> l = {{kBodyModels[b], {skinTexture(b, b <= 1 ? 2 : 0, false), skinTexture(b, 2, true)}, {}}};
      if (b <= 1) {
        // The human bodies in the starting clothes.
        Avater d;
        d.numThisPerson = b;
        if (b == 1) d.numCurrentTexHeads = 4;
        // headLayers also returns the body's head; the name test drops it, because the whole body
        // is already in the list.
        for (Layer& h : headLayers(d))
          if (h.model.rfind("head_", 0) == 0) l.push_back(h);
        l.push_back({d.TopModelName(), {d.TopTextureName()}, {}});
        d.numCurrentTexPants = b == 1 ? 1 : 2;
        l.push_back({d.PantsModelName(), {d.PantsTextureName()}, {}});
      }
      return Render(l, View::Front);
    }
    case 1:
      a.numCurrentTexHeads = std::clamp(item, 0, 9);
      return Render(headLayers(a), View::Head);
    case 2:
      a.numCurrentTexTops = std::clamp(item, 0, 9);
      // A top up to 6 is its own inner layer. From 7 on, the inner texture copied from the live
      // clothes stays visible with the item.
      if (item <= 6) a.InnerTexture = a.numCurrentTexTops;
      return Render(topLayers(a), View::Front);
    case 3:
      a.numCurrentTexPants = std::clamp(item, 0, content::parts::kPantsItems - 1);
      return Render({{a.PantsModelName(), {a.PantsTextureName()}, {}}}, View::Front);
    case 4: {
      a.numCurrentTexShoes = std::clamp(item, 0, 9);
      const std::string tex = a.ShoesTextureName();
      // Items from 5 up use the thin model, and one foot is enough for the picture.
      return Render({{a.numCurrentTexShoes >= 5 ? "shoes_thin" : "shoes_normal", {tex}, {"Foot.R"}}}, View::Feet);
    }
    default:
      a.numCurrentTexDecks = std::clamp(item, 0, 9);
      return Render({{kBodyModels[0], {a.DeckTextureName()}, {}}}, View::Deck);
  }
}

// The colour set depends on what is being coloured: skin or creature colours for the body, hair
// colours while a head item up to 5 is worn, named colours otherwise.
std::shared_ptr<eng::Texture> Colour(int category, const Avater* live, int body, int colour) {
  eng::Color c;
  if (category == 0)
    c = body <= 1 ? content::skinColour(colour) : content::creatureColour(body, colour);
  else if (category == 1 && live && live->numCurrentTexHeads <= 5)
    c = content::hairColour(colour);
  else
    c = content::namedColour(colour);
  // Keyed by the resulting colour, so equal colours share a disc. The prefix keeps these keys
  // apart from Render's, which start with the view number.
  const std::string key = "swatch" + std::to_string(int(c.r * 255)) + "," + std::to_string(int(c.g * 255)) + "," +
                          std::to_string(int(c.b * 255));
  auto it = cache().find(key);
  if (it != cache().end()) return it->second;
  auto t = swatch(c);
  t->path = "thumbnail:" + key;
  cache()[key] = t;
  return t;
}

// Draws the worn head item or top in another type. Which type field changes depends on the item:
// heads 6 and 7 use capType, other heads knitType, tops from 7 outerType, lower tops innerType.
std::shared_ptr<eng::Texture> Variant(int category, const Avater* live, int sex, int variant) {
  Avater a = scratch(live, std::clamp(sex, 0, 1));
  if (category == 1) {
    if (a.numCurrentTexHeads == 6 || a.numCurrentTexHeads == 7)
      a.capType = std::clamp(variant, 0, content::parts::kCapTypes - 1);
    else
      a.knitType = std::clamp(variant, 0, content::parts::kKnitTypes - 1);
    return Render(headLayers(a), View::Head);
  }
  if (a.numCurrentTexTops >= 7)
    a.outerType = std::clamp(variant, 0, content::parts::kTopTypes - 1);
  else
    a.innerType = std::clamp(variant, 0, content::parts::kTopTypes - 1);
  return Render(topLayers(a), View::Front);
}

}  // namespace Thumbnails
