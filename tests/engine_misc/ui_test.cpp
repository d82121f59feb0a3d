/*
 * Checks the widget tree: layout, text width, pointer routing, scrolling and typing. Widgets hang
 * from one global root and belong to their parent, so the raw pointers held here are good until
 * the widget is removed or the tree is reset. Positions are in a 1920 x 1080 reference space with
 * y running down, worked out from the current fields when read. Pointer tests follow one order per
 * frame: beginFrame, then the input setters, then processPointer, which picks the widget, runs its
 * callbacks and reports to Input whether the interface is under the pointer.
 */
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/ui.h"

using namespace eng;

namespace {

struct UIFixture : ::testing::Test {
  void SetUp() override {
    UI::reset();
    // UI::reset keeps the measurer, so one set by an earlier test has to be removed separately.
    UI::setMeasurer(nullptr);
    Input::reset();
  }
  void TearDown() override {
    UI::reset();
    Input::reset();
  }
  // One frame of pointer input followed by the UI's pointer routing.
  void pointer(Vec2 pos, bool held) {
    // This order matters: beginFrame drops the last frame's edges, setPointer makes the new ones,
    // and processPointer reads them.
    Input::beginFrame();
    Input::setPointer(pos, held);
    UI::processPointer();
  }
  // Takes two frames, one with the down edge and one with the up edge, both at the same spot.
  void tap(Vec2 pos) {
    pointer(pos, true);
    pointer(pos, false);
  }
  // The parent owns the new widget and the returned pointer merely refers to it. The default pivot
  // is the widget's middle.
  Widget* make(Widget& parent, WidgetKind k, const std::string& name, Anchor a, Vec2 pos, Vec2 size,
               Vec2 pivot = {0.5f, 0.5f}) {
    Widget* w = parent.add(k, name);
    w->anchor = a;
    w->position = pos;
    w->size = size;
    w->pivot = pivot;
    return w;
  }
};

void expectRect(const Widget* w, Vec2 tl, Vec2 size) {
  EXPECT_NEAR(w->worldTopLeft().x, tl.x, 1e-3f) << w->name;
  EXPECT_NEAR(w->worldTopLeft().y, tl.y, 1e-3f) << w->name;
  EXPECT_NEAR(w->worldSize().x, size.x, 1e-3f) << w->name;
  EXPECT_NEAR(w->worldSize().y, size.y, 1e-3f) << w->name;
}

TEST_F(UIFixture, AnchoredLayoutInReferenceSpace) {
  struct Case {
    Anchor anchor;
    // The anchor gives a point in the parent, pos shifts it and pivot says which part of the
    // widget sits there. BottomRight: (1920, 1080) + (-10, -10) = (1910, 1070), less the full size
    // of 100, gives (1810, 970). For Stretch, size is instead a margin on both sides: 1920 - 2 *
    // 10 = 1900.
    Vec2 pos, size, pivot;
    // The scaled size is what the pivot divides: 100 at scale 2 is 200, so a centred widget starts
    // at 960 - 0.5 * 200 = 860.
    float scale;
    Vec2 tl, worldSize;
  } cases[] = {
      {Anchor::TopLeft, {10, 20}, {100, 50}, {0, 0}, 1, {10, 20}, {100, 50}},
      {Anchor::Center, {0, 0}, {200, 100}, {0.5f, 0.5f}, 1, {860, 490}, {200, 100}},
      {Anchor::Center, {30, -40}, {200, 100}, {0.5f, 0.5f}, 1, {890, 450}, {200, 100}},  // y runs down
      {Anchor::BottomRight, {-10, -10}, {100, 100}, {1, 1}, 1, {1810, 970}, {100, 100}},
      {Anchor::Top, {0, 0}, {100, 40}, {0.5f, 0}, 1, {910, 0}, {100, 40}},
      {Anchor::Right, {0, 0}, {100, 40}, {1, 0.5f}, 1, {1820, 520}, {100, 40}},
      {Anchor::BottomLeft, {5, 0}, {100, 40}, {0, 1}, 1, {5, 1040}, {100, 40}},
      {Anchor::Stretch, {0, 0}, {10, 20}, {0.5f, 0.5f}, 1, {10, 20}, {1900, 1040}},
      {Anchor::Center, {0, 0}, {100, 100}, {0.5f, 0.5f}, 2, {860, 440}, {200, 200}},  // scales about its pivot
      {Anchor::TopLeft, {0, 0}, {100, 100}, {0, 0}, 0.5f, {0, 0}, {50, 50}},
  };
  int i = 0;
  for (const Case& c : cases) {
    Widget* w = make(UI::root(), WidgetKind::Panel, "case" + std::to_string(i++), c.anchor, c.pos, c.size, c.pivot);
    w->scale = c.scale;
    expectRect(w, c.tl, c.worldSize);
  }
}

TEST_F(UIFixture, ChildrenLayOutInsideTheirScaledParent) {
  Widget* parent = make(UI::root(), WidgetKind::Panel, "Parent", Anchor::Center, {0, 0}, {400, 200});
  parent->scale = 0.5f;
  expectRect(parent, {860, 490}, {200, 100});
  // Offsets and sizes of children shrink with the parent: 860 + 100 * 0.5 = 910 across, 490 + 50 =
  // 540 down, and 40 * 0.5 = 20 for the size.
  Widget* child = make(*parent, WidgetKind::Image, "Child", Anchor::TopLeft, {100, 100}, {40, 40}, {0, 0});
  expectRect(child, {910, 540}, {20, 20});
  // The margins are scaled as well, to 10 and 5, which leaves 200 - 2 * 10 = 180 by 100 - 2 * 5 =
  // 90.
  Widget* fill = make(*parent, WidgetKind::Image, "Fill", Anchor::Stretch, {0, 0}, {20, 10});
  expectRect(fill, {870, 495}, {180, 90});
  EXPECT_TRUE(child->contains({915, 545}));
  EXPECT_FALSE(child->contains({905, 545}));
  // Moving the parent moves the child.
  parent->position = {100, 0};
  // No layout call is needed after the change. The parent's own position is not affected by its
  // own scale, so the child moves by the full 100.
  expectRect(child, {1010, 540}, {20, 20});
}

TEST_F(UIFixture, PreferredWidthCountsCharactersNotBytes) {
  struct Case {
    std::string text;
    // Without a measurer a narrow character takes 0.55 of the font size and a wide one the whole
    // of it, so the mixed row gives (2 * 0.55 + 1) * 10 = 21. Bytes that form no valid character
    // count as one narrow character apiece.
    float fontSize, width;
  } cases[] = {
      {"", 20, 0},
      {"Hello", 20, 5 * 0.55f * 20},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 20, 2 * 20},              // two wide CJK characters
      {"ab\xE6\x97\xA5", 10, (2 * 0.55f + 1) * 10},          // mixed
      {"\xE3\x83\x88\xE3\x83\xAA\xE3\x83\x83\xE3\x82\xAF", 36, 4 * 36},  // katakana
      {"caf\xC3\xA9", 10, 4 * 0.55f * 10},                  // an accented letter is one Latin character
      {"abcd\nab", 10, 4 * 0.55f * 10},                     // the widest line
      {"\xFF\xFE", 10, 2 * 0.55f * 10},                     // broken bytes count, never crash
      {"\xE6\x97", 10, 2 * 0.55f * 10},                     // a cut-off sequence
  };
  for (const Case& c : cases) {
    Widget* t = UI::root().add(WidgetKind::Text, "t");
    t->text = c.text;
    t->fontSize = c.fontSize;
    EXPECT_NEAR(t->preferredWidth(), c.width, 1e-3f) << c.text;
  }
  // This measurer counts bytes, so abc at size 2 gives 3 * 2 = 6, unlike the built-in estimate of
  // 3.3.
  UI::setMeasurer([](const std::string& s, float f) { return float(s.size()) * f; });
  EXPECT_FLOAT_EQ(UI::measure("abc", 2), 6);
  UI::reset();  // the measurer stays for the next tree
  EXPECT_FLOAT_EQ(UI::measure("abc", 2), 6);
}

