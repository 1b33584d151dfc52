#pragma once
// TStatusPanel: a busy overlay laid over a control: a frozen picture of the
// control (veiled dark unless Light), five dots running around a 50 x 50 ring
// in its middle, and an optional "Cancelar" button 5 pixels below the ring.
// While attached it takes its parent's resize event (and gives it back), so
// that with FitOwner it keeps the owner's bounds.
#include <memory>

#include "platform/controls/custom_control.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {

class TLinkButton;

// One dot of the ring at an animation step: its angle in degrees and radius.
struct TStatusDot {
  int Step;  // the dot's own step, (Counter - 2 i²) mod 100, signed as Counter
  double Angle;
  double Radius;
};
TStatusDot StatusPanelDot(int counter, int index);

class TStatusPanel : public TCustomControl {
 public:
  static constexpr int kRingSize = 50;
  static constexpr int kDotCount = 5;
  static constexpr uint32_t kTickMs = 15;
  static constexpr TColor kLightDotColor = 15385706;

  // Parents itself to owner's parent (owner itself when it has none); the
  // caller owns it.
  TStatusPanel(TWinControl* owner, bool noSnapshot, bool light, bool animate, bool fitOwner, bool showCancel);
  ~TStatusPanel() override;

  int Counter() const { return counter_; }
  void SetCounter(int counter) { counter_ = counter; }
  // The ring square in client coordinates.
  TRect RingRect() const;
  TCairoDC* Snapshot() const { return snapshot_.get(); }
  TLinkButton* CancelButton() const { return button_; }
  TNotifyEvent OnCancel;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TStatusPanel");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void BoundsChanged() override;
  void ParentChanged() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void TakeSnapshot();
  void FitToOwner();
  void PlaceButton();
  void DrawDots(TDeviceContext& dc, TPoint ringAt);
  void Detach();

  TWinControl* owner_;
  const bool noSnapshot_, light_, animate_, fitOwner_, showCancel_;
  std::unique_ptr<TCairoDC> snapshot_;
  std::unique_ptr<TCairoDC> ringBuffer_;
  int counter_ = 0;
  TLinkButton* button_;
  TWinControl* attachedTo_ = nullptr;
  TNotifyEvent keptResize_;
};

}  // namespace kuv
