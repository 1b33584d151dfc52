/*
 * Loads pictures in the background and paints them, or a glyph and an error text in their place.
 * SetFileName splits server from file, and StartLoading gives the shared image manager a new
 * TNotifier, whose Fetch supplies a local file and whose Loaded or Failed passes the outcome to
 * the control. Detaching a notifier cuts that path, so an outdated load cannot touch the control.
 * Paint also starts animations and subclasses the parent window, so that scrolling and destruction
 * reach the animated pictures.
 */
#include "client/ui/dm_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "client/ui/image_manager.h"
#include "client/ui/kuv_files.h"
#include "platform/core/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/text/cp1252.h"
#include "server/common/entry/broker_bridge.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/object_runtime.h"
#include "server/common/objects/stream_istream_adapter.h"

namespace kuv {

namespace {

// What the image controls of the process share: the manager (made on first
// need, released with the last control), the live controls and the window
// procedures of the parents subclassed for animated pictures.
struct TImageControls {
  IntfPtr<IImageManager> Manager;
  std::vector<TdmImage*> Live;
  // Maps each subclassed parent to the procedure it had before; an entry means the parent is
  // already wrapped.
  std::map<TWinControl*, TWndMethod> Subclassed;
};

TImageControls& ImageControls() {
  static TImageControls controls;
  return controls;
}

// A failed creation leaves Manager empty, so the next call tries again.
IImageManager& ImageManagerForControls() {
  TImageControls& controls = ImageControls();
  if (!controls.Manager) {
    controls.Manager = CreateCOMObjectAs<IImageManager>(kImageManagerModule, kImageManagerClassId);
    if (!controls.Manager)
      throw Exception(std::string("Não foi possível carregar o gerenciador de imagens glyphvault.dll"_w));
  }
  return *controls.Manager;
}

// The parent's procedure while an animated picture shows on it.
void SubclassedParentProc(TWinControl* parent, TMessage& message) {
  TImageControls& controls = ImageControls();
  auto it = controls.Subclassed.find(parent);
  if (it == controls.Subclassed.end()) return;
  // Copied out, because the WM_DESTROY branch erases the map entry before it calls the procedure.
  TWndMethod previous = it->second;
  std::vector<TdmImage*> onIt;
  for (TdmImage* image : controls.Live)
    if (image->Parent() == parent) onIt.push_back(image);
  if (message.Msg == WM_DESTROY) {
    // The animations were started on this parent's window handle, so they stop before the previous
    // procedure handles the destruction.
    for (TdmImage* image : onIt) image->StopAnimation();
    parent->WindowProc = previous;
    controls.Subclassed.erase(it);
    previous(message);
    return;
  }
  const bool scroll = message.Msg == WM_HSCROLL || message.Msg == WM_VSCROLL;
  // The pictures are told before the parent scrolls and redrawn after it has, so the previous
  // procedure must run between the two loops.
  if (scroll)
    for (TdmImage* image : onIt) image->BeforeParentScroll();
  previous(message);
  if (scroll)
    for (TdmImage* image : onIt) image->Invalidate();
}

// The pictures drawn while there is none: "loading" and the load error,
// 16 x 16, their bottom-left colour transparent.
TBitmap& StateGlyph(bool error) {
  // Each glyph is drawn once, on first need, and kept for the life of the process.
  static std::unique_ptr<TBitmap> glyphs[2];
  std::unique_ptr<TBitmap>& glyph = glyphs[error ? 1 : 0];
  if (!glyph) {
    auto raster = std::make_unique<TCairoDC>(16, 16);
    TDeviceContext& dc = *raster;
    // Neither drawing reaches the bottom-left corner, so this fill colour stays there and becomes
    // the transparent one.
    dc.State().Brush.Color = RGB(255, 0, 255);
    dc.FillRect({0, 0, 16, 16});
    if (error) {
      dc.State().Brush.Color = RGB(200, 0, 0);
      dc.State().Pen.Color = RGB(128, 0, 0);
      dc.Ellipse({1, 1, 15, 15});
      dc.State().Pen.Color = clWhite;
      dc.State().Pen.Width = 2;
      dc.Line({5, 5}, {11, 11});
      dc.Line({11, 5}, {5, 11});
    } else {
      dc.State().Brush.Color = RGB(255, 255, 200);
      dc.State().Pen.Color = RGB(64, 64, 128);
      dc.Polygon({{3, 1}, {12, 1}, {8, 7}, {12, 14}, {3, 14}, {7, 7}});
      dc.State().Brush.Color = RGB(200, 160, 60);
      dc.FillRect({5, 11, 11, 13});
    }
    glyph = std::make_unique<TBitmap>();
    glyph->SetPixels(std::move(raster));
    glyph->SetTransparent(true);
  }
  return *glyph;
}

// Its bottom, 23, is also where FlowAroundGlyph switches from the narrow column to the full width.
constexpr TRect kGlyphAt{6, 7, 22, 23};

void DrawGlyph(TDeviceContext& dc, bool error) { StateGlyph(error).Draw(dc, kGlyphAt); }

// Words of text, in area, wrapped beside the glyph on the lines that lie
// beside it (from besideLeft) and across the whole width below it: a word
// too wide for the column beside the glyph goes below it whole. A word
// wider than the area stands alone, cut at its edge.
void FlowAroundGlyph(TCanvas& canvas, const std::string& text, const TRect& area, int besideLeft) {
  const int lineHeight = canvas.TextHeight("Ag");
  int y = area.Top;
  auto left = [&] { return y < kGlyphAt.Bottom ? besideLeft : area.Left; };
  auto fits = [&](const std::string& words) { return canvas.TextWidth(words) <= area.Right - left(); };
  std::string line;
  // Moves down even when the line is empty, so a blank line in the text keeps its height.
  auto endLine = [&] {
    if (!line.empty() && y < area.Bottom) canvas.TextOut(left(), y, line);
    line.clear();
    y += lineHeight;
  };
  size_t start = 0;
  // The last word ends at text.size() and sets start one past it, which ends the loop; an empty
  // text passes once and draws nothing.
  while (start <= text.size() && y < area.Bottom) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    std::string candidate = line.empty() ? word : line + " " + word;
    // A candidate that doesn't fit first ends the current line and is retried as the word alone,
    // then moves down past the glyph, and is finally accepted too wide. A word of 90 pixels that
    // fails in a 77-pixel column at y 1 and 14 thus lands at 27, where 98 are free. The loop ends
    // because y grows until it passes the glyph.
    while (!fits(candidate)) {
      if (!line.empty()) {
        endLine();
        candidate = word;
      } else if (y < kGlyphAt.Bottom) {
        y += lineHeight;
      } else {
        break;
      }
    }
    line = candidate;
    if (end == text.size() || text[end] == '\n') endLine();
    start = end + 1;
  }
}

// The base name of a server file name: what follows the last '\', '/' or ':'.
std::string BaseNameOf(const std::string& name) {
  size_t at = name.find_last_of("\\/:");
  std::string base = at == std::string::npos ? name : name.substr(at + 1);
  // A name such as "img/" has nothing after its last separator and gives "picture".
  return base.empty() || base == "." || base == ".." ? "picture" : base;
}

// A new private file for a download, named after the server file so that
// its extension picks the decoder.
std::string NewDownloadFile(const std::string& name) {
  // O_EXCL makes the open fail when the file already exists, and the loop then tries another name.
  // Other errors raise, since repeating would not cure them.
  for (;;) {
    std::string path = NewTempFileName("img");
    // Relies on the temporary name ending in a four-character extension: "img12.tmp" for
    // "pics/logo.png" becomes "img12-logo.png".
    path.resize(path.size() - 4);  // ".tmp"
    path += "-" + BaseNameOf(name);
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) RaiseLastOSError("Cannot create file " + path);
  }
}

}  // namespace

