#include "fx/ButtonUD.h"

#include "engine/input.h"
#include "engine/ui.h"

void ButtonUD::Bind(eng::Widget* button) {
  if (!button) return;
  button->onPress = [this] { OnPress(eng::Input::pointerPosition()); };
  button->onRelease = [this](float) { OnRelease(eng::Input::pointerPosition()); };
}

void ButtonUD::OnPress(const eng::Vec2& pointer) {
  posDown = pointer;
  if (ActBtnDown) ActBtnDown();
}

void ButtonUD::OnRelease(const eng::Vec2& pointer) {
  DistanceDrag = pointer - posDown;
  if (ActBtnUp) ActBtnUp();
}
