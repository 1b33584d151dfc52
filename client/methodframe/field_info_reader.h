#pragma once
// Reads a method frame's field information from a field definition and lets
// the frame's hooks adjust it: the frame's own events first, then the
// frame's last step (extension handlers and the behaviour script).
#include <functional>
#include <string>

#include "client/methodframe/field_info.h"

namespace kuv {

class TKUVSymbolDef;

class TFieldInfoReader {
 public:
  // Each hook may stay empty.
  std::function<bool(const std::string& name)> HasCustomEditor;
  std::function<void(const std::string& name, bool& visible)> OnGetVisible;
  std::function<void(TFieldInfo& info)> OnGetFieldInfo;
  // The frame's last step: the extension handlers, then the field-information script.
  std::function<void(TFieldInfo& info)> PrepareFieldInfo;
  std::string RecordName;
  std::function<void(std::string& recordName, TFieldInfo& info)> OnGetRecordFieldInfo;
  // The full transaction name of the bound view; its library qualifies lookups.
  std::string ViewTransaction;

  // One entry from def; writes back the required flag and the lookup fields.
  TFieldInfo Read(TKUVSymbolDef& def) const;
  // The hooks on an entry: the event, then the frame's last step.
  void Prepare(TFieldInfo& info) const;

 private:
  void ReadLookupWidths(TFieldInfo& info, TKUVSymbolDef& def) const;
};

// The library part of a full interface name ("a.b.C" gives "a.b"); empty
// when the name has no library.
std::string InterfaceLibraryOf(const std::string& fullName);
// 1 + the longest caption of a "list:" text.
int32_t FixedListWidth(const std::string& listText);
// The value of the "VISIBLE=" line of a definition's auxiliary text.
std::string VisibleExpressionOf(const std::string& auxText);

}  // namespace kuv
