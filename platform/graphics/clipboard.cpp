/*
 * Holds one process-wide set of clipboard contents behind a mutex and an owner pointer. A caller
 * opens it with its own pointer, passes the same pointer to each operation and closes it again.
 * The mutex guards single calls, while the owner pointer keeps others out between them. Pictures
 * are copied by saving and reloading them, both on the way in and out, so callers never share an
 * object with the clipboard.
 */
#include "platform/graphics/clipboard.h"

#include "platform/core/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"

namespace kuv {

namespace {

// A copy through the picture's own format: the same bytes, the same records.
template <class T>
std::unique_ptr<T> CopyOfPicture(T& source) {
  TMemoryStream bytes;
  source.SaveToStream(bytes);
  // Saving leaves the position at the end of the bytes; loading has to start from the first one.
  bytes.SetPosition(0);
  auto copy = std::make_unique<T>();
  copy->LoadFromStream(bytes);
  return copy;
}

}  // namespace

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

TClipboard& TClipboard::Instance() {
  static TClipboard clipboard;
  return clipboard;
}

bool TClipboard::Open(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  // Opens are not counted: an owner that opened twice lets go with its first Close.
  if (owner_ && owner_ != owner) return false;
  owner_ = owner;
  return true;
}

void TClipboard::Close(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  if (owner_ == owner) owner_ = nullptr;
}

// Takes no lock itself: callers already hold lock_, and a std::mutex must not be locked twice by
// one thread. The null test keeps a null owner from matching a closed clipboard.
void TClipboard::CheckOwner(const void* owner) const {
  if (!owner_ || owner_ != owner) throw Exception("Clipboard is not open");
}

void TClipboard::Clear(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  bitmap_.reset();
  metafile_.reset();
  palette_.clear();
  hasPalette_ = hasText_ = false;
  text_.clear();
}

bool TClipboard::HasFormat(const void* owner, TClipboardFormat format) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  switch (format) {
    case TClipboardFormat::cfBitmap: return bitmap_ != nullptr;
    case TClipboardFormat::cfMetafile: return metafile_ != nullptr;
    case TClipboardFormat::cfPalette: return hasPalette_;
    case TClipboardFormat::cfText: return hasText_;
  }
  return false;
}

void TClipboard::SetBitmap(const void* owner, TBitmap& bitmap) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  // The copy is complete before the old bitmap is replaced, so an exception while copying leaves
  // the old one in place.
  bitmap_ = CopyOfPicture<TBitmap>(bitmap);
}

void TClipboard::SetMetafile(const void* owner, TMetafile& metafile) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  metafile_ = CopyOfPicture<TMetafile>(metafile);
}

void TClipboard::SetPalette(const void* owner, std::vector<TColor> palette) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  palette_ = std::move(palette);
  // A flag of its own lets an empty palette count as present; text works the same way.
  hasPalette_ = true;
}

void TClipboard::SetText(const void* owner, std::string text) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  text_ = std::move(text);
  hasText_ = true;
}

std::unique_ptr<TBitmap> TClipboard::GetBitmap(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  return bitmap_ ? CopyOfPicture<TBitmap>(*bitmap_) : nullptr;
}

std::unique_ptr<TMetafile> TClipboard::GetMetafile(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  return metafile_ ? CopyOfPicture<TMetafile>(*metafile_) : nullptr;
}

std::vector<TColor> TClipboard::GetPalette(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  return palette_;
}

std::string TClipboard::GetText(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  CheckOwner(owner);
  // Absent text and empty text both come back as an empty string; HasFormat tells them apart.
  return text_;
}

}  // namespace kuv
