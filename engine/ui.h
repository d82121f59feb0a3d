// The retained UI widget tree, laid out in a 1920 x 1080 reference space (y down)
// scaled to the window. Screens are built in code; which panels are visible is the
// screen state. Tests press buttons by widget name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics.h"

namespace eng {

enum class WidgetKind { Panel, Image, Text, Button, Slider, TextInput, Scroll };

// Anchor of a widget inside its parent: where its position is measured from.
enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Stretch };

enum class TextAlign { Left, Center, Right };

class Widget {
 public:
  Widget(WidgetKind kind, std::string name);
  virtual ~Widget() = default;

  WidgetKind kind;
  std::string name;
  bool visible = true;
  Anchor anchor = Anchor::Center;
  Vec2 position{0};      // offset of the pivot from the anchor point, reference pixels
  Vec2 size{100, 100};   // reference pixels (Stretch: inset from the parent's edges)
  Vec2 pivot{0.5f, 0.5f};
  float scale = 1;
  Color color;
  bool interactable = true;
  bool blocksPointer = true;   // counts as "over a UI control"

  // Image / button look.
  std::string texturePath;
  std::shared_ptr<Texture> texture;

  // Text (Text, Button label, TextInput).
  std::string text;
  float fontSize = 36;
  Color textColor{0.1f, 0.1f, 0.1f, 1};
  TextAlign align = TextAlign::Center;

  // Slider value in [min, max].
  float value = 0, minValue = 0, maxValue = 1;
  // Scroll offset (reference pixels) and content size.
  Vec2 scrollOffset{0};
  Vec2 contentSize{0};
  // TextInput.
  bool focused = false;
  int maxLength = 64;

  // Buttons: click (press and release inside). Press-and-release handlers get the
  // drag distance of the gesture.
  std::function<void()> onClick;
  std::function<void()> onPress;
  std::function<void(float dragDistance)> onRelease;
  std::function<void(float)> onValueChanged;   // slider
  std::function<void(const std::string&)> onTextChanged;
  std::function<void(const std::string&)> onSubmit;
  bool pressed = false;  // being held (drawn pressed)

  Widget* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
  Widget* add(std::unique_ptr<Widget> w);
  Widget* add(WidgetKind kind, const std::string& name);
  void remove(Widget* w);
  void clearChildren();
  // Depth-first by name (first match), including hidden widgets.
  Widget* find(const std::string& name);
  bool visibleInHierarchy() const;

  // Reference-space rectangle (top-left, size) after layout and scale.
  Vec2 worldTopLeft() const;
  Vec2 worldSize() const;
  bool contains(const Vec2& refPoint) const;

  // Width the text wants at its font size (real font metrics when a measurer is set).
  float preferredWidth() const;

 private:
  Widget* parent_ = nullptr;
  std::vector<std::unique_ptr<Widget>> children_;
};

namespace UI {
constexpr float kRefWidth = 1920, kRefHeight = 1080;

// The root of the tree (a Stretch panel over the whole reference space).
Widget& root();
void reset();
Widget* find(const std::string& name);

// Text measurement: the renderer installs one built on the real font; headless uses
// 0.55 x fontSize per Latin character and 1.0 x fontSize per wide (CJK) character.
using Measurer = std::function<float(const std::string& text, float fontSize)>;
void setMeasurer(Measurer m);
float measure(const std::string& text, float fontSize);

// Presses and releases a visible, interactable button by name (tests, input script).
// Returns false when none is found.
bool press(const std::string& name);

// Pointer routing for the frame: hit tests the tree, sets Input::pointerOverUI, and
// runs button / slider / scroll / text-input interaction. Called by the World.
void processPointer();
// Topmost visible interactable widget at a reference point, or nullptr.
Widget* hitTest(const Vec2& refPoint);
// Focused text input gets typed text (the shell calls these from SDL text input).
void typeText(const std::string& utf8);
void backspace();
Widget* focusedInput();
}  // namespace UI

}  // namespace eng
