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

// How the renderer cuts a widget's colour or picture; hit tests stay the rectangle. Auto
// is the kind's own look (buttons rounded, panels and images square).
enum class WidgetShape { Auto, Square, Rounded, Round };

class Widget {
 public:
  Widget(WidgetKind kind, std::string name);
  virtual ~Widget();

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
  // Counts as "over a UI control" and stops the pointer. Controls (button, slider, text
  // input, scroll, anything with a click handler) always do; panels and images only when
  // they draw something (colour alpha above 0 or a texture), so clear group panels let
  // the pointer through; plain texts never do. Set false to let a control through.
  bool blocksPointer = true;

  // Image / button look.
  std::string texturePath;
  std::shared_ptr<Texture> texture;
  WidgetShape shape = WidgetShape::Auto;
  float cornerRadius = 0;  // reference pixels for Rounded; 0 lets the renderer choose
  // A small picture the renderer paints in code, over the colour: "bolt", "coin", "gem".
  std::string icon;
  // The keyboard / pad highlight is on it (the menu navigator sets it).
  bool highlighted = false;
  // A dialog or a dialog's backdrop: while it is shown, the renderer leaves out the large
  // solid rounded panels drawn before it (other boards and dialogs), so two panels never
  // show one over the other.
  // Only the picture changes; the covered panels keep their state.
  bool modal = false;

  // Text (Text, Button label, TextInput).
  std::string text;
  float fontSize = 36;
  Color textColor{0.1f, 0.1f, 0.1f, 1};
  TextAlign align = TextAlign::Center;

  // Slider value in [min, max]. A slider taller than wide runs upwards (bottom = min).
  float value = 0, minValue = 0, maxValue = 1;
  // Sets the value clamped to the range; onValueChanged runs when it changed (and notify).
  void setValue(float v, bool notify = true);
  // Scroll offset (reference pixels) and content size. Children of a Scroll move up by
  // the offset and are hit only inside it; a drag (past 10 px) or the wheel (60 px a notch)
  // scrolls, clamped to [0, contentSize - view size].
  Vec2 scrollOffset{0};
  Vec2 contentSize{0};
  // TextInput.
  bool focused = false;
  int maxLength = 64;

  // Buttons: click (press and release inside, not turned into a scroll drag).
  // onRelease gets the horizontal drag distance of the gesture: release x - press x in
  // reference pixels (the full vector is in dragDelta). A press inside a button's child
  // (its label, an icon) goes to the button.
  std::function<void()> onClick;
  std::function<void()> onPress;
  std::function<void(float dragDistance)> onRelease;
  std::function<void(float)> onValueChanged;   // slider
  std::function<void(const std::string&)> onTextChanged;
  std::function<void(const std::string&)> onSubmit;
  bool pressed = false;  // being held (drawn pressed)
  Vec2 pressPosition{0};  // where the last press started, reference pixels
  Vec2 dragDelta{0};      // release position - press position of the last gesture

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

// The root of the tree (a clear Stretch panel over the whole reference space).
Widget& root();
// A fresh empty tree (the text measurer stays). Scene loads call it: screens belong to
// their scene.
void reset();
Widget* find(const std::string& name);

// Text measurement: the renderer installs one built on the real font; headless uses
// 0.55 x fontSize per Latin character and 1.0 x fontSize per wide (CJK) character.
using Measurer = std::function<float(const std::string& text, float fontSize)>;
void setMeasurer(Measurer m);
float measure(const std::string& text, float fontSize);

// Presses and releases the first visible, interactable button of this name (tests,
// input script): onPress, onRelease(0), onClick. Returns false when none is found.
bool press(const std::string& name);

// Pointer routing for the frame: hit tests the tree, sets Input::pointerOverUI, and
// runs button / slider / scroll / text-input interaction. Called by the World.
void processPointer();
// Topmost visible interactable widget at a reference point, or nullptr.
Widget* hitTest(const Vec2& refPoint);
// Focused text input gets typed text (the shell calls these from SDL text input).
// Malformed UTF-8 and control characters are dropped; maxLength counts characters.
// A press on a text input focuses it, a press elsewhere takes the focus away; the key
// "Return" (or "Enter", "KeypadEnter") going down submits.
void typeText(const std::string& utf8);
void backspace();
void submit();  // onSubmit with the text, then the input loses focus
Widget* focusedInput();
// Gives a text input the focus (as a press on it would); anything else only unfocuses.
void focus(Widget* input);
}  // namespace UI

}  // namespace eng