TdmImage::TdmImage() {
  // Matches the initial transparent_ of false; SetTransparent changes flag and style together.
  SetControlStyle(ControlStyle() | csOpaque);
  ImageControls().Live.push_back(this);
}

TdmImage::~TdmImage() {
  TImageControls& controls = ImageControls();
  controls.Live.erase(std::remove(controls.Live.begin(), controls.Live.end(), this), controls.Live.end());
  // The manager may still hold the notifier; once detached, it drops results instead of calling a
  // destroyed control.
  if (notifier_) notifier_->Detach();
  notifier_.reset();
  picture_.reset();
  if (controls.Live.empty()) controls.Manager.reset();
}

void TdmImage::SetFileName(const std::string& fileName) {
  fileName_ = fileName;
  if (fileName.empty()) {
    // Must come before the picture is released, because the picture is what stops its own
    // animation.
    StopAnimation();
    picture_.reset();
    if (notifier_) notifier_->Detach();
    notifier_.reset();
    loading_ = false;
    location_.clear();
    name_.clear();
    Invalidate();
    return;
  }
  // "c:\..." has its colon at position 2: a drive, not a server.
  size_t colon = fileName.find(':');
  // The index counts from 0: "srv:pics/a.png" has its colon at 3 and splits into "srv" and
  // "pics/a.png", while "c:\a.png" has it at 1 and stays one local name. Only the first colon
  // splits.
  if (colon != std::string::npos && colon >= 2) {
    location_ = fileName.substr(0, colon);
    name_ = fileName.substr(colon + 1);
  } else {
    location_.clear();
    name_ = fileName;
  }
  StartLoading();
}

