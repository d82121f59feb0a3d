#include "fx/ButtonUD.h"

#include "engine/ui.h"

void ButtonUD::Bind(eng::Widget* button) {
  if (!button) return;
  // The widget keeps where the gesture started and how far it went.
  button->onPress = [this, button] { OnPress(button->pressPosition); };
  button->onRelease = [this, button](float) { OnRelease(button->pressPosition + button->dragDelta); };
}

void ButtonUD::OnPress(const eng::Vec2& pointer) {
  posDown = pointer;
  if (ActBtnDown) ActBtnDown();
}

void ButtonUD::OnRelease(const eng::Vec2& pointer) {
  DistanceDrag = pointer - posDown;
  if (ActBtnUp) ActBtnUp();
}
