#pragma once
// ThlDBImage: shows and edits the picture of a blob field. An image control
// fills its client area and draws; the blob is read through the image
// control's load-from-stream and written back as a compressed image
// container of the source picture. A popup menu opens a picture file,
// captures one from the scanner source, cuts, copies, pastes, deletes and
// zooms; every action that changes the picture first asks the data link to
// edit and does nothing when it cannot.
#include <cstdint>
#include <string>

#include "client/ui/dm_image.h"
#include "client/ui/hl_field_data_link.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/scroll_box.h"

namespace kuv {

class TDataSource;

class ThlDBImage : public TCustomControl {
 public:
  // The popup menu's items by index (2 is the separator).
  enum TMenuAction : int32_t { maOpen = 0, maCapture = 1, maCut = 3, maCopy = 4, maPaste = 5, maDelete = 6, maZoom = 7 };

  ThlDBImage();
  ~ThlDBImage() override;

  const std::string& DataField() const { return dataLink_.FieldName(); }
  void SetDataField(const std::string& name) { dataLink_.SetFieldName(name); }
  TDataSource* DataSource() const { return dataLink_.DataSource(); }
  void SetDataSource(TDataSource* source) { dataLink_.SetDataSource(source); }
  bool ReadOnly() const { return dataLink_.ReadOnly(); }
  void SetReadOnly(bool readOnly) { dataLink_.SetReadOnly(readOnly); }
  bool AutoDisplay() const { return autoDisplay_; }
  // Turning it on loads the picture at once.
  void SetAutoDisplay(bool on);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  bool Center() const { return center_; }
  void SetCenter(bool on);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);
  bool QuickDraw = true;
  uint32_t MaxSize() { return image_->MaxSize(); }
  void SetMaxSize(uint32_t size) { image_->SetMaxSize(size); }
  TdmImage& Image() const { return *image_; }
  TPopupMenu& PopupMenu() const { return *popup_; }
  ThlFieldDataLink& DataLink() { return dataLink_; }
  TField* Field() const { return dataLink_.Field(); }
  bool PictureLoaded() const { return pictureLoaded_; }

  void Open();
  void Capture();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void Delete();
  void Zoom();
  // The record's picture into the image control; raises "Imagem inválida!"
  // for a blob the manager cannot read.
  void LoadPicture();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("ThlDBImage");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void AdjustClientRect(TRect& rect) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  void DoEnter() override;
  void DoExit() override;

 private:
  void MenuClick(TMenuItem& item);
  void PictureChanged();
  void UpdateData();
  void DataChange();
  // The picture-changing actions: nothing when the link cannot edit.
  bool CanChange() { return dataLink_.Edit(); }

  ThlFieldDataLink dataLink_;
  TdmImage* image_;
  TPopupMenu* popup_;
  bool autoDisplay_ = true, center_ = true, stretch_ = false, pictureLoaded_ = false;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
};

}  // namespace kuv
