// One thumbnail of the park edit screen's add board: the template's picture, and either
// how many units are free ("2 / 5", or the size "2.5 m" in grey for unlimited kinds) or,
// when none is left, the coin price.
//
// Widgets (under the add board's grid): "btnThm<k>" button with "imgThm<k>" picture,
// "txHaveNum<k>" stock text, "goCoin<k>" coin icon and "txCoinNum<k>" price.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics.h"

namespace eng {
class Widget;
}
class JibStockInfo;

class UIParkJibAddThm {
 public:
  int id = 0;         // template id
  int numCost = 0;    // price in coins
  int numMax = 0;     // stock, 999 = unlimited
  int numLast = 0;    // units not in use
  float numSize = 0;  // metres

  eng::Widget* btn = nullptr;
  eng::Widget* img = nullptr;
  eng::Widget* goCoin = nullptr;
  eng::Widget* txCoinNum = nullptr;
  eng::Widget* txHaveNum = nullptr;

  // Builds the thumbnail widgets for slot k (template TemplateOfThumb(k)) under `grid`.
  UIParkJibAddThm(eng::Widget* grid, int k, eng::Vec2 pos, eng::Vec2 size);

  // Draws the picture into the "imgThm<k>" image the first time the board shows it
  // (drawing all of them at start-up took a tenth of the time to the first frame).
  void ShowPicture();

  void SetNum(const JibStockInfo& row);
  void showNum();

  // Which template add-board slot k stands for: 511 for 58, 500..510 for 45..55, else k.
  static int TemplateOfThumb(int k);
  // The picture's name: "thm" and the template id in three digits, so characters 3 to 5
  // carry the id ("thm505").
  static std::string PictureName(int idp);
  // The template id a picture name carries in characters 3 to 5, -1 when it does not.
  static int TemplateOfPicture(const std::string& name);
  // The template's picture, drawn once from the real template (a small software view
  // from above and in front, lit, with its materials' colours), kept as the texture
  // "Texture/ui/jibthm/<PictureName>". nullptr when the template does not exist.
  static std::shared_ptr<eng::Texture> Picture(int idp);
};