TEST_F(UIFixture, PressByNameFindsTheVisibleInteractableButton) {
  std::vector<std::string> log;
  Widget* hiddenPanel = UI::root().add(WidgetKind::Panel, "HiddenScreen");
  // The button inside keeps its own visible flag; the hidden panel above it is what makes press
  // pass it over, although it comes first in the tree.
  hiddenPanel->visible = false;
  Widget* hidden = hiddenPanel->add(WidgetKind::Button, "Back");
  hidden->onClick = [&] { log.push_back("hidden"); };
  Widget* shown = UI::root().add(WidgetKind::Button, "Back");
  shown->onPress = [&] { log.push_back("press"); };
  shown->onRelease = [&](float d) { log.push_back("release " + std::to_string(int(d))); };
  shown->onClick = [&] { log.push_back("click"); };
  Widget* off = UI::root().add(WidgetKind::Button, "Off");
  off->interactable = false;
  off->onClick = [&] { log.push_back("off"); };

  EXPECT_TRUE(UI::press("Back"));
  // Pressing by name runs a whole gesture without a pointer: press, release with no drag, then
  // click.
  EXPECT_EQ(log, (std::vector<std::string>{"press", "release 0", "click"}));
  EXPECT_EQ(shown->dragDelta, Vec2(0));
  EXPECT_FALSE(UI::press("Off"));
  EXPECT_FALSE(UI::press("Missing"));
  shown->visible = false;
  EXPECT_FALSE(UI::press("Back"));
  EXPECT_EQ(log.size(), 3u);
  // With two widgets of the same name, find returns the first in the tree whether or not it can be
  // seen, while press looks for one that is visible and interactable.
  EXPECT_EQ(UI::find("Back"), hidden);  // find sees hidden widgets too
}

