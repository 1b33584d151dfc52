#pragma once
// Tests only: schemas, byte strings and saved recordsets.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "server/common/recordset/recordset.h"
#include "server/common/streams/stream_test_util.h"

namespace kuv::test {

struct TFieldSpec {
  const char* Name;
  char Letter;
  uint16_t Size = 0;
  uint8_t Decimals = 0;
};

inline std::unique_ptr<TKUVSymbolDefs> MakeSchema(std::initializer_list<TFieldSpec> fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const TFieldSpec& field : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(field.Name);
    def.SetDataType(field.Letter);
    def.SetSize(field.Size);
    def.SetDecimals(field.Decimals);
  }
  return defs;
}

inline std::unique_ptr<TkuvRecordset> MakeRecordset(std::initializer_list<TFieldSpec> fields) {
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->SetFieldDefs(MakeSchema(fields));
  return recordset;
}

// Bytes from a list of byte values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// A 100-byte stream (flags 0x11, one text field) whose index entry gives its
// one record a length of 2 GB in a 10-byte data chunk, and whose field claims
// almost as much: a reader that trusted the record's length would size the
// value from it.
inline std::string OversizedRecordStream() {
  return HexBytes(
      "011104000000000000003c000000000000000000000000000025000201000000044e4f4d45413c0000000000ffff000000000000"
      "000000000000000000000000000000000000000000000a00000004feffffff00ffff7f780800000000000000ffffff7f");
}

// The little-endian bytes of a value.
template <class T>
std::string LE(T value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

inline std::string Saved(TkuvRecordset& recordset, uint8_t flags) {
  TMemoryStream stream;
  recordset.SaveToStream(stream, flags);
  return stream.ToString();
}

inline void Load(TkuvRecordset& recordset, const std::string& bytes, bool loadDefinitions = false) {
  TMemoryStream stream(bytes);
  recordset.LoadFromStream(stream, loadDefinitions);
}

}  // namespace kuv::test
