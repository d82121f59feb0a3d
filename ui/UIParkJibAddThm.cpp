/*
 * Builds one add-board thumbnail and draws its picture in software. The constructor only creates
 * widgets and a texture path, so no drawing happens until ShowPicture asks Picture for the
 * texture. Picture instantiates the template, turns its visible meshes into world-space triangles,
 * and hands them to rasterize, which projects, shades and depth-tests them. Finished textures sit
 * in a static map shared by all thumbnails, so a template is drawn once per run. SetNum copies a
 * stock row and lets showNum switch between the stock text and the coin price.
 */
#include "ui/UIParkJibAddThm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "data/DBJib.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "park/JibList.h"
#include "park/ParkLinks.h"
#include "ui/WidgetKit.h"

using eng::Vec3;
using eng::Widget;
using eng::WidgetKind;

namespace {

constexpr int kPic = 128;

// Mean colour of a material as drawn: its texture's average times its colour.
eng::Color meanColour(const eng::Material& m) {
  eng::Color c = m.color;
  std::shared_ptr<eng::Texture> t = m.texture;
  // The path is only a fallback for a material whose texture is not loaded yet; with neither, the
  // plain colour is used.
  if (!t && !m.texturePath.empty()) t = eng::Resources::texture(m.texturePath);
  if (t && !t->image.rgba.empty()) {
    // Plain mean over all texels, with alpha ignored. A red mean of 127.5 gives 0.5, and times a
    // material red of 0.8 that makes 0.4.
    double s[3] = {0, 0, 0};
    size_t n = t->image.rgba.size() / 4;
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) s[k] += t->image.rgba[i * 4 + k];
    c = {float(s[0] / n / 255) * c.r, float(s[1] / n / 255) * c.g, float(s[2] / n / 255) * c.b, 1};
  }
  // Emission acts as a lower limit per channel rather than being added, so a glowing material
  // never gets darker than its glow.
  if (m.emission.a > 0) c = {std::max(c.r, m.emission.r), std::max(c.g, m.emission.g), std::max(c.b, m.emission.b), 1};
  return c;
}

// One world-space triangle with a single flat colour; shading is applied later, in rasterize.
struct Tri {
  Vec3 p[3];
  eng::Color c;
};

