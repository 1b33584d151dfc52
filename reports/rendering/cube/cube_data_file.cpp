// The cube data file: one zlib stream (RFC 1950) of
//
//   bytes  field
//   4      "KVCB"
//   1      version, 1
//   int32 count, then each dimension:  name, field name, data type (int32),
//          placement (int32), position (int32), caption, options (int32)
//   int32 count, then each field:      name, field name
//   int32 count, then each fact:       name, field name, aggregation (int32), caption
//   int32 count, then each calculated fact: name, expression, caption
//   int32 count, then each fact view:  name, visible (byte 0/1), show totals (byte 0/1),
//          rule style, rule fact, rule kind, scope, level (int32 each),
//          placeholder, setting (int32)
//   int32 count, then each cell style: name, background colour (uint32)
//   int32 count, then each mapped dimension: name, int32 count, then each
//          member: key text, display text
//   the rest: the rows, a recordset stream with flags 0x11 (definitions
//          included, no size prefix)
//
// Integers are little-endian; a text is an int32 length and its bytes.
#include "reports/rendering/cube/cube_data_file.h"

#include <algorithm>
#include <cstring>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/cube/cube_fact_expression.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/zlib_streams.h"

namespace kuv::Reports {
namespace {

constexpr char kMagic[] = "KVCB";
constexpr uint8_t kVersion = 1;
constexpr uint8_t kRowsFlags = 0x11;
// Fast: the file is written once per cube build and read far more often.
constexpr int kCompressionLevel = 1;
// A cube file never inflates past this: a small hostile file cannot claim memory.
constexpr size_t kMaxInflated = size_t{1} << 30;

class TCubeWriter {
 public:
  void Bytes(std::string_view bytes) { out_.append(bytes); }
  void Byte(uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void Int(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<char>((u >> shift) & 0xFF));
  }
  void Text(std::string_view text) {
    Int(static_cast<int32_t>(text.size()));
    Bytes(text);
  }
  template <class T, class Each>
  void List(const std::vector<T>& items, Each each) {
    Int(static_cast<int32_t>(items.size()));
    for (const T& item : items) each(item);
  }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

[[noreturn]] void Invalid(const std::string& why) {
  throw Exception(std::string("Arquivo de cubo inválido: "_w) + why);
}

class TCubeReader {
 public:
  explicit TCubeReader(std::string_view bytes) : bytes_(bytes) {}