TEST_F(UIFixture, PointerOverUIFollowsWhatCatchesThePointer) {
  Widget* group = make(UI::root(), WidgetKind::Panel, "Group", Anchor::Stretch, {0, 0}, {0, 0});
  // The group covers the whole screen, so with a solid colour it would catch the pointer
  // everywhere and the rows expecting false would fail.
  group->color.a = 0;  // a clear group panel
  Widget* bg = make(*group, WidgetKind::Panel, "Bg", Anchor::TopLeft, {0, 0}, {200, 200}, {0, 0});
  Widget* label = make(*group, WidgetKind::Text, "Label", Anchor::TopLeft, {300, 0}, {200, 200}, {0, 0});
  label->text = "hi";
  Widget* btn = make(*group, WidgetKind::Button, "Btn", Anchor::TopLeft, {600, 0}, {200, 200}, {0, 0});
  Widget* through = make(*group, WidgetKind::Image, "Through", Anchor::TopLeft, {900, 0}, {200, 200}, {0, 0});
  // Images catch the pointer by default; this flag lets it through.
  through->blocksPointer = false;
  (void)bg;
  (void)btn;
  struct Case {
    Vec2 at;
    bool over;
  } cases[] = {{{100, 100}, true}, {{400, 100}, false}, {{700, 100}, true}, {{1000, 100}, false}, {{1500, 800}, false}};
  for (const Case& c : cases) {
    pointer(c.at, false);
    // Wherever the pointer is over nothing that catches it, processPointer must also clear the
    // flag left by the row before.
    EXPECT_EQ(Input::pointerOverUI(), c.over) << c.at.x;
  }
  EXPECT_EQ(UI::hitTest({700, 100}), btn);
  // Two questions are kept apart: whether the pointer is over the interface, and which widget
  // would act on it.
  EXPECT_EQ(UI::hitTest({100, 100}), nullptr);  // a panel catches the pointer but does nothing
  group->visible = false;
  pointer({700, 100}, false);
  EXPECT_FALSE(Input::pointerOverUI());
}