void TdmImage::StartLoading() {
  if (InServer()) return;
  StopAnimation();
  picture_.reset();
  errorText_.clear();
  if (!name_.empty()) {
    try {
      IImageManager& manager = ImageManagerForControls();
      // The manager is shared by the controls, so this control's limit is set again before each of
      // its loads.
      manager.SetMaxSize(static_cast<int32_t>(maxSize_));
      // Cuts off the earlier load, whose late result would otherwise replace the new picture.
      if (notifier_) notifier_->Detach();
      notifier_ = IntfPtr<TNotifier>(new TNotifier(this));
      // Set before Load, so that an answer arriving during the call is not overwritten by it.
      loading_ = true;
      manager.Load(location_.c_str(), name_.c_str(), notifier_.get());
    } catch (const Exception&) {
      loading_ = false;
      errorText_ = "Cannot load glyphvault.dll";
    }
  }
  Invalidate();
}

// An object that is no IImage arrives here as an empty picture, which ApplyAutoSize and Paint both
// accept. OnLoaded comes last, when the control's state is complete.
void TdmImage::Loaded(IntfPtr<IImage> image) {
  picture_ = std::move(image);
  loading_ = false;
  ApplyAutoSize();
  Invalidate();
  if (OnLoaded) OnLoaded(this);
}

// Keeps the current picture, so a failed paste or stream load shows its error over the old one.
void TdmImage::Failed(const std::string& message) {
  loading_ = false;
  errorText_ = message;
  Invalidate();
}

void TdmImage::LoadFromStream(TStream& stream) {
  errorText_.clear();
  // Outside the try: a missing manager raises to the caller, while a stream that cannot be read
  // becomes the control's error text.
  IImageManager& manager = ImageManagerForControls();
  if (stream.GetSize() == 0) {
    SetFileName("");
    return;
  }
  IntfPtr<IImage> image;
  try {
    manager.LoadFromStream(StreamToIStream(stream).get(), image);
  } catch (const Exception& e) {
    Failed(e.Message());
    return;
  }
  Loaded(image);
}

void TdmImage::SaveToStream(TStream& stream, int32_t format) {
  if (picture_) picture_->SaveToStream(StreamToIStream(stream).get(), true, true, format);
}

void TdmImage::CopyToClipboard() {
  if (picture_) picture_->CopyToClipboard();
}

void TdmImage::PasteFromClipboard() {
  IImageManager& manager = ImageManagerForControls();
  IntfPtr<IImage> image;
  manager.PasteFromClipboard(image);
  if (image) {
    Loaded(image);
    return;
  }
  IntfPtr<IString> error;
  manager.GetLastError(error);
  // With neither an image nor an error text the control stays as it was.
  if (!IStringToStr(error.get()).empty()) Failed(IStringToStr(error.get()));
}

void TdmImage::Assign(TdmImage& source) {
  picture_ = source.picture_;
  ApplyAutoSize();
  Invalidate();
}

uint32_t TdmImage::MaxSize() {
  // Asks only an existing manager and does not create one; otherwise the stored value is returned,
  // which StartLoading passes on later.
  if (IntfPtr<IImageManager>& manager = ImageControls().Manager) maxSize_ = static_cast<uint32_t>(manager->GetMaxSize());
  return maxSize_;
}

void TdmImage::SetMaxSize(uint32_t maxSize) {
  maxSize_ = maxSize;
  if (IntfPtr<IImageManager>& manager = ImageControls().Manager) manager->SetMaxSize(static_cast<int32_t>(maxSize));
}

void TdmImage::SetTransparent(bool transparent) {
  transparent_ = transparent;
  SetControlStyle(transparent ? ControlStyle() & ~csOpaque : ControlStyle() | csOpaque);
  Invalidate();
}

void TdmImage::SetStretch(bool stretch) {
  stretch_ = stretch;
  Invalidate();
}

void TdmImage::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  ApplyAutoSize();
}

void TdmImage::ApplyAutoSize() {
  if (autoSize_ && picture_) SetBounds(Left(), Top(), picture_->GetWidth(), picture_->GetHeight());
}

void TdmImage::StopAnimation() {
  if (!animation_) return;
  if (picture_) picture_->StopAnimation(animation_);
  // 0 means no animation, and the next Paint passes it to DrawFrame.
  animation_ = 0;
}

void TdmImage::BeforeParentScroll() {
  if (picture_ && picture_->IsAnimated() && animation_) picture_->BeforeScroll(animation_);
}

