#include "server/common/security/access_list_format.h"

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "server/common/security/security_bytes.h"

namespace kuv {
namespace {

// The fewest bytes an entry of version 1 takes: Number, Kind, Marked and three empty texts.
constexpr size_t kSmallestEntry = 10;

// One walk over the fields serves the reader and the writer.
template <class Rec, class Field>
void EachStoredField(Rec& rec, Field&& field) {
  field(1, rec.Number);
  field(1, rec.Kind);
  field(1, rec.Marked);
  field(1, rec.Caption);
  field(1, rec.Key);
  field(1, rec.Action);
  field(2, rec.Category);
  field(3, rec.ParentKey);
  field(3, rec.KeyPrefix);
  field(4, rec.Text1);
  field(5, rec.Text2);
  field(6, rec.Condition);
  field(6, rec.Text3);
  field(7, rec.Option);
  field(8, rec.KeyKind);
  field(8, rec.Level);
  field(9, rec.Pointer);
}

struct TFieldReader {
  TSecurityReader& in;
  uint8_t version;
  void operator()(uint8_t from, uint16_t& v) const { if (version >= from) v = in.ReadWord(); }
  void operator()(uint8_t from, uint8_t& v) const { if (version >= from) v = in.ReadByte(); }
  void operator()(uint8_t from, std::string& v) const { if (version >= from) v = in.ReadText(); }
};

struct TFieldWriter {
  TSecurityWriter& out;
  uint8_t version;
  void operator()(uint8_t from, uint16_t v) const { if (version >= from) out.WriteWord(v); }
  void operator()(uint8_t from, uint8_t v) const { if (version >= from) out.WriteByte(v); }
  void operator()(uint8_t from, const std::string& v) const { if (version >= from) out.WriteText(v); }
};

}  // namespace

TStoredAccessList ReadStoredAccessList(TStream& stream) {
  const std::string bytes = ReadRest(stream);
  TStoredAccessList list;
  if (bytes.empty()) return list;
  TSecurityReader in(bytes);
  const uint8_t version = in.ReadByte();
  if (version < 1 || version > kAccessListVersion)
    throw Exception("Invalid access list version " + std::to_string(version));
  list.Checksum = in.ReadInteger();
  list.Name = in.ReadText();
  const int32_t count = in.ReadCount(kSmallestEntry);
  list.Entries.resize(static_cast<size_t>(count));
  for (TAccessRec& rec : list.Entries) EachStoredField(rec, TFieldReader{in, version});
  return list;
}

void WriteStoredAccessList(TStream& stream, const TStoredAccessList& list, uint8_t version) {
  TSecurityWriter out;
  out.WriteByte(version);
  out.WriteInteger(list.Checksum);
  out.WriteText(list.Name);
  out.WriteInteger(static_cast<int32_t>(list.Entries.size()));
  for (const TAccessRec& rec : list.Entries)
    EachStoredField(rec, TFieldWriter{out, version});
  stream.WriteBuffer(out.Bytes().data(), static_cast<int64_t>(out.Bytes().size()));
}

int32_t StoredChecksum(TStream& stream) {
  if (stream.GetSize() <= 4) return 0;
  std::string head(5, '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(head.data(), 5);
  TSecurityReader in(head);
  in.ReadByte();
  return in.ReadInteger();
}

}  // namespace kuv
