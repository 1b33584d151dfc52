// Symbol-definition chunk. Integers little-endian; strings are 8-bit
// characters without terminator.
//
//   compact flag   u8      1 compact records, 0 full records
//   Namespace      i32 length + characters
//   DefName        i32 length + characters
//   DefVersion     u16
//   FormatVersion  u16     v below; 0 reads as 25
//   Kind           u8
//   count          i32
//   records        count symbol records
//
// Symbol record, as written (v >= 24). short = u8 length + characters (cut to
// 255), long = u16 length + characters (cut to 65535):
//
//   Name short | DataType u8 | Size u16
//   Flags u16 (0x1000 = has ExtensionName)          full, or v >= 36
//   Decimals u8
//   Mask short | group index u16 | LookupSource long | LookupKey short |
//   LookupDisplay short | LookupCode short | Caption short      full
//   TypeName short
//   Order u16 | DefaultExpression short | Constraint long | EditorKind u8 |
//   LookupFilter long | EnabledExpression long | AuxText long | Hint long |
//   CubeRole u8                                                full
//   Expression long | MeasureKind u8
//   has-nested u8 (nested layout without a TypeName)  v >= 35, level >= 2
//   nested chunk (same compact flag, level 2)         has-nested = 1
//   ExtensionName long                                Flags has 0x1000
//   OriginName long                                   v >= 37
//
// Older records (read only): below 8 every string has an i32 length; below 3
// two bytes come first and the group/lookup/caption/type strings are absent;
// Flags is one byte up to 23; up to 8 the group is named by a short string;
// Order is absent up to 3 and one byte up to 20; DefaultExpression,
// Constraint, EditorKind from 5; LookupFilter, EnabledExpression from 12;
// AuxText, Hint above 17; CubeRole above 18; Expression above 21; MeasureKind
// above 22. A record's values past the end of the stream stay as they were.
#include "server/common/defs/symbol_defs_chunk.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/custom_symbol_defs.h"
#include "server/common/defs/defs_stream_io.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/defs/symbol_names.h"

namespace kuv {

namespace {

constexpr uint16_t kOldestWritable = 24;
constexpr uint16_t kUnstampedVersion = 25;  // what a FormatVersion of 0 means
constexpr int32_t kMaxUncheckedHeaderString = 65535;
constexpr int64_t kMaxRecordString = 102400;
constexpr int kCountCheckEvery = 50;
// Nested layouts deeper than this are a forged chunk, not a record type.
constexpr int kMaxNesting = 32;

enum class Width { Short, Long };

[[noreturn]] void RaiseInvalidChunk() { throw Exception("Invalid symboldef stream"); }

// ---- writing ----

void WriteHeaderString(TDefsStreamWriter& out, const std::string& s) {
  out.Write(static_cast<int32_t>(s.size()));
  out.WriteChars(s);
}

// ---- reading ----

class RecordReader {
 public:
  RecordReader(TDefsStreamReader& in, uint16_t version) : in_(in), v_(version) {}

  std::string String(Width width) {
    int64_t length = 0;
    if (v_ < 8)
      length = Partial<int32_t>();
    else if (width == Width::Short)
      length = Partial<uint8_t>();
    else
      length = Partial<uint16_t>();
    if (length < 0 || length > kMaxRecordString) throw TKUVInterfaceError("Bad string size.The kuv file can be corrupt");
    return in_.ReadPartialChars(static_cast<size_t>(length));
  }
  template <typename T>
  T Partial() {
    T value{};
    in_.ReadPartial(value);
    return value;
  }
  void Skip(size_t n) { in_.SkipPartial(n); }