// Stopping clears the animation handle, so the repaint starts the animation afresh at the new
// position.
void TdmImage::Moved() {
  if (!transparent_) return;
  StopAnimation();
  Repaint();
}

void TdmImage::SubclassParent() {
  TWinControl* parent = Parent();
  TImageControls& controls = ImageControls();
  // Wrapping a parent twice would store the wrapper as its own previous procedure, and every
  // message would then recurse without end.
  if (!parent || controls.Subclassed.count(parent)) return;
  controls.Subclassed[parent] = parent->WindowProc;
  // Captures the parent and no image, so the procedure does not depend on the control that
  // installed it.
  parent->WindowProc = [parent](TMessage& message) { SubclassedParentProc(parent, message); };
}

void TdmImage::PaintEmpty(TDeviceContext& dc) {
  TCanvas& canvas = Canvas();
  canvas.Brush.Color = clWindow;
  canvas.FillRect(ClientRect());
  const int right = Width() - 1, bottom = Height() - 1;
  canvas.Pen.Color = clBtnShadow;
  canvas.MoveTo(0, bottom);
  canvas.LineTo(0, 0);
  canvas.LineTo(right, 0);
  canvas.Pen.Color = clBtnFace;
  canvas.LineTo(right, bottom);
  canvas.LineTo(0, bottom);
  // The loading glyph is also shown when nothing is being loaded and there is no error.
  DrawGlyph(dc, !errorText_.empty() && !loading_);
}

void TdmImage::PaintError(TDeviceContext& dc) {
  DrawGlyph(dc, true);
  TCanvas& canvas = Canvas();
  canvas.Brush.Style = TBrushStyle::bsClear;
  // Beside the glyph, inside the control (moved right whole, its words would run past the edge).
  const TRect area{1, 1, Width() - 1, Height() - 1};
  // Saving and restoring the context confines the clipping to the error text.
  dc.SaveDC();
  dc.IntersectClipRect(area);
  // The area starts at 1, so the text begins at 22, the glyph's right edge.
  FlowAroundGlyph(canvas, errorText_, area, area.Left + 21);
  dc.RestoreDC();
}

void TdmImage::Paint() {
  TDeviceContext& dc = *Canvas().Handle();
  if (!picture_) {
    PaintEmpty(dc);
  } else {
    // An opaque control must cover its whole area, so the background is filled when the picture's
    // size differs from the control's.
    if (!transparent_ && (picture_->GetWidth() != Width() || picture_->GetHeight() != Height())) {
      Canvas().Brush.Color = Color();
      Canvas().FillRect(ClientRect());
    }
    // Set at every paint, because Assign can share one picture between controls with different
    // settings.
    picture_->SetTransparent(transparent_);
    picture_->SetNaturalSize(!stretch_);
    if (picture_->IsAnimated()) {
      SubclassParent();
      HWND window = Parent() ? Parent()->Handle() : 0;
      // A graphic control has no window of its own, so the frame is drawn on the parent's, at the
      // control's position there. The returned handle is kept for the next frame and for stopping.
      animation_ = picture_->DrawFrame(animation_, window, Left(), Top(), Width(), Height());
    } else if (stretch_) {
      picture_->DrawFitted(&dc, 0, 0, Width(), Height());
    } else {
      picture_->Draw(&dc, 0, 0);
    }
  }
  if (!errorText_.empty()) PaintError(dc);
}

void TNotifier::Loaded(IInterface* object) {
  if (owner_) owner_->Loaded(Supports<IImage>(object));
}

void TNotifier::Failed(IString* message, int32_t) {
  // When Fetch has failed, its own message tells the cause and is preferred to the manager's.
  std::string text = fetchError_.empty() ? IStringToStr(message) : fetchError_;
  if (owner_) owner_->Failed(text);
}

void TNotifier::SetLoadHandle(IInterface* handle) {
  // Dropping the last reference of an earlier handle stops its load; the
  // new one is in place first, so that a stop never finds the old one here.
  IntfPtr<IInterface> previous = std::exchange(handle_, IntfPtr<IInterface>(handle));
}

void TNotifier::Fetch(const char* location, const char* name, IString* path, bool& done) {
  // Set first, so that a missing local file or an exception leaves the answer at false.
  done = false;
  const std::string server = location ? location : "", file = name ? name : "";
  try {
    if (server.empty()) {
      if (!FileExists(file)) return;
      path->SetText(file.c_str());
      done = true;
      return;
    }
    const std::string local = NewDownloadFile(file);
    TkuvFiles files(server);
    files.Download(file, local);
    path->SetText(local.c_str());
    done = true;
  } catch (const Exception& e) {
    // The exception stays here and does not reach the manager; its text is kept for Failed.
    fetchError_ = e.Message();
  }
}

}  // namespace kuv
