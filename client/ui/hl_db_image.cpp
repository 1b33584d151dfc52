/*
 * Ties a blob field to an inner image control through a data link. When the link reports a new
 * record, DataChange drops pictureLoaded_ and, with automatic display on, LoadPicture reads the
 * blob. User actions arrive by menu, key, window message or double click; the changing ones ask
 * the link to edit, alter the image and call PictureChanged. Nothing is written at that moment:
 * the link later calls UpdateData, which stores the picture, for instance when DoExit asks for it
 * as the focus leaves.
 */
#include "client/ui/hl_db_image.h"

#include <memory>
#include <iterator>

#include "client/ui/image_container.h"
#include "platform/controls/modal_form.h"
#include "platform/controls/open_dialog.h"
#include "platform/core/stream.h"
#include "platform/data/data_source.h"
#include "platform/graphics/scanner_source.h"
#include "platform/graphics/screen.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

// The order must match TMenuAction, because MenuClick chooses the action by the item's index; "-"
// makes the separator at index 2.
constexpr const char* kImageMenuCaptions[] = {"Abrir...", "Capturar", "-", "Cortar", "Copiar", "Colar", "Apagar",
                                              "Zoom"};

}  // namespace

ThlDBImage::ThlDBImage() : dataLink_(this) {
  SetBounds(0, 0, 105, 105);
  SetTabStop(true);
  SetColor(clWindow);
  SetControlStyle(ControlStyle() | csOpaque);
  auto image = std::make_unique<TdmImage>();
  image_ = Own(std::move(image));
  image_->SetAutoSize(false);
  image_->SetAlign(TAlign::alClient);
  image_->SetStretch(true);
  // Mouse hits pass through the image to this control (its menu, its double click).
  TWndMethod imageProc = image_->WindowProc;
  image_->WindowProc = [imageProc](TMessage& message) {
    if (message.Msg == WM_NCHITTEST) {
      message.Result = HTTRANSPARENT;
      return;
    }
    imageProc(message);
  };
  image_->SetParent(this);
  popup_ = Own(std::make_unique<TPopupMenu>());
  for (int32_t i = 0; i < int32_t(std::size(kImageMenuCaptions)); ++i) {
    auto item = std::make_unique<TMenuItem>();
    item->Caption = kImageMenuCaptions[i];
    // The separator takes an index but no name, so later items count one less: "Cortar" at index 3
    // becomes MenuItem2.
    if (!item->IsLine()) item->SetName("MenuItem" + std::to_string(i < maCut ? i : i - 1));
    item->Default = i == maOpen;
    item->OnClick = [this](TMenuItem& clicked) { MenuClick(clicked); };
    popup_->Add(std::move(item));
  }
  dataLink_.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
  dataLink_.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
  dataLink_.OnEditingChange = [this](TFieldDataLink&) { Invalidate(); };
}

ThlDBImage::~ThlDBImage() {
  Destroying();
  // The handlers capture this. They go before the source is detached, so nothing the link reports
  // then reaches a control being destroyed.
  dataLink_.OnDataChange = nullptr;
  dataLink_.OnUpdateData = nullptr;
  dataLink_.OnEditingChange = nullptr;
  dataLink_.SetDataSource(nullptr);
}

// ---- properties -----------------------------------------------------------------------------------

void ThlDBImage::SetAutoDisplay(bool on) {
  if (autoDisplay_ == on) return;
  autoDisplay_ = on;
  if (on) LoadPicture();
}

void ThlDBImage::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  if (HandleAllocated()) DestroyHandle();  // the window is made again with its new edge
  // AdjustClientRect depends on the border, so the inner image must be laid out again: in a
  // control 105 wide it gets 101 with the border and 105 without.
  AlignControls();
  Invalidate();
}

void ThlDBImage::SetCenter(bool on) {
  center_ = on;
  Invalidate();
}

void ThlDBImage::SetStretch(bool on) {
  stretch_ = on;
  Invalidate();
}