// Draws the triangles seen from `dir` (towards the object) into a kPic square, fitted.
std::shared_ptr<eng::Texture> rasterize(const std::vector<Tri>& tris, const std::string& path) {
  auto tex = std::make_shared<eng::Texture>();
  tex->path = path;
  tex->image.width = tex->image.height = kPic;
  // Starts fully transparent. Only covered pixels get alpha 255, so the button colour shows around
  // the object, and an empty triangle list gives a blank picture.
  tex->image.rgba.assign(kPic * kPic * 4, 0);
  if (tris.empty()) return tex;
  const Vec3 fwd = glm::normalize(Vec3{0.55f, -0.6f, 0.75f});
  const Vec3 right = glm::normalize(glm::cross(Vec3{0, 1, 0}, fwd));
  // Already unit length, because fwd and right are perpendicular unit vectors.
  const Vec3 up = glm::cross(fwd, right);
  const Vec3 light = glm::normalize(Vec3{-0.3f, 1.0f, -0.5f});
  float mnx = 1e9f, mny = 1e9f, mxx = -1e9f, mxy = -1e9f;
  for (const Tri& t : tris)
    for (const Vec3& p : t.p) {
      float x = glm::dot(p, right), y = glm::dot(p, up);
      mnx = std::min(mnx, x), mxx = std::max(mxx, x), mny = std::min(mny, y), mxy = std::max(mxy, y);
    }
  // The lower limit keeps the scale finite when all points project onto one spot.
  const float span = std::max({mxx - mnx, mxy - mny, 1e-3f});
  // One scale for both axes keeps proportions, and the 10 spare pixels leave 5 on each side of the
  // longer one. An object 2 wide and 1 high gets k = 118 / 2 = 59, ox = 5 and oy = 34.5.
  const float k = (kPic - 10) / span;
  const float ox = (kPic - (mxx - mnx) * k) * 0.5f, oy = (kPic - (mxy - mny) * k) * 0.5f;
  std::vector<float> depth(kPic * kPic, std::numeric_limits<float>::max());
  for (const Tri& t : tris) {
    Vec3 n = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
    // Collapsed triangles have no normal; normalizing one would divide by zero.
    if (glm::dot(n, n) < 1e-12f) continue;
    n = glm::normalize(n);
    // The absolute value lights both faces alike, so winding does not matter. Shade runs from 0.45
    // edge-on to 1 facing the light.
    float shade = 0.45f + 0.55f * std::fabs(glm::dot(n, light));
    float sx[3], sy[3], sz[3];
    for (int v = 0; v < 3; ++v) {
      sx[v] = ox + (glm::dot(t.p[v], right) - mnx) * k;
      // Flipped, because image rows count downwards while `up` points upwards.
      sy[v] = kPic - (oy + (glm::dot(t.p[v], up) - mny) * k);
      sz[v] = glm::dot(t.p[v], fwd);
    }
    int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    int x1 = std::min(kPic - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    int y1 = std::min(kPic - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    // Twice the signed area on screen. A triangle seen edge-on has almost none and is skipped,
    // since the weights below divide by it.
    float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-6f) continue;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        // Barycentric weights of the pixel centre. Dividing by the signed area makes them positive
        // inside for either winding, so one test serves both.
        float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
        float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        // Depth can be interpolated linearly because the projection has no perspective.
        float z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
        float& d = depth[y * kPic + x];
        // Smaller z is nearer the viewer; on a tie the triangle drawn first stays.
        if (z >= d) continue;
        d = z;
        uint8_t* p = &tex->image.rgba[(y * kPic + x) * 4];
        p[0] = uint8_t(std::clamp(t.c.r * shade, 0.0f, 1.0f) * 255);
        p[1] = uint8_t(std::clamp(t.c.g * shade, 0.0f, 1.0f) * 255);
        p[2] = uint8_t(std::clamp(t.c.b * shade, 0.0f, 1.0f) * 255);
        p[3] = 255;
      }
  }
  return tex;
}

}  // namespace

int UIParkJibAddThm::TemplateOfThumb(int k) {
  if (k == 58) return 511;
  if (k >= 45 && k <= 55) return 455 + k;
  return k;
}

std::string UIParkJibAddThm::PictureName(int idp) {
  char buf[16];
  // Three digits is a minimum width: 7 gives "thm007". Ids must stay below 1000 for
  // TemplateOfPicture to read them back.
  std::snprintf(buf, sizeof buf, "thm%03d", idp);
  return buf;
}

int UIParkJibAddThm::TemplateOfPicture(const std::string& name) {
  // Accepts a full path too: "Texture/ui/jibthm/thm505" is cut to "thm505". The first three
  // characters are not checked, and anything after the sixth is ignored.
  std::string base = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
  if (base.size() < 6) return -1;
  int v = 0;
  for (size_t i = 3; i < 6; ++i) {
    if (base[i] < '0' || base[i] > '9') return -1;
    v = v * 10 + (base[i] - '0');
  }
  return v;
}

std::shared_ptr<eng::Texture> UIParkJibAddThm::Picture(int idp) {
  const std::string path = "Texture/ui/jibthm/" + PictureName(idp);
  // Drawn once per run; the resources keep it for later scenes.
  static std::map<int, std::shared_ptr<eng::Texture>> made;
  // Only finished pictures are stored, so an id that returned nullptr is tried again on the next
  // call.
  if (auto it = made.find(idp); it != made.end()) return it->second;
  parklinks::ensureContent();
  JibList tables;
  const std::string tpl = tables.GetPrefab(idp);
  if (tpl.empty() || !eng::Resources::hasTemplate(tpl) || !eng::World::exists()) return nullptr;
  eng::GameObject* go = eng::Resources::instantiate(tpl);
  if (!go) return nullptr;
  go->transform().setPosition(Vec3{0, -1000, 0});  // out of the way for the one frame it lives
  std::vector<Tri> tris;
  for (auto* r : go->getComponentsInChildren<eng::MeshRenderer>(true)) {
    if (!r->mesh || !r->visible) continue;
    const eng::Mesh& m = *r->mesh;
    for (size_t s = 0; s < m.subMeshes.size(); ++s) {
      // A submesh without a material of its own is drawn in neutral grey.
      eng::Color c = s < r->materials.size() ? meanColour(r->materials[s]) : eng::Color{0.7f, 0.7f, 0.7f, 1};
      const auto& idx = m.subMeshes[s].indices;
      // Indices are read in threes; one or two left over at the end are dropped.
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Tri t;
        t.c = c;
        for (int v = 0; v < 3; ++v) {
          uint32_t j = idx[i + v];
          t.p[v] = j < m.positions.size() ? r->transform().transformPoint(m.positions[j]) : Vec3{0};
        }
        tris.push_back(t);
      }
    }
  }
  // The triangles are copies, so the object can go before they are drawn. Its offset position does
  // not shift the picture, since rasterize fits whatever extents it finds.
  go->setActive(false);
  eng::GameObject::destroy(go);
  auto tex = rasterize(tris, path);
  // Registered under the same path the constructor writes to img->texturePath.
  eng::Resources::registerTexture(path, tex);
  made[idp] = tex;
  return tex;
}