 private:
  TDefsStreamReader& in_;
  uint16_t v_;
};

std::string ReadHeaderString(TDefsStreamReader& in) {
  int32_t length = in.Read<int32_t>();
  if (length < 0 || (length > kMaxUncheckedHeaderString && in.Remaining() < length)) RaiseInvalidChunk();
  return in.ReadChars(static_cast<size_t>(length));
}

}  // namespace

uint16_t TSymbolDefsChunk::WrittenVersion(uint16_t v) { return v < kOldestWritable ? kCurrentFormatVersion : v; }

void TSymbolDefsChunk::Write(TDefsStreamWriter& out, const TKUVCustomSymbolDefs& defs, bool compact, int level) {
  uint16_t v = WrittenVersion(defs.FormatVersion());
  out.Write(static_cast<uint8_t>(compact ? 1 : 0));
  WriteHeaderString(out, defs.GetNamespace());
  WriteHeaderString(out, defs.GetName());
  out.Write(defs.GetVersion());
  out.Write(v);
  out.Write(defs.GetKind());
  out.Write(static_cast<int32_t>(defs.Count()));
  TSymbolRecordLayout layout{v, !compact, level};
  for (int i = 0; i < defs.Count(); ++i) WriteRecord(out, defs.GetItem(i), layout, kNoGroupIndex);
}

void TSymbolDefsChunk::WriteRecord(TDefsStreamWriter& out, const TKUVSymbolDef& def,
                                   const TSymbolRecordLayout& layout, uint16_t groupIndex) {
  uint16_t v = WrittenVersion(layout.Version);
  bool full = layout.Full;
  // ExtensionName is announced by a flag, so it goes only where flags do.
  bool withFlags = full || v >= 36;
  bool withExtension = withFlags && !def.ExtensionName.empty();
  out.WriteShortString(def.Name());
  out.Write(static_cast<uint8_t>(def.DataType()));
  out.Write(def.Size());
  if (withFlags)
    out.Write(static_cast<uint16_t>(withExtension ? def.Flags | kSymbolHasExtensionName
                                                  : def.Flags & ~kSymbolHasExtensionName));
  out.Write(def.Decimals());
  if (full) {
    out.WriteShortString(def.Mask);
    out.Write(groupIndex);
    out.WriteLongString(def.LookupSource);
    out.WriteShortString(def.LookupKey);
    out.WriteShortString(def.LookupDisplay);
    out.WriteShortString(def.LookupCode);
    out.WriteShortString(def.StoredCaption());
  }
  out.WriteShortString(def.TypeName());
  if (full) {
    out.Write(def.Order);
    out.WriteShortString(def.DefaultExpression);
    out.WriteLongString(def.Constraint);
    out.Write(def.EditorKind);
    out.WriteLongString(def.LookupFilter);
    out.WriteLongString(def.EnabledExpression);
    out.WriteLongString(def.AuxText);
    out.WriteLongString(def.Hint);
    out.Write(def.CubeRole);
  }
  out.WriteLongString(def.Expression);
  out.Write(def.MeasureKind);
  if (v >= 35 && layout.Level >= 2) {
    const TKUVSymbolDefs* nested = def.TypeName().empty() ? def.NestedDefs() : nullptr;
    out.Write(static_cast<uint8_t>(nested ? 1 : 0));
    if (nested) Write(out, *nested, !full, 2);
  }
  if (withExtension) out.WriteLongString(def.ExtensionName);
  if (v >= 37) out.WriteLongString(def.OriginName);
}

void TSymbolDefsChunk::Read(TDefsStreamReader& in, TKUVCustomSymbolDefs& defs, bool force, int level) {
  ReadChunk(in, defs, force, level, 0);
}

uint16_t TSymbolDefsChunk::ReadRecord(TDefsStreamReader& in, TKUVSymbolDef& def, const TSymbolRecordLayout& layout) {
  return ReadRecordAt(in, def, layout, 0);
}

void TSymbolDefsChunk::ReadChunk(TDefsStreamReader& in, TKUVCustomSymbolDefs& defs, bool force, int level,
                                 int depth) {
  if (depth > kMaxNesting) RaiseInvalidChunk();
  std::string oldNamespace = defs.namespace_;
  uint16_t oldVersion = defs.def_version_;
  uint8_t oldKind = defs.kind_;

  bool compact = in.Read<uint8_t>() != 0;
  defs.namespace_ = ReadHeaderString(in);
  defs.def_name_ = QualifyName(defs.namespace_, ReadHeaderString(in));
  defs.def_version_ = in.Read<uint16_t>();
  uint16_t v = in.Read<uint16_t>();
  defs.format_version_ = v == 0 ? kUnstampedVersion : v;
  defs.kind_ = in.Read<uint8_t>();
  if (AnsiSameText(defs.namespace_, oldNamespace) && defs.def_version_ == oldVersion && defs.kind_ == oldKind &&
      defs.Count() > 0 && !force)
    return;

  int32_t count = in.Read<int32_t>();
  defs.ClearSymbols();
  TSymbolRecordLayout layout{defs.format_version_, !compact, level};
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    // A count beyond the stream's end shows once the stream stops moving.
    if (i > 0 && i % kCountCheckEvery == 0 && in.AtEnd()) RaiseInvalidChunk();
    auto def = std::make_unique<TKUVSymbolDef>(&defs, defs.kind_);
    def->offset_ = static_cast<int32_t>(total);
    ReadRecordAt(in, *def, layout, depth);
    total += def->StorageSize();
    defs.symbols_.push_back(std::move(def));
  }
  defs.RebuildIndex();
}

