#pragma once
// Tests only: while it lives, numbers are shown to a reader in the named
// locale; the display separators before it come back after it.
#include <string_view>

#include "platform/values/display_locale.h"

namespace kuv {

class TDisplayLocaleScope {
 public:
  explicit TDisplayLocaleScope(std::string_view name) { SetDisplaySeparators(*LocaleSeparators(name)); }
  ~TDisplayLocaleScope() { SetDisplaySeparators(saved_); }
  TDisplayLocaleScope(const TDisplayLocaleScope&) = delete;
  TDisplayLocaleScope& operator=(const TDisplayLocaleScope&) = delete;

 private:
  TNumberSeparators saved_ = DisplaySeparators();
};

}  // namespace kuv
