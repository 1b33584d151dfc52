#pragma once
// The process clipboard, in place of the desktop's: a bitmap, a metafile, a
// palette and text, each present or not. One owner at a time holds it open
// (a test may hold it to make others fail); reading and writing need it open.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/color.h"

namespace kuv {

class TBitmap;
class TMetafile;

enum class TClipboardFormat { cfBitmap, cfMetafile, cfPalette, cfText };

class TClipboard {
 public:
  static TClipboard& Instance();

  // False when another owner holds it open; an owner may open it again.
  bool Open(const void* owner);
  // Closes it when owner holds it.
  void Close(const void* owner);

  // The operations below raise "Clipboard is not open" unless owner holds it.
  void Clear(const void* owner);
  bool HasFormat(const void* owner, TClipboardFormat format);
  // Copies of the picture go in; copies come out (nullptr when absent).
  void SetBitmap(const void* owner, TBitmap& bitmap);
  void SetMetafile(const void* owner, TMetafile& metafile);
  void SetPalette(const void* owner, std::vector<TColor> palette);
  void SetText(const void* owner, std::string text);
  std::unique_ptr<TBitmap> GetBitmap(const void* owner);
  std::unique_ptr<TMetafile> GetMetafile(const void* owner);
  std::vector<TColor> GetPalette(const void* owner);
  std::string GetText(const void* owner);

 private:
  TClipboard();
  ~TClipboard();
  void CheckOwner(const void* owner) const;

  std::mutex lock_;
  const void* owner_ = nullptr;
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TMetafile> metafile_;
  std::vector<TColor> palette_;
  bool hasPalette_ = false;
  std::string text_;
  bool hasText_ = false;
};

}  // namespace kuv