  std::string_view Bytes(size_t count) {
    if (count > Remaining()) Invalid("dados truncados");
    std::string_view taken = bytes_.substr(at_, count);
    at_ += count;
    return taken;
  }
  uint8_t Byte() { return static_cast<uint8_t>(Bytes(1)[0]); }
  bool Flag() {
    const uint8_t value = Byte();
    if (value > 1) Invalid("valor lógico " + std::to_string(value));
    return value == 1;
  }
  int32_t Int() {
    const std::string_view b = Bytes(4);
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(b[i]);
    return static_cast<int32_t>(u);
  }
  std::string Text() {
    const int32_t length = Int();
    if (length < 0) Invalid("tamanho de texto negativo");
    return std::string(Bytes(static_cast<size_t>(length)));
  }
  // A count of items that take at least minItemBytes each.
  size_t Count(size_t minItemBytes) {
    const int32_t count = Int();
    if (count < 0 || static_cast<size_t>(count) > Remaining() / minItemBytes) Invalid("contagem excede os dados");
    return static_cast<size_t>(count);
  }
  template <class T, class Each>
  void List(std::vector<T>& items, size_t minItemBytes, Each each) {
    const size_t count = Count(minItemBytes);
    items.resize(count);
    for (T& item : items) each(item);
  }
  size_t Remaining() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

void WriteDefinition(TCubeWriter& w, const TCubeDefinition& d) {
  w.List(d.Dimensions, [&](const TCubeDimension& x) {
    w.Text(x.Name);
    w.Text(x.FieldName);
    w.Int(x.DataType);
    w.Int(x.Placement);
    w.Int(x.Position);
    w.Text(x.Caption);
    w.Int(x.Options);
  });
  w.List(d.Fields, [&](const TCubeField& x) {
    w.Text(x.Name);
    w.Text(x.FieldName);
  });
  w.List(d.Facts, [&](const TCubeFact& x) {
    w.Text(x.Name);
    w.Text(x.FieldName);
    w.Int(x.Aggregation);
    w.Text(x.Caption);
  });
  w.List(d.CalculatedFacts, [&](const TCubeFact& x) {
    w.Text(x.Name);
    w.Text(x.Expression);
    w.Text(x.Caption);
  });
  w.List(d.FactViews, [&](const TCubeFactView& x) {
    w.Text(x.Name);
    w.Byte(x.Visible ? 1 : 0);
    w.Byte(x.ShowTotals ? 1 : 0);
    w.Text(x.Rule.Style);
    w.Text(x.Rule.Fact);
    w.Int(x.Rule.Kind);
    w.Int(x.Rule.Scope);
    w.Int(x.Rule.Level);
    w.Text(x.Placeholder);
    w.Int(x.Setting);
  });
  w.List(d.CellStyles, [&](const TCubeCellStyle& x) {
    w.Text(x.Name);
    w.Int(static_cast<int32_t>(x.BackgroundColor));
  });
  w.Int(static_cast<int32_t>(d.DisplayTexts.size()));
  for (const auto& [dimension, members] : d.DisplayTexts) {
    w.Text(dimension);
    w.Int(static_cast<int32_t>(members.size()));
    for (const auto& [key, text] : members) {
      w.Text(key);
      w.Text(text);
    }
  }
}

// The fewest bytes an item of each list takes.
constexpr size_t kMinDimension = 4 * 7;
constexpr size_t kMinField = 4 * 2;
constexpr size_t kMinFact = 4 * 4;
constexpr size_t kMinCalculated = 4 * 3;
constexpr size_t kMinView = 4 * 8 + 2;
constexpr size_t kMinStyle = 4 * 2;
constexpr size_t kMinMapped = 4 * 2;
constexpr size_t kMinMember = 4 * 2;

void ReadDefinition(TCubeReader& r, TCubeDefinition& d) {
  r.List(d.Dimensions, kMinDimension, [&](TCubeDimension& x) {
    x.Name = r.Text();
    x.FieldName = r.Text();
    x.DataType = r.Int();
    x.Placement = r.Int();
    x.Position = r.Int();
    x.Caption = r.Text();
    x.Options = r.Int();
  });
  r.List(d.Fields, kMinField, [&](TCubeField& x) {
    x.Name = r.Text();
    x.FieldName = r.Text();
  });
  r.List(d.Facts, kMinFact, [&](TCubeFact& x) {
    x.Name = r.Text();
    x.FieldName = r.Text();
    x.Aggregation = r.Int();
    x.Caption = r.Text();
  });
  r.List(d.CalculatedFacts, kMinCalculated, [&](TCubeFact& x) {
    x.Name = r.Text();
    x.Expression = r.Text();
    CheckFactExpression(x.Expression);
    x.Caption = r.Text();
  });
  r.List(d.FactViews, kMinView, [&](TCubeFactView& x) {
    x.Name = r.Text();
    x.Visible = r.Flag();
    x.ShowTotals = r.Flag();
    x.Rule.Style = r.Text();
    x.Rule.Fact = r.Text();
    x.Rule.Kind = r.Int();
    x.Rule.Scope = r.Int();
    x.Rule.Level = r.Int();
    x.Placeholder = r.Text();
    x.Setting = r.Int();
  });
  r.List(d.CellStyles, kMinStyle, [&](TCubeCellStyle& x) {
    x.Name = r.Text();
    x.BackgroundColor = static_cast<uint32_t>(r.Int());
  });
  for (size_t n = r.Count(kMinMapped); n > 0; --n) {
    std::map<std::string, std::string>& members = d.DisplayTexts[r.Text()];
    for (size_t m = r.Count(kMinMember); m > 0; --m) {
      std::string key = r.Text();
      members[std::move(key)] = r.Text();
    }
  }
}

// The compressed bytes are read where they lie: the file is never copied
// whole.
class TTextSource : public TStream {
 public:
  explicit TTextSource(std::string_view bytes) : bytes_(bytes) {}
  int64_t Read(void* buffer, int64_t count) override {
    const size_t n = std::min(static_cast<size_t>(std::max<int64_t>(count, 0)), bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<int64_t>(n);
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? static_cast<int64_t>(at_) : static_cast<int64_t>(bytes_.size());
    at_ = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(bytes_.size())));
    return static_cast<int64_t>(at_);
  }
  void SetSize(int64_t) override {}

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

// Written straight through the compressor: a cube's rows are never held
// twice in memory.
std::string WriteCubeData(const TCubeDefinition& definition, TkuvRecordset& rows) {
  TCubeWriter w;
  w.Bytes(std::string_view(kMagic, 4));
  w.Byte(kVersion);
  WriteDefinition(w, definition);
  TMemoryStream file;
  TZCompressionStream deflate(file, kCompressionLevel);
  deflate.WriteBuffer(w.Out().data(), static_cast<int64_t>(w.Out().size()));
  rows.SaveToStream(deflate, kRowsFlags);
  deflate.Finish();
  return file.ToString();
}

namespace {

// The whole inflated file, in a block that grows without copying itself.
void Inflate(std::string_view bytes, TMemoryStream& inflated) {
  try {
    TTextSource compressed(bytes);
    TZDecompressionStream inflate(compressed);
    char chunk[65536];
    for (int64_t n; (n = inflate.Read(chunk, sizeof chunk)) > 0;) {
      if (inflated.GetSize() + n > static_cast<int64_t>(kMaxInflated)) Invalid("dados descomprimidos excedem o limite");
      inflated.WriteBuffer(chunk, n);
    }
  } catch (const Exception& error) {
    Invalid(error.Message());
  }
}

}  // namespace

TCubeData ReadCubeData(std::string_view bytes) {
  TMemoryStream inflated;
  Inflate(bytes, inflated);
  TCubeReader r(std::string_view(reinterpret_cast<const char*>(inflated.Memory()), static_cast<size_t>(inflated.GetSize())));
  if (r.Remaining() < 5 || r.Bytes(4) != std::string_view(kMagic, 4)) Invalid("assinatura KVCB ausente");
  if (const uint8_t version = r.Byte(); version != kVersion) Invalid(std::string("versão "_w) + std::to_string(version));
  TCubeData data;
  ReadDefinition(r, data.Definition);
  // The rows are read where they lie.
  inflated.SetPosition(inflated.GetSize() - static_cast<int64_t>(r.Remaining()));
  data.Rows = std::make_unique<TkuvRecordset>();
  data.Rows->LoadFromStream(inflated, true, TkuvRecordset::TStreamOrigin::Outside);
  return data;
}

}  // namespace kuv::Reports
