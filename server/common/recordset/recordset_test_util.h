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

struct TFieldColumn {
  const char* Name;
  char Letter;
  uint16_t Size = 0;
  uint8_t Decimals = 0;
};

inline std::unique_ptr<TKUVSymbolDefs> MakeSchema(std::initializer_list<TFieldColumn> fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const TFieldColumn& field : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(field.Name);
    def.SetDataType(field.Letter);
    def.SetSize(field.Size);
    def.SetDecimals(field.Decimals);
  }
  return defs;
}

inline std::unique_ptr<TkuvRecordset> MakeRecordset(std::initializer_list<TFieldColumn> fields) {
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

// Bytes in memory read as a file's are (it is no memory stream, so no reader
// takes its memory directly), counting the reads and the bytes read.
class TCountingStream : public TStream {
 public:
  explicit TCountingStream(std::string bytes = {}) : inner_(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override {
    ++Reads;
    int64_t got = inner_.Read(buffer, count);
    BytesRead += got;
    return got;
  }
  int64_t Write(const void* buffer, int64_t count) override { return inner_.Write(buffer, count); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return inner_.Seek(offset, origin); }
  void SetSize(int64_t size) override { inner_.SetSize(size); }
  int64_t GetSize() override { return inner_.GetSize(); }
  std::string ToString() const { return inner_.ToString(); }

  int64_t Reads = 0;
  int64_t BytesRead = 0;

 private:
  TMemoryStream inner_;
};

inline void Load(TkuvRecordset& recordset, const std::string& bytes, bool loadDefinitions = false) {
  TMemoryStream stream(bytes);
  recordset.LoadFromStream(stream, loadDefinitions);
}

}  // namespace kuv::test