void ThlDBImage::AdjustClientRect(TRect& rect) {
  if (borderStyle_ == TBorderStyle::bsSingle) rect = {rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
}

void ThlDBImage::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush = {clWindow, TBrushStyle::bsSolid};
  canvas.FillRect(ClientRect());
  if (borderStyle_ != TBorderStyle::bsSingle) return;
  // The client edge: shadow outside, dark inside, on the top and left.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Pen.Color = clBtnShadow;
  canvas.Rectangle(ClientRect());
  // The highlight goes over the rectangle's right and bottom sides, leaving the shadow colour on
  // the top and left.
  canvas.Pen.Color = clBtnHighlight;
  canvas.MoveTo(Width() - 1, 0);
  canvas.LineTo(Width() - 1, Height() - 1);
  // LineTo leaves out its end point, so aiming at -1 paints column 0 as well.
  canvas.LineTo(-1, Height() - 1);
}

// ---- data -----------------------------------------------------------------------------------------

void ThlDBImage::LoadPicture() {
  TField* field = dataLink_.Field();
  if (pictureLoaded_ || !field || !field->IsBlob()) return;
  std::unique_ptr<TStream> blob = field->DataSet().CreateBlobStream(*field, TBlobStreamMode::bmRead);
  if (blob->GetSize() == 0) {
    image_->SetFileName("");
  } else {
    blob->SetPosition(0);
    image_->LoadFromStream(*blob);
    // Throwing before PictureChanged leaves pictureLoaded_ false, so loading this record can be
    // tried again.
    if (!image_->ErrorText().empty()) throw Exception(std::string("Imagem inválida!"_w));
  }
  PictureChanged();
}

// The flag tells loading from changing: the first call after DataChange, whether from a load or
// from an action, only marks the picture as loaded; calls after that mark the record modified.
void ThlDBImage::PictureChanged() {
  if (pictureLoaded_) dataLink_.Modified();
  pictureLoaded_ = true;
}

void ThlDBImage::UpdateData() {
  TField* field = dataLink_.Field();
  if (!field) return;
  // Having no picture clears the field instead of writing an empty container.
  if (!image_->Picture()) return field->Clear();
  std::unique_ptr<TStream> blob = field->DataSet().CreateBlobStream(*field, TBlobStreamMode::bmWrite);
  // Without this, a shorter picture could keep the tail of a longer one stored before it.
  blob->SetSize(0);
  image_->SaveToStream(*blob, 0);  // compressed, the source picture
}

void ThlDBImage::DataChange() {
  // Must come before LoadPicture, which would otherwise return at once and leave the previous
  // record's picture in place.
  pictureLoaded_ = false;
  if (autoDisplay_) LoadPicture();
}

// ---- actions --------------------------------------------------------------------------------------

void ThlDBImage::MenuClick(TMenuItem& item) {
  switch (item.MenuIndex()) {
    case maOpen: return Open();
    case maCapture: return Capture();
    case maCut: return CutToClipboard();
    case maCopy: return CopyToClipboard();
    case maPaste: return PasteFromClipboard();
    case maDelete: return Delete();
    case maZoom: return Zoom();
    default: return;
  }
}

void ThlDBImage::Open() {
  // Asked before the dialog, so none appears when editing is refused. Cancelling the dialog keeps
  // the picture but does not undo the edit state.
  if (!CanChange()) return;
  TOpenDialog dialog;
  dialog.Title = "Abrir imagem";
  dialog.Filter = "Imagens |*.BMP;*.JPG;*.GIF;*.IMG;*.WMF;*.ICO";
  if (!dialog.Execute()) return;
  image_->SetFileName(dialog.FileName);
  PictureChanged();
}

