#pragma once
// TCompoundRowset: the button that stands for a record field (a field of
// type R) in a method frame: "Tabela de " + the field's caption, with a grid
// glyph. A click (or Enter or Space) edits the field's rows in the record
// editor's dialog; when they changed, the field is edited and no longer null.
#include <functional>
#include <string>

#include "client/framecontrols/frame_images.h"
#include "platform/controls/custom_control.h"

namespace kuv {

class TDataSource;

class TCompoundRowset : public TCustomControl {
 public:
  static constexpr int kHeight3D = 21;
  static constexpr int kHeightFlat = 19;
  static constexpr TColor kFrameColor = 0xB99D7F;

  TCompoundRowset();
  ~TCompoundRowset() override;

  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return source_; }
  void SetDataField(const std::string& name);
  const std::string& DataField() const { return field_; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool readOnly);
  // Its own enabled state: the window stays enabled, so that a disabled
  // field's rows can still be looked at (read-only).
  bool Editable() const { return editable_; }
  void SetEditable(bool editable);
  // The 3-D look: 21 pixels high, else 19.
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool on);

  const std::string& Caption() const { return caption_; }
  bool IsNull() const { return null_; }
  bool Edited() const { return edited_; }
  bool Pressed() const { return pressed_; }
  // The pointer is over the button: entering and leaving repaint it.
  bool Hot() const { return hot_; }

  // The record events, with the record field's name; the dialog's editor fires them.
  std::function<void(const std::string& recordName)> OnRecordDataChange, OnRecordDataAfterScroll,
      OnRecordDataDelete;

  void Click() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCompoundRowset");
    TCustomControl::AddClassNames(names);
  }
  void Paint() override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  // The flags and the caption from the data set's field.
  void UpdateCaption();
  void ResetFlags();
  void SetHot(bool hot);

  TDataSource* source_ = nullptr;
  std::string field_;
  std::string caption_;
  bool read_only_ = false;
  bool editable_ = true;
  bool ctl3d_ = true;
  bool null_ = true;
  bool edited_ = false;
  bool pressed_ = false;
  bool hot_ = false;
  TFrameImageRef glyph_;
};

}  // namespace kuv