// Widget names use the slot k, while the picture path uses the template id; the two differ for
// some slots.
UIParkJibAddThm::UIParkJibAddThm(Widget* grid, int k, eng::Vec2 pos, eng::Vec2 size) {
  id = TemplateOfThumb(k);
  const std::string n = std::to_string(k);
  btn = grid->add(WidgetKind::Button, "btnThm" + n);
  btn->anchor = eng::Anchor::TopLeft;
  btn->pivot = {0, 0};
  btn->position = pos;
  btn->size = size;
  btn->color = {0.16f, 0.20f, 0.28f, 0.95f};
  img = btn->add(WidgetKind::Image, "imgThm" + n);
  img->anchor = eng::Anchor::Top;
  img->position = {0, size.y * 0.42f};
  // Both sides come from the width, so the square picture is not stretched.
  img->size = {size.x * 0.8f, size.x * 0.8f};
  img->blocksPointer = false;
  img->color = {1, 1, 1, 1};
  img->texturePath = "Texture/ui/jibthm/" + PictureName(id);
  txHaveNum = WidgetKit::addLabel(btn, "txHaveNum" + n, eng::Anchor::Bottom, {0, -22}, {size.x, 40}, 28);
  // The coin and price share the bottom strip with txHaveNum; showNum makes sure only one of the
  // two is visible.
  goCoin = btn->add(WidgetKind::Image, "goCoin" + n);
  goCoin->anchor = eng::Anchor::Bottom;
  goCoin->position = {-size.x * 0.28f, -22};
  goCoin->size = {34, 34};
  goCoin->icon = "coin";
  goCoin->blocksPointer = false;
  txCoinNum = WidgetKit::addLabel(btn, "txCoinNum" + n, eng::Anchor::Bottom, {12, -22}, {size.x * 0.7f, 40}, 28);
  txCoinNum->textColor = {0.98f, 0.82f, 0.3f, 1};
}

void UIParkJibAddThm::ShowPicture() {
  // A failed draw leaves the texture empty, so the next call tries again.
  if (!img->texture) img->texture = Picture(id);
}

void UIParkJibAddThm::SetNum(const JibStockInfo& row) {
  id = row.IdPrefab;
  numCost = row.Cost;
  numMax = row.Stock;
  numLast = row.Remain;
  numSize = row.Size;
  showNum();
}

void UIParkJibAddThm::showNum() {
  if (numLast != 0) {
    txHaveNum->visible = true;
    goCoin->visible = false;
    txCoinNum->visible = false;
    if (numMax == 999) {
      char buf[32];
      // %g drops trailing zeros: 2.5 gives "2.5 m" and 3.0 gives "3 m".
      std::snprintf(buf, sizeof buf, "%g m", static_cast<double>(numSize));
      txHaveNum->text = buf;
      txHaveNum->textColor = {0.62f, 0.62f, 0.62f, 1};
    } else {
      txHaveNum->text = std::to_string(numLast) + " / " + std::to_string(numMax);
      txHaveNum->textColor = {1, 1, 1, 1};
    }
  } else {
    txHaveNum->visible = false;
    goCoin->visible = true;
    txCoinNum->visible = true;
    txCoinNum->text = std::to_string(numCost);
  }
}