uint16_t TSymbolDefsChunk::ReadRecordAt(TDefsStreamReader& in, TKUVSymbolDef& def, const TSymbolRecordLayout& layout,
                                        int depth) {
  const uint16_t v = layout.Version;
  const bool full = layout.Full;
  RecordReader r(in, v);
  uint16_t groupIndex = kNoGroupIndex;

  if (v < 3) r.Skip(2);
  def.name_ = r.String(Width::Short);
  def.data_type_ = static_cast<char>(r.Partial<uint8_t>());
  def.size_ = r.Partial<uint16_t>();
  if (full || v > 35) def.Flags = v > 23 ? r.Partial<uint16_t>() : r.Partial<uint8_t>();
  if (def.data_type_ == kTypeAutoInc) def.Flags |= kSymbolAutoIncrement;
  def.decimals_ = r.Partial<uint8_t>();
  if (full) {
    def.Mask = r.String(Width::Short);
    if (v == 3 && def.Mask == "NOT NULL") {
      def.Flags |= kSymbolRequired;
      def.Mask.clear();
    }
  }
  if (v >= 3) {
    if (full) {
      if (v > 8)
        groupIndex = r.Partial<uint16_t>();
      else
        def.group_name_ = r.String(Width::Short);
      def.LookupSource = r.String(Width::Long);
      def.LookupKey = r.String(Width::Short);
      def.LookupDisplay = r.String(Width::Short);
      def.LookupCode = r.String(Width::Short);
      def.caption_ = r.String(Width::Short);
    }
    std::string nameSpace = def.owner_ ? def.owner_->namespace_ : std::string();
    def.type_name_ = QualifyName(nameSpace, r.String(Width::Short));
  }
  if (full) {
    if (v >= 4) def.Order = v <= 20 ? r.Partial<uint8_t>() : r.Partial<uint16_t>();
    if (v >= 5) {
      def.DefaultExpression = r.String(Width::Short);
      def.Constraint = r.String(Width::Long);
      def.EditorKind = r.Partial<uint8_t>();
    }
    if (v >= 12) {
      def.LookupFilter = r.String(Width::Long);
      def.EnabledExpression = r.String(Width::Long);
    }
    if (v > 17) {
      def.AuxText = r.String(Width::Long);
      def.Hint = r.String(Width::Long);
    }
    if (v > 18) def.CubeRole = r.Partial<uint8_t>();
  }
  if (v > 21) def.Expression = r.String(Width::Long);
  if (v > 22) def.MeasureKind = r.Partial<uint8_t>();
  if (v > 34 && layout.Level > 1 && r.Partial<uint8_t>() != 0)
    ReadChunk(in, def.RecordDefs(), true, 2, depth + 1);
  if (def.Flags & kSymbolHasExtensionName) def.ExtensionName = r.String(Width::Long);
  if (v > 36) def.OriginName = r.String(Width::Long);
  return groupIndex;
}

}  // namespace kuv
