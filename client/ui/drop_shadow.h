#pragma once
// TDropShadow: a layered, click-through popup that draws a soft shadow and a
// callout body with an arrow pointing at an anchor rectangle, placed on the
// side of the anchor where it fits on the anchor's monitor, and faded in
// from alpha 80 in steps of 50 every 18 ms of the window clock. It frames a
// hosted form (painted into its picture, and placed on the body) or, without
// one, paints its own content through Paint on the body.
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/controls/custom_control.h"

namespace kuv {

class TCairoDC;
class TCustomForm;

// Where the body sits relative to the anchor.
enum class TShadowSide : uint8_t { below = 1, right = 2, left = 3, above = 4 };

// Where a popup goes for an anchor on the monitors of the desktop: its side,
// the arrow's coordinate, the window's bounds and the body's, all in screen
// coordinates. An anchor on no monitor is placed against a zero rectangle.
struct TShadowPlacement {
  TShadowSide Side = TShadowSide::below;
  int Arrow = 0;
  TRect Window;
  TRect Body;
};
TShadowPlacement PlaceDropShadow(const TRect& anchor, int bodyWidth, int bodyHeight, int innerMargin);

class TDropShadow : public TCustomControl {
 public:
  static constexpr int kShadowMargin = 10;
  static constexpr int kArrowSize = 15;
  static constexpr uint32_t kFadeInterval = 18;
  static constexpr int kFirstAlpha = 80;
  static constexpr int kAlphaStep = 50;

  TDropShadow();
  ~TDropShadow() override;

  // Shows the popup: placed, drawn at alpha 80 and fading in.
  void Popup();
  // Hides the popup and destroys its window.
  void CloseUp();

  const TRect& AnchorRect() const { return anchor_; }
  void SetAnchorRect(const TRect& rect) { anchor_ = rect; }
  int BodyWidth() const { return bodyWidth_; }
  int BodyHeight() const { return bodyHeight_; }
  void SetWidth(int width) { bodyWidth_ = width; }
  void SetHeight(int height) { bodyHeight_ = height; }
  int Opacity() const { return opacity_; }
  void SetOpacity(int opacity) { opacity_ = std::clamp(opacity, 0, 255); }
  int InnerMargin() const { return innerMargin_; }
  void SetInnerMargin(int margin) { innerMargin_ = margin; }
  // The body's colour; a new one drops the picture.
  void SetColor(TColor color);
  // The window that owns the popup's window from the next Popup on: the
  // popup stays above it and goes with it (nullptr: none).
  TWinControl* ParentWindow() const;
  void SetParentWindow(TWinControl* window) { parentWindow_ = window ? window->Handle() : 0; }
  TCustomForm* Form() const { return form_; }
  // The hosted form; its size becomes the body's.
  void SetForm(TCustomForm* form);

  // Results of the last placement, in screen coordinates.
  TShadowSide Side() const { return side_; }
  // The arrow's coordinate along the side facing the anchor (x below and
  // above, y right and left).
  int ArrowPos() const { return arrow_; }
  const TRect& BodyRect() const { return body_; }
  int CurrentAlpha() const { return alpha_; }
  // The rendered window, premultiplied ARGB (nullptr until rendered).
  std::shared_ptr<TCairoDC> Picture() const { return picture_; }

  TNotifyEvent OnShown;
  std::function<void(TControl*, int percent)> OnProgress;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDropShadow");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void BoundsChanged() override;

 private:
  // Creates the window, places it and the hosted form, drops the picture.
  void Prepare();
  void PlaceForm();
  void Render();
  void DrawPicture(TCairoDC& picture);
  void FadeStep();

  TRect anchor_;
  int bodyWidth_ = 0, bodyHeight_ = 0;
  int innerMargin_ = 5;
  int opacity_ = 255;
  int alpha_ = kFirstAlpha;
  TShadowSide side_ = TShadowSide::below;
  int arrow_ = 0;
  TRect body_;
  TCustomForm* form_ = nullptr;
  HWND parentWindow_ = 0;
  std::shared_ptr<TCairoDC> picture_;
  bool ready_ = false;
};

}  // namespace kuv
