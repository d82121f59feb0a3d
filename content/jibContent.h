// Park object content: the templates of every park object kind, the material table with
// its textures under "Texture/jib/", the floor textures, the editor's cursor and
// drag-cylinder models, and the built-in battle park text. All made in code.
//
// The catalog of kinds (shape, size, grind lines, roles) is docs/park-objects.md.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/object.h"

namespace jibcontent {

// Registers everything once per resource registry (safe to call again).
void registerAll();

// "Prefab/jib/005", "Prefab/jib/508" ...
std::string templatePath(int id);
// Kinds that have a template: 0-44, 56, 57, 59-99, 500-549.
bool hasKind(int id);
std::vector<int> allKinds();

// The material table, in id order. Materials on templates are copies of these entries
// (same name), so an object's material can be matched back to its id by name.
const std::vector<std::string>& materialNames();
eng::Material material(int id);

// Makes the material and floor pictures ahead of registerAll(), on any thread (the
// desktop does it while the window opens); registerAll() then takes them instead of
// making its own.
void prepareMaterialTextures();

// Floor textures "Texture/jib/floor_00" ... "floor_09".
constexpr int kFloorCount = 10;
std::string floorTexturePath(int n);

// Editor models.
constexpr const char* kCursorMove = "Prefab/editor/cursorMove";
constexpr const char* kCursorRot = "Prefab/editor/cursorRot";
constexpr const char* kCursorRotHoriz = "Prefab/editor/cursorRotHoriz";
constexpr const char* kCursorScale = "Prefab/editor/cursorScale";
constexpr const char* kCursorScaleAll = "Prefab/editor/cursorScaleAll";
constexpr const char* kDragCylinders = "Prefab/editor/goCys";
constexpr const char* kGround = "Prefab/park/ground";
constexpr const char* kBackfield = "Prefab/park/backfield";

// The game classes that grind volumes and warp triggers need live above the content
// library; the park code installs these before the templates are first built.
// kind: 1 EDGE, 2 PIPE, 3 RAIL, 4 BOOST.
extern std::function<void(eng::GameObject& volume, int kind)> addGrindCol;
extern std::function<void(eng::GameObject& trigger)> addWarpCol;

// The built-in battle park (89 records).
const std::string& battleParkText();

}  // namespace jibcontent