TEST_F(UIFixture, ButtonsClickAndReportTheirDrag) {
  std::vector<std::string> log;
  Widget* b = make(UI::root(), WidgetKind::Button, "Btn", Anchor::TopLeft, {100, 100}, {200, 100}, {0, 0});
  // The label covers the whole button, but text does not catch the pointer, so presses still reach
  // the button below.
  Widget* label = make(*b, WidgetKind::Text, "Label", Anchor::Stretch, {0, 0}, {0, 0});
  label->text = "Go";
  b->onPress = [&] { log.push_back("press"); };
  b->onRelease = [&](float d) { log.push_back("release " + std::to_string(int(d))); };
  b->onClick = [&] { log.push_back("click"); };

  struct Case {
    std::vector<Vec2> path;  // press at the first, release at the last
    // The button spans x 100 to 300. The drag is the last x less the first, so 250 - 150 = 100 and
    // 120 - 250 = -130. A release outside is still reported, but without a click.
    std::vector<std::string> expected;
  } cases[] = {
      {{{150, 150}, {150, 150}}, {"press", "release 0", "click"}},
      {{{150, 150}, {180, 150}, {250, 160}}, {"press", "release 100", "click"}},
      {{{250, 150}, {200, 150}, {120, 150}}, {"press", "release -130", "click"}},
      {{{150, 150}, {400, 150}}, {"press", "release 250"}},  // released outside: no click
      {{{50, 50}, {150, 150}}, {}},                           // pressed outside
  };
  for (const Case& c : cases) {
    log.clear();
    // All points but the last are frames with the pointer held; the release happens at the last
    // one.
    for (size_t i = 0; i + 1 < c.path.size(); ++i) {
      pointer(c.path[i], true);
      // An empty expectation means the press began outside, and then the button must not show as
      // pressed.
      if (i == 0) { EXPECT_EQ(b->pressed, c.expected.size() > 0); }
    }
    pointer(c.path.back(), false);
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(log, c.expected) << c.path.size();
  }
  // The fifth gesture began outside and left the value alone, so this is the fourth one's 400 -
  // 150 = 250.
  EXPECT_EQ(b->dragDelta, (Vec2{250, 0}));  // of the last gesture that pressed it

  // A quick tap inside one frame still clicks.
  log.clear();
  Input::beginFrame();
  Input::setPointer({150, 150}, true);
  Input::setPointer({150, 150}, false);
  // Both edges arrive in a single call, so the press has to be handled before the release.
  UI::processPointer();
  EXPECT_EQ(log, (std::vector<std::string>{"press", "release 0", "click"}));

  // Disabled or covered buttons take nothing.
  log.clear();
  b->interactable = false;
  tap({150, 150});
  b->interactable = true;
  // Added to the root after the button, so it lies on top: later siblings cover earlier ones.
  Widget* cover = make(UI::root(), WidgetKind::Panel, "Cover", Anchor::TopLeft, {0, 0}, {400, 400}, {0, 0});
  tap({150, 150});
  EXPECT_TRUE(log.empty());
  cover->visible = false;
  tap({150, 150});
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(UIFixture, AButtonRemovedWhilePressedIsForgotten) {
  Widget* panel = make(UI::root(), WidgetKind::Panel, "Panel", Anchor::Stretch, {0, 0}, {0, 0});
  Widget* b = make(*panel, WidgetKind::Button, "Btn", Anchor::TopLeft, {0, 0}, {100, 100}, {0, 0});
  bool clicked = false;
  // This deletes the panel and with it the button whose callback is running. From then on b
  // dangles, which is why the test looks the button up by name.
  b->onPress = [&] { UI::root().remove(panel); };
  b->onClick = [&] { clicked = true; };
  pointer({50, 50}, true);
  EXPECT_EQ(UI::find("Btn"), nullptr);
  pointer({50, 50}, false);
  // The release must not be delivered through a remembered pointer to the deleted button.
  EXPECT_FALSE(clicked);
  EXPECT_EQ(UI::find("Btn"), nullptr);
}

TEST_F(UIFixture, SlidersFollowThePointer) {
  std::vector<float> seen;
  Widget* h = make(UI::root(), WidgetKind::Slider, "H", Anchor::TopLeft, {100, 100}, {200, 20}, {0, 0});
  h->minValue = 10;
  h->maxValue = 20;
  h->value = 10;
  h->onValueChanged = [&](float v) { seen.push_back(v); };
  make(*h, WidgetKind::Image, "Knob", Anchor::Left, {0, 0}, {20, 20});  // the knob passes the press on
  pointer({150, 110}, true);
  // x = 150 is (150 - 100) / 200 = 0.25 of the way along, and 10 + 0.25 * (20 - 10) = 12.5.
  EXPECT_NEAR(h->value, 12.5f, 1e-4f);
  pointer({250, 300}, true);  // leaving the slider keeps dragging it
  EXPECT_NEAR(h->value, 17.5f, 1e-4f);
  pointer({900, 300}, true);
  EXPECT_NEAR(h->value, 20, 1e-4f);
  pointer({900, 300}, false);
  // Releasing at the same place adds no entry: the callback reports changes of the value, not
  // pointer events.
  EXPECT_EQ(seen, (std::vector<float>{12.5f, 17.5f, 20}));
  pointer({150, 110}, false);  // hovering does nothing
  EXPECT_NEAR(h->value, 20, 1e-4f);

  // Being taller than wide makes this slider run upright. Its range was not set and is 0 to 1.
  Widget* v = make(UI::root(), WidgetKind::Slider, "V", Anchor::TopLeft, {500, 100}, {20, 200}, {0, 0});
  pointer({510, 250}, true);  // upright: the bottom is the minimum
  // y = 250 is 150 below the top of a 200 high slider, so 50 / 200 = 0.25 remains from the bottom.
  EXPECT_NEAR(v->value, 0.25f, 1e-4f);
  pointer({510, 250}, false);

  // Values set by code are clamped to the range just as dragged ones are.
  v->setValue(5);
  EXPECT_FLOAT_EQ(v->value, 1);
}

TEST_F(UIFixture, ScrollsByWheelAndByDragWithinTheirContent) {
  Widget* s = make(UI::root(), WidgetKind::Scroll, "List", Anchor::TopLeft, {0, 0}, {400, 400}, {0, 0});
  // The greatest offset is content less view: 1000 - 400 = 600 down and 400 - 400 = 0 across.
  s->contentSize = {400, 1000};
  Widget* item = make(*s, WidgetKind::Button, "Item", Anchor::TopLeft, {0, 500}, {400, 100}, {0, 0});
  int clicks = 0;
  item->onClick = [&] { ++clicks; };

  struct Wheel {
    // One unit of wheel moves 60, and negative delta goes down the list. -1 gives 60, -2 more
    // gives 180, 3 back gives 0, and -20 would give 1200 but stops at 600.
    float delta, offset;
  } wheels[] = {{-1, 60}, {-2, 180}, {3, 0}, {1, 0}, {-20, 600}};
  for (const Wheel& w : wheels) {
    Input::beginFrame();
    Input::setPointer({200, 200}, false);
    Input::addScroll(w.delta);
    UI::processPointer();
    EXPECT_FLOAT_EQ(s->scrollOffset.y, w.offset) << w.delta;
  }
  EXPECT_FLOAT_EQ(s->scrollOffset.x, 0);  // content as wide as the view: no sideways scroll

  s->scrollOffset = {0, 0};
  // The item below the view cannot be hit through the clipped area.
  tap({200, 550});
  // The item covers y 500 to 600, so the tap lies inside its rectangle, but the view ends at 400.
  EXPECT_EQ(clicks, 0);

  s->scrollOffset = {0, 300};  // item now at y 200 .. 300
  expectRect(item, {0, 200}, {400, 100});
  tap({200, 250});
  EXPECT_EQ(clicks, 1);

  // Dragging on the item scrolls the list and takes the click away.
  pointer({200, 250}, true);
  pointer({200, 245}, true);  // within the slop: no scroll yet
  EXPECT_FLOAT_EQ(s->scrollOffset.y, 300);
  pointer({200, 150}, true);
  // Once past the slop the whole way from the press counts: 300 + (250 - 150) = 400, so the first
  // 5 units are not lost.
  EXPECT_FLOAT_EQ(s->scrollOffset.y, 400);
  pointer({200, 100}, false);
  // Movement that arrives together with the release still scrolls: 300 + (250 - 100) = 450.
  EXPECT_FLOAT_EQ(s->scrollOffset.y, 450);
  // At offset 450 the item covers y 50 to 150, so the release at 100 was on it. The drag alone
  // cancelled the click.
  EXPECT_EQ(clicks, 1);
  // Dragging far past the end clamps.
  pointer({200, 300}, true);
  pointer({200, -2000}, false);
  // From 450 the drag asks for 450 + 2300 = 2750, which is held at 600.
  EXPECT_FLOAT_EQ(s->scrollOffset.y, 600);
}

TEST_F(UIFixture, TextInputTakesFocusAndTyping) {
  Widget* in = make(UI::root(), WidgetKind::TextInput, "Name", Anchor::TopLeft, {0, 0}, {400, 80}, {0, 0});
  // Counts characters; one Chinese character uses up one place although it takes three bytes.
  in->maxLength = 5;
  std::vector<std::string> changes, submits;
  in->onTextChanged = [&](const std::string& t) { changes.push_back(t); };
  in->onSubmit = [&](const std::string& t) { submits.push_back(t); };

  UI::typeText("ignored");  // nothing focused
  EXPECT_EQ(in->text, "");
  tap({100, 40});
  EXPECT_TRUE(in->focused);
  EXPECT_EQ(UI::focusedInput(), in);

  struct Step {
    // The rows continue one text. Typing beyond the limit keeps what fits: ab plus cdefg gives
    // abcde, and the rest is dropped.
    std::string typed;
    bool back;
    std::string text;
  } steps[] = {
      {"ab", false, "ab"},
      {"\x01\n\t", false, "ab"},                        // control characters are dropped
      {"\xFF", false, "ab"},                            // so are broken bytes
      {"\xE6\x97\xA5", false, "ab\xE6\x97\xA5"},        // one character of three bytes
      {"", true, "ab"},                                 // backspace takes the whole character
      {"cdefg", false, "abcde"},                        // five characters at most
      {"\xE6\x97\xA5", false, "abcde"},
      {"", true, "abcd"},
      {"\xE6\x97\xA5", false, "abcd\xE6\x97\xA5"},      // maxLength counts characters, not bytes
  };
  for (const Step& s : steps) {
    if (s.back) UI::backspace();
    else UI::typeText(s.typed);
    EXPECT_EQ(in->text, s.text);
  }
  EXPECT_EQ(changes.back(), in->text);

  Input::beginFrame();
  // Submitting reacts to the key going down in this frame, so beginFrame has to come first and the
  // key is released again below.
  Input::setKey("Return", true);
  UI::processPointer();
  Input::setKey("Return", false);
  EXPECT_EQ(submits, std::vector<std::string>{"abcd\xE6\x97\xA5"});
  EXPECT_FALSE(in->focused);
  EXPECT_EQ(UI::focusedInput(), nullptr);

  tap({100, 40});
  EXPECT_TRUE(in->focused);
  tap({1000, 900});  // a press elsewhere takes the focus away
  EXPECT_FALSE(in->focused);
  tap({100, 40});
  in->visible = false;
  // Focus is checked against visibility when asked for, so hiding the input is enough and no
  // separate call to drop the focus is needed.
  EXPECT_EQ(UI::focusedInput(), nullptr);  // a hidden input cannot be typed into
  UI::typeText("x");
  EXPECT_EQ(in->text, "abcd\xE6\x97\xA5");
}

TEST_F(UIFixture, TreeEditing) {
  Widget* a = UI::root().add(WidgetKind::Panel, "A");
  Widget* b = a->add(WidgetKind::Panel, "B");
  b->add(WidgetKind::Text, "C");
  EXPECT_EQ(UI::find("C")->parent(), b);
  EXPECT_EQ(b->parent(), a);
  a->visible = false;
  // The answer depends on all ancestors: C's own flag was not touched, yet hiding A hides it.
  EXPECT_FALSE(UI::find("C")->visibleInHierarchy());
  a->visible = true;
  EXPECT_TRUE(UI::find("C")->visibleInHierarchy());
  auto loose = std::make_unique<Widget>(WidgetKind::Image, "Loose");
  Widget* raw = loose.get();
  // Ownership moves into the tree while the widget stays at the same address, so raw remains
  // usable.
  EXPECT_EQ(a->add(std::move(loose)), raw);
  EXPECT_EQ(a->children().size(), 2u);
  // Removing a widget destroys everything below it, so C goes too and b must not be used again.
  a->remove(b);
  EXPECT_EQ(UI::find("C"), nullptr);
  a->clearChildren();
  EXPECT_TRUE(a->children().empty());
  UI::reset();
  EXPECT_EQ(UI::find("A"), nullptr);
  EXPECT_TRUE(UI::root().children().empty());
}

}  // namespace
