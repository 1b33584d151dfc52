#pragma once
// TSimpleClipboard: holds the process clipboard open for its lifetime;
// raises "Could not open clipboard" when another owner holds it.
#include "platform/core/exception.h"
#include "platform/graphics/clipboard.h"

namespace kuv {

class TSimpleClipboard {
 public:
  TSimpleClipboard() : clipboard_(TClipboard::Instance()) {
    if (!clipboard_.Open(this)) throw Exception("Could not open clipboard");
  }
  ~TSimpleClipboard() { clipboard_.Close(this); }
  TSimpleClipboard(const TSimpleClipboard&) = delete;
  TSimpleClipboard& operator=(const TSimpleClipboard&) = delete;

  TClipboard& Clipboard() { return clipboard_; }
  const void* Owner() const { return this; }

 private:
  TClipboard& clipboard_;
};

}  // namespace kuv