void ThlDBImage::Capture() {
  if (!CanChange()) return;
  std::unique_ptr<TBitmap> scanned = AcquireScannedPicture();
  if (!scanned) return;
  TMemoryStream container;
  // The bitmap is wrapped in a container so that it enters the image control the way a stored blob
  // does; the stream must be rewound before it is read.
  WriteImageContainer(container, *scanned, false);
  container.SetPosition(0);
  image_->LoadFromStream(container);
  PictureChanged();
}

void ThlDBImage::CutToClipboard() {
  // Delete checks again, but without this test a refused cut would still fill the clipboard.
  if (!CanChange()) return;
  CopyToClipboard();
  Delete();
}

void ThlDBImage::CopyToClipboard() { image_->CopyToClipboard(); }

void ThlDBImage::PasteFromClipboard() {
  if (!CanChange()) return;
  image_->PasteFromClipboard();
  PictureChanged();
}

void ThlDBImage::Delete() {
  if (!CanChange()) return;
  image_->SetFileName("");
  PictureChanged();
}

void ThlDBImage::Zoom() {
  auto window = std::make_unique<TForm>();
  window->SetFormStyle(TFormStyle::fsStayOnTop);
  window->SetBorderStyle(TFormBorderStyle::bsSingle);
  window->SetColor(clWhite);
  window->SetCaption(std::string("Zoom de imagem"));
  // Whole-number arithmetic: a 1280 by 800 screen gives 853 by 533 at 213, 133.
  int32_t width = Screen().Width * 2 / 3, height = Screen().Height * 2 / 3;
  window->SetBounds((Screen().Width - width) / 2, (Screen().Height - height) / 2, width, height);
  TdmImage* zoomed = window->Own(std::make_unique<TdmImage>());
  zoomed->SetAlign(TAlign::alClient);
  zoomed->SetStretch(true);
  zoomed->SetParent(window.get());
  TMemoryStream copy;
  // The window's image gets the picture through a stream of its own, so it does not draw on image_
  // while open.
  image_->SaveToStream(copy, 0);
  copy.SetPosition(0);
  zoomed->LoadFromStream(copy);
  ShowModal(*window);
}

// ---- input ----------------------------------------------------------------------------------------

void ThlDBImage::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_CUT: return CutToClipboard();
    case WM_COPY: return CopyToClipboard();
    case WM_PASTE: return PasteFromClipboard();
    case CM_GETDATALINK: message.Result = reinterpret_cast<intptr_t>(&dataLink_); return;
    default: return TCustomControl::WndProc(message);
  }
}

void ThlDBImage::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // The Shift tests come before the plain Delete test; the other way round, Shift+Delete would
  // delete without copying.
  if (key == VK_INSERT && (shift & ssShift)) PasteFromClipboard();
  else if (key == VK_INSERT && (shift & ssCtrl)) CopyToClipboard();
  else if (key == VK_DELETE && (shift & ssShift)) CutToClipboard();
  else if (key == VK_DELETE) Delete();
}

void ThlDBImage::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  switch (key) {
    case 3: return CopyToClipboard();       // Ctrl+C
    case 22: return PasteFromClipboard();   // Ctrl+V
    case 24: return CutToClipboard();       // Ctrl+X
    // Enter loads the record's picture on request when automatic display is off.
    case '\r': return LoadPicture();
    case 27: return dataLink_.Reset();
    default: return;
  }
}

void ThlDBImage::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (button == TMouseButton::mbLeft && TabStop() && CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
}

void ThlDBImage::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button != TMouseButton::mbRight) return;
  TPoint at = ClientToScreen({x, y});
  popup_->Popup(at.X, at.Y);
}

void ThlDBImage::DblClick() {
  Open();
  TCustomControl::DblClick();
}

void ThlDBImage::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}

void ThlDBImage::DoExit() {
  try {
    // UpdateRecord has the link write a pending change through UpdateData. If that throws, the
    // focus comes back here and the exception goes on, skipping the inherited exit.
    dataLink_.UpdateRecord();
  } catch (...) {
    SetFocus();
    throw;
  }
  Invalidate();
  TCustomControl::DoExit();
}

}  // namespace kuv
