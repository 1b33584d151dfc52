// Frame controls as they look: an active frame edit with the shared edit
// over it, an inactive one and a password one, a hint bubble and the frame
// buttons, against their reference picture.
#include <gtest/gtest.h>

#include "client/framecontrols/animated_buttons.h"
#include "client/framecontrols/frame_buttons.h"
#include "client/framecontrols/frame_db_edit.h"
#include "client/framecontrols/hint_label.h"
#include "client/ui/reference_picture_for_tests.h"

namespace kuv {
namespace {

const bool frameControlsFontsPinned = test::PinTestFonts();

template <class T>
T* Place(TWinControl& form, TRect bounds) {
  T* control = form.Own(std::make_unique<T>());
  control->SetParent(&form);
  control->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return control;
}

TEST(FrameControlsPicture, ActiveEditHintBubbleAndButtons) {
  ASSERT_TRUE(frameControlsFontsPinned);
  TWinControl form;
  form.SetBounds(0, 0, 320, 130);
  form.SetColor(clWindow);
  TFrameDBEdit* active = Place<TFrameDBEdit>(form, {10, 10, 150, 31});
  Place<TFrameDBEdit>(form, {10, 40, 150, 61})->SetText("Campo inativo");
  TFrameDBEdit* password = Place<TFrameDBEdit>(form, {10, 70, 150, 91});
  password->SetText("segredo");
  password->SetPasswordChar('*');
  Place<TFlatButtonLookup>(form, {152, 10, 170, 31});
  Place<TFlatButtonExecute>(form, {152, 40, 170, 61});
  Place<THintButton>(form, {152, 70, 170, 91});
  Place<TCloseButton>(form, {175, 100, 187, 112});
  Place<TAddButton>(form, {195, 100, 213, 117});
  THintLabel* hint = Place<THintLabel>(form, {180, 10, 310, 10});
  hint->SetCaption("<b>Dica:</b> informe o nome do cliente");
  hint->SetBounds(180, 10, 130, hint->GetHeight({0, 0, 130, 0}) + THintLabel::kTailHeight);
  form.HandleNeeded();
  active->ActivateAndFocus();
  SharedFrameEdit().SetText("Quillomar");

  TCairoDC actual(form.Width(), form.Height());
  form.PaintTo(actual, 0, 0);
  test::ExpectReferencePicture(actual, "frame-controls");
  FreeSharedFrameEdit();
}

}  // namespace
}  // namespace kuv
