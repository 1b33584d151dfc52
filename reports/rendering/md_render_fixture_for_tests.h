/*
 * Gives tests raw bytes and live data without files or a server: numbers, counted texts and zlib
 * data as strings, and rows of Variants as an open view. A recordset goes from MakeRecordset,
 * already standing on its first row, into MakeView, which takes it over and opens it. Deflated and
 * Inflated undo each other on strings held wholly in memory.
 */
#pragma once
// Tests only: little-endian byte builders for hand-written fixtures, and
// method views over small recordsets built from a field list.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/method_view.h"
#include "platform/values/number_format.h"
#include "platform/values/display_locale_scope_for_tests.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/zlib_streams.h"

namespace kuv::Reports::Testing {

// Copies the integer's own memory, so the byte order is that of the machine running the tests:
// I32(2) is 02 00 00 00 on a little-endian one.
inline std::string I32(int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
inline std::string I64(int64_t value) { return std::string(reinterpret_cast<const char*>(&value), 8); }
inline std::string W16(uint16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); }
// The count is in bytes and no terminator follows: Text("UF") is 02 00 00 00 and then the two
// letters.
inline std::string Text(const std::string& text) { return I32(int32_t(text.size())) + text; }

struct TFieldColumn {
  const char* Name;
  char Type;  // the symbol type letter
  uint16_t Size;
  uint8_t Decimals;
};

inline std::unique_ptr<TkuvRecordset> MakeRecordset(std::initializer_list<TFieldColumn> fields,
                                                    const std::vector<std::vector<Variant>>& rows) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const TFieldColumn& f : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(f.Name);
    def.SetDataType(f.Type);
    def.SetSize(f.Size);
    def.SetDecimals(f.Decimals);
  }
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->SetFieldDefs(std::move(defs));
  for (const auto& row : rows) recordset->AppendValues(row);
  // Reached through the recordset because defs gave up its object in the move above.
  for (int32_t i = 0; i < int32_t(fields.size()); ++i) recordset->FieldDef(i).Flags = 0x01;  // visible
  recordset->First();
  return recordset;
}

inline std::string Inflated(const std::string& compressed) {
  TMemoryStream in(compressed);
  TZDecompressionStream zlib(in);
  TMemoryStream out;
  // The chunk size only bounds one step; the loop runs until Read returns 0, so the result may be
  // of any length.
  char chunk[4096];
  while (int64_t got = zlib.Read(chunk, sizeof chunk)) out.WriteBuffer(chunk, got);
  return out.ToString();
}

inline std::string Deflated(const std::string& bytes) {
  TMemoryStream out;
  TZCompressionStream zlib(out, 1);
  zlib.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  // Needed before out is read: zlib holds back pending output and the stream's trailer until it is
  // finished.
  zlib.Finish();
  return out.ToString();
}

// An open method view that owns the recordset.
inline std::unique_ptr<TkuvMethodView> MakeView(std::unique_ptr<TkuvRecordset> recordset) {
  auto view = std::make_unique<TkuvMethodView>();
  // release gives up the pointer as the view receives it, which leaves the recordset with one
  // owner.
  view->SetClientRecordset(recordset.release());
  view->Open();
  return view;
}

}  // namespace kuv::Reports::Testing
