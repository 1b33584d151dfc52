#include "server/common/defs/symbol_defs_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/debug_output.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/defs/symbol_defs_test_util.h"

using namespace kuv;
using kuv::test::AddField;
using kuv::test::MessageOf;

namespace {

// Bytes written field by field from the chunk's layout table.
class Chunk {
 public:
  Chunk& U8(uint8_t v) { return Raw(std::string(1, static_cast<char>(v))); }
  Chunk& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  Chunk& I32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return U16(static_cast<uint16_t>(u)).U16(static_cast<uint16_t>(u >> 16));
  }
  Chunk& S8(std::string_view s) { return U8(static_cast<uint8_t>(s.size())).Raw(s); }
  Chunk& S16(std::string_view s) { return U16(static_cast<uint16_t>(s.size())).Raw(s); }
  Chunk& S32(std::string_view s) { return I32(static_cast<int32_t>(s.size())).Raw(s); }
  Chunk& Raw(std::string_view s) {
    bytes += s;
    return *this;
  }
  Chunk& Header(bool compact, std::string_view ns, std::string_view name, uint16_t defVersion, uint16_t formatVersion,
                uint8_t kind, int32_t count) {
    return U8(compact ? 1 : 0).S32(ns).S32(name).U16(defVersion).U16(formatVersion).U8(kind).I32(count);
  }
  std::string bytes;
};

std::string Saved(const TKUVCustomSymbolDefs& defs, bool compact, int level) {
  TMemoryStream stream;
  defs.SaveToStream(stream, compact, level);
  return stream.ToString();
}

// Loads bytes into defs; returns the stream position after the load.
int64_t Load(TKUVCustomSymbolDefs& defs, const std::string& bytes, bool force = true, int level = 2) {
  TMemoryStream stream(bytes);
  defs.LoadFromStream(stream, force, level);
  return stream.Position();
}

// The stored attributes of a definition that are set, as one comparable
// text ("Name=A;DataType=N;Size=4;...").
std::string Stored(const TKUVSymbolDef& d) {
  std::string s;
  auto put = [&s](const char* label, const std::string& value) {
    if (!value.empty() && value != "0") s += std::string(label) + "=" + value + ";";
  };
  put("Name", d.Name());
  put("DataType", std::string(1, d.DataType()));
  put("Size", std::to_string(d.Size()));
  put("Flags", std::to_string(d.Flags));
  put("Decimals", std::to_string(d.Decimals()));
  put("Mask", d.Mask);
  put("LookupSource", d.LookupSource);
  put("LookupKey", d.LookupKey);
  put("LookupDisplay", d.LookupDisplay);
  put("LookupCode", d.LookupCode);
  put("Caption", d.StoredCaption());
  put("TypeName", d.TypeName());
  put("Order", std::to_string(d.Order));
  put("DefaultExpression", d.DefaultExpression);
  put("Constraint", d.Constraint);
  put("EditorKind", std::to_string(d.EditorKind));
  put("LookupFilter", d.LookupFilter);
  put("EnabledExpression", d.EnabledExpression);
  put("AuxText", d.AuxText);
  put("Hint", d.Hint);
  put("CubeRole", std::to_string(d.CubeRole));
  put("Expression", d.Expression);
  put("MeasureKind", std::to_string(d.MeasureKind));
  put("ExtensionName", d.ExtensionName);
  put("OriginName", d.OriginName);
  if (d.NestedDefs())
    for (int i = 0; i < d.NestedDefs()->Count(); ++i) s += "{" + Stored(d.NestedDefs()->GetItem(i)) + "}";
  return s;
}

// The chunk of the layout table: a version-37 set of full records, one of
// them with a nested layout.
std::string Version37Chunk() {
  Chunk c;
  c.Header(false, "quillomar", "quillomar.vendas.pedido", 3, 37, 0, 2);
  // NUMERO: visible, required, with an extension name.
  c.S8("NUMERO").U8('N').U16(8).U16(0x1011).U8(0);
  c.S8("###").U16(0xFFFF).S16("").S8("").S8("").S8("").S8("Número"_w);
  c.S8("");
  c.U16(1).S8("1").S16("NUMERO > 0").U8(2).S16("").S16("").S16("").S16("dica").U8(0);
  c.S16("").U8(0);
  c.U8(0);
  c.S16("cores").S16("q.numero");
  // ITENS: a record field with its own layout.
  c.S8("ITENS").U8('R').U16(0).U16(0x0001).U8(0);
  c.S8("").U16(0xFFFF).S16("").S8("").S8("").S8("").S8("");
  c.S8("");
  c.U16(2).S8("").S16("").U8(6).S16("").S16("").S16("").S16("").U8(0);
  c.S16("").U8(0);
  c.U8(1);
  c.Header(false, "", "", 0, 37, 2, 1);
  c.S8("PRODUTO").U8('A').U16(20).U16(0).U8(0);
  c.S8("").U16(0xFFFF).S16("").S8("").S8("").S8("").S8("");
  c.S8("");
  c.U16(0).S8("").S16("").U8(0).S16("").S16("").S16("").S16("").U8(0);
  c.S16("").U8(0);
  c.U8(0);
  c.S16("");
  c.S16("");
  return c.bytes;
}

// A set that uses every stored attribute.
void FillSet(TKUVSymbolDefs& defs, uint16_t formatVersion) {
  defs.SetNamespace("quillomar");
  defs.SetDefName("quillomar.vendas.pedido");
  defs.SetDefVersion(12);
  defs.SetKind(kResultKind);
  defs.SetFormatVersion(formatVersion);
  TKUVSymbolDef& a = AddField(defs, "NUMERO", 'N', 8);
  a.SetDecimals(2);
  a.Flags = 0x0093;
  a.Mask = "#,##0.00";
  a.LookupSource = "list:\"1\",\"Um\";";
  a.LookupKey = "K";
  a.LookupDisplay = "D";
  a.LookupCode = "C";
  a.SetCaption("Número do pedido"_w);
  a.Order = 300;
  a.DefaultExpression = "0";
  a.Constraint = "NUMERO >= 0";
  a.EditorKind = 4;
  a.LookupFilter = "ATIVO = 1";
  a.EnabledExpression = "FALSE";
  a.AuxText = "aux";
  a.Hint = "O número";
  a.CubeRole = 2;
  a.Expression = "QTDE * PRECO";
  a.MeasureKind = 3;
  a.OriginName = "vendas.pedido.numero";
  a.ExtensionName = "numeracao";
  AddField(defs, "ID", '+', 0);
  TKUVSymbolDef& items = AddField(defs, "ITENS", 'R', 0);
  AddField(items.RecordDefs(), "PRODUTO", 'A', 20).Expression = "UPPER(X)";
  AddField(defs, "TIPO", 'R', 0).SetTypeName("quillomar.vendas.itens");
  AddField(defs, "OBS", 'A', 0).Hint = std::string(70000, 'h');  // cut to 65535
}

// What a definition reads back as after a trip through a chunk of the
// given layout: the source with what that layout leaves out removed.
std::string ExpectedAfterTrip(const TKUVSymbolDef& d, bool full, uint16_t v, int level) {
  TKUVSymbolDef e(nullptr, kFreeKind);
  e.Assign(d, true);
  bool withFlags = full || v >= 36;
  if (!(v >= 35 && level >= 2) && e.TypeName().empty()) {
    e.SetTypeName("-");  // drops the nested layout
    e.SetTypeName("");
  }
  if (e.Hint.size() > 65535) e.Hint.resize(65535);
  if (!withFlags) {
    e.Flags = d.DataType() == '+' ? kSymbolAutoIncrement : 0;
    e.ExtensionName.clear();
  } else if (!e.ExtensionName.empty()) {
    e.Flags |= kSymbolHasExtensionName;
  }
  if (v < 37) e.OriginName.clear();
  if (!full) {
    for (std::string* s : {&e.Mask, &e.LookupSource, &e.LookupKey, &e.LookupDisplay, &e.LookupCode,
                           &e.DefaultExpression, &e.Constraint, &e.LookupFilter, &e.EnabledExpression, &e.AuxText,
                           &e.Hint})
      s->clear();
    e.SetCaption("");
    e.Order = 0;
    e.EditorKind = 0;
    e.CubeRole = 0;
  }
  return Stored(e);
}

}  // namespace

TEST(SymbolDefsChunk, ReadsTheVersion37LayoutAndWritesItBack) {
  TKUVSymbolDefs defs;
  std::string bytes = Version37Chunk();
  EXPECT_EQ(Load(defs, bytes), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(defs.Namespace(), "quillomar");
  EXPECT_EQ(defs.DefName(), "quillomar.vendas.pedido");
  EXPECT_EQ(defs.DefVersion(), 3);
  EXPECT_EQ(defs.FormatVersion(), 37);
  EXPECT_EQ(defs.Kind(), kResultKind);
  ASSERT_EQ(defs.Count(), 2);
  const TKUVSymbolDef& n = defs.SymbolByName("numero");
  EXPECT_EQ(n.Kind(), kResultKind);
  EXPECT_EQ(Stored(n), std::string("Name=NUMERO;DataType=N;Size=8;Flags=4113;Mask=###;Caption=Número;Order=1;DefaultExpression=1;"
                        "Constraint=NUMERO > 0;EditorKind=2;Hint=dica;ExtensionName=cores;OriginName=q.numero;"_w));
  const TKUVSymbolDef& items = defs.GetItem(1);
  EXPECT_EQ(items.Offset(), 4);
  EXPECT_EQ(items.EditorKind, 6);
  ASSERT_NE(items.NestedDefs(), nullptr);
  EXPECT_EQ(items.NestedDefs()->Kind(), kFreeKind);
  EXPECT_EQ(Stored(items.NestedDefs()->GetItem(0)), "Name=PRODUTO;DataType=A;Size=20;");
  EXPECT_EQ(Saved(defs, false, 2), bytes);
}

TEST(SymbolDefsChunk, CompactVersion35RecordsHaveNoFlags) {
  Chunk c;
  c.Header(true, "", "", 0, 35, 2, 2);
  c.S8("ID").U8('+').U16(0).U8(0).S8("").S16("").U8(0).U8(0);
  c.S8("NOME").U8('A').U16(5).U8(0).S8("").S16("").U8(0).U8(0);
  TKUVSymbolDefs defs;
  EXPECT_EQ(Load(defs, c.bytes), static_cast<int64_t>(c.bytes.size()));
  ASSERT_EQ(defs.Count(), 2);
  EXPECT_EQ(defs.GetItem(0).Flags, kSymbolAutoIncrement);
  EXPECT_EQ(defs.GetItem(1).Flags, 0);
  EXPECT_EQ(defs.GetItem(1).Offset(), 4);
  EXPECT_EQ(Saved(defs, true, 2), c.bytes);
}

TEST(SymbolDefsChunk, OlderRecordLayouts) {
  struct Case {
    const char* what;
    uint16_t version;
    std::string record;
    const char* stored;
  };
  const Case cases[] = {
      {"version 0 reads as 25: no nested byte, no origin", 0,
       Chunk()
           .S8("A").U8('N').U16(9).U16(0x1001).U8(2)
           .S8("m").U16(7).S16("src").S8("k").S8("d").S8("c").S8("cap").S8("t")
           .U16(513).S8("de").S16("co").U8(1).S16("lf").S16("ee").S16("ax").S16("hi").U8(4)
           .S16("ex").U8(5).S16("ext")
           .bytes,
       "Name=A;DataType=N;Size=9;Flags=4097;Decimals=2;Mask=m;LookupSource=src;LookupKey=k;LookupDisplay=d;"
       "LookupCode=c;Caption=cap;TypeName=t;Order=513;DefaultExpression=de;Constraint=co;EditorKind=1;"
       "LookupFilter=lf;EnabledExpression=ee;AuxText=ax;Hint=hi;CubeRole=4;Expression=ex;MeasureKind=5;"
       "ExtensionName=ext;"},
      {"version 23: one flags byte", 23,
       Chunk()
           .S8("A").U8('+').U16(0).U8(0x81).U8(0)
           .S8("").U16(0xFFFF).S16("").S8("").S8("").S8("").S8("").S8("")
           .U16(2).S8("").S16("").U8(0).S16("").S16("").S16("").S16("").U8(0)
           .S16("e").U8(9)
           .bytes,
       "Name=A;DataType=+;Flags=1153;Order=2;Expression=e;MeasureKind=9;"},
      {"version 20: one-byte order, no expression", 20,
       Chunk()
           .S8("A").U8('A').U16(3).U8(1).U8(0)
           .S8("").U16(0).S16("").S8("").S8("").S8("").S8("").S8("x.y")
           .U8(9).S8("").S16("").U8(0).S16("").S16("").S16("a").S16("h").U8(3)
           .bytes,
       "Name=A;DataType=A;Size=3;Flags=1;TypeName=quillomar.x.y;Order=9;AuxText=a;Hint=h;CubeRole=3;"},
      {"version 7: 32-bit string lengths, group by name", 7,
       Chunk()
           .S32("A").U8('N').U16(4).U8(1).U8(0)
           .S32("").S32("Endereco").S32("").S32("").S32("").S32("").S32("Cap").S32("")
           .U8(3).S32("d").S32("c").U8(2)
           .bytes,
       "Name=A;DataType=N;Size=4;Flags=1;Caption=Cap;Order=3;DefaultExpression=d;Constraint=c;EditorKind=2;"},
      {"version 3: NOT NULL mask becomes the required flag", 3,
       Chunk()
           .S32("A").U8('A').U16(4).U8(0).U8(0)
           .S32("NOT NULL").S32("").S32("").S32("").S32("").S32("").S32("").S32("")
           .bytes,
       "Name=A;DataType=A;Size=4;Flags=16;"},
      {"version 2: two leading bytes, no later fields", 2,
       Chunk().U16(0xBEEF).S32("A").U8('B').U16(0).U8(1).U8(0).S32("X").bytes,
       "Name=A;DataType=B;Flags=1;Mask=X;"},
  };
  for (const auto& c : cases) {
    std::string bytes = Chunk().Header(false, "quillomar", "", 0, c.version, 1, 1).Raw(c.record).bytes;
    TKUVSymbolDefs defs;
    EXPECT_EQ(Load(defs, bytes), static_cast<int64_t>(bytes.size())) << c.what;
    ASSERT_EQ(defs.Count(), 1) << c.what;
    EXPECT_EQ(Stored(defs.GetItem(0)), c.stored) << c.what;
    EXPECT_EQ(defs.FormatVersion(), c.version == 0 ? 25 : c.version) << c.what;
  }
}

TEST(SymbolDefsChunk, GroupNamesOfOldRecordsBecomeGroups) {
  Chunk c;
  c.Header(false, "", "", 0, 7, 1, 2);
  for (const char* name : {"A", "B"})
    c.S32(name).U8('N').U16(4).U8(1).U8(0).S32("").S32("Endereco").S32("").S32("").S32("").S32("").S32("").S32("")
        .U8(0).S32("").S32("").U8(0);
  TKUVSymbolDefs defs;
  Load(defs, c.bytes);
  EXPECT_EQ(defs.GetItem(0).Group(), nullptr);
  defs.RebuildGroups();
  ASSERT_EQ(defs.GroupCount(), 1);
  EXPECT_EQ(defs.GetGroup(0).Name, "Endereco");
  EXPECT_EQ(defs.GetGroup(0).Kind, kParameterKind);
  EXPECT_EQ(defs.GetItem(1).GetGroupName(), "Endereco");
}

TEST(SymbolDefsChunk, SameDefinitionsWithoutForceReadOnlyTheHeader) {
  TKUVSymbolDefs defs;
  std::string bytes = Version37Chunk();
  Load(defs, bytes);
  defs.GetItem(0).Hint = "kept";
  defs.SetNamespace("QUILLOMAR");
  constexpr int64_t kAfterKind = 1 + 4 + 9 + 4 + 23 + 2 + 2 + 1;
  EXPECT_EQ(Load(defs, bytes, false), kAfterKind);
  EXPECT_EQ(defs.GetItem(0).Hint, "kept");
  EXPECT_EQ(Load(defs, bytes, true), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(defs.GetItem(0).Hint, "dica");
  TKUVSymbolDefs empty;
  empty.SetNamespace("quillomar");
  empty.SetDefVersion(3);
  empty.SetKind(0);
  EXPECT_EQ(Load(empty, bytes, false), static_cast<int64_t>(bytes.size()));
}

TEST(SymbolDefsChunk, CountPastTheEndFailsAtTheNextCheck) {
  Chunk c;
  c.Header(true, "", "", 0, 37, 2, 1000);
  for (int i = 0; i < 60; ++i) c.S8("F" + std::to_string(i)).U8('N').U16(4).U16(0).U8(0).S8("").S16("").U8(0).U8(0).S16("");
  TKUVSymbolDefs defs;
  EXPECT_EQ(MessageOf([&] { Load(defs, c.bytes); }), "Invalid symboldef stream");
  EXPECT_EQ(defs.Count(), 100);  // 60 to 99 come from the exhausted stream
  EXPECT_EQ(defs.GetItem(59).Name(), "F59");
  EXPECT_EQ(defs.GetItem(99).Name(), "");
}

TEST(SymbolDefsChunk, CorruptHeadersAndStrings) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"namespace longer than the stream", Chunk().U8(0).I32(70000).Raw("abc").bytes, "Invalid symboldef stream"},
      {"negative namespace length", Chunk().U8(0).I32(-5).bytes, "Invalid symboldef stream"},
      {"short namespace", Chunk().U8(0).I32(10).Raw("abc").bytes, "Stream read error"},
      {"header cut before the count", Chunk().U8(0).S32("").S32("").U16(0).U16(37).bytes, "Stream read error"},
      {"empty stream", "", "Stream read error"},
      {"string length above 102400", Chunk().Header(false, "", "", 0, 7, 2, 1).I32(102401).bytes,
       "Bad string size.The kuv file can be corrupt"},
      {"negative string length", Chunk().Header(false, "", "", 0, 5, 2, 1).I32(-1).bytes,
       "Bad string size.The kuv file can be corrupt"},
      {"nested layout of a text field",
       Chunk().Header(true, "", "", 0, 37, 2, 1).S8("A").U8('A').U16(1).U16(0).U8(0).S8("").S16("").U8(0).U8(1).bytes,
       "This field is not of RECORD TYPE"},
  };
  for (const auto& c : cases) {
    TKUVSymbolDefs defs;
    EXPECT_EQ(MessageOf([&] { Load(defs, c.bytes); }), c.message) << c.what;
  }
  TKUVSymbolDefs defs;
  EXPECT_THROW(Load(defs, cases[5].bytes), TKUVInterfaceError);
}

TEST(SymbolDefsChunk, ForgedDeepNestingIsRefused) {
  Chunk c;
  for (int depth = 0; depth < 100; ++depth)
    c.Header(true, "", "", 0, 37, 2, 1).S8("R").U8('R').U16(0).U16(0).U8(0).S8("").S16("").U8(0).U8(1);
  TKUVSymbolDefs defs;
  EXPECT_EQ(MessageOf([&] { Load(defs, c.bytes); }), "Invalid symboldef stream");
}

TEST(SymbolDefsChunk, RoundTrips) {
  struct Case {
    const char* what;
    uint16_t version;
    bool compact;
    int level;
    uint16_t stamped;
  };
  const Case cases[] = {
      {"version 37, full", 37, false, 2, 37},   {"version 37, compact", 37, true, 2, 37},
      {"version 37, level 1", 37, false, 1, 37}, {"version 30, full", 30, false, 2, 30},
      {"version 24, compact", 24, true, 2, 24},  {"version 36, compact", 36, true, 2, 36},
      {"version 20 is written as 37", 20, false, 2, 37},
  };
  for (const auto& c : cases) {
    TKUVSymbolDefs source;
    FillSet(source, c.version);
    std::string bytes = Saved(source, c.compact, c.level);
    TKUVSymbolDefs copy;
    ASSERT_EQ(Load(copy, bytes, true, c.level), static_cast<int64_t>(bytes.size())) << c.what;
    EXPECT_EQ(copy.FormatVersion(), c.stamped) << c.what;
    EXPECT_EQ(copy.DefName(), "quillomar.vendas.pedido") << c.what;
    EXPECT_EQ(copy.DefVersion(), 12) << c.what;
    ASSERT_EQ(copy.Count(), source.Count()) << c.what;

    for (int i = 0; i < source.Count(); ++i) {
      EXPECT_EQ(Stored(copy.GetItem(i)), ExpectedAfterTrip(source.GetItem(i), !c.compact, c.stamped, c.level))
          << c.what << " " << source.GetItem(i).Name();
    }
    TKUVSymbolDef& items = copy.SymbolByName("ITENS");
    bool nested = c.stamped >= 35 && c.level >= 2;
    EXPECT_EQ(items.NestedDefs() != nullptr, nested) << c.what;
    if (nested) {
      EXPECT_EQ(items.NestedDefs()->GetItem(0).Expression, "UPPER(X)") << c.what;
    }
    EXPECT_EQ(copy.SymbolByName("TIPO").NestedDefs(), nullptr) << c.what;  // an interface's layout is not carried
  }
}

// A memory stream is read where its bytes lie: cut anywhere, and between
// bytes before and after, a chunk reads as through any other stream, and
// leaves the stream where that stream is left.
TEST(SymbolDefsChunk, AMemoryStreamReadsAsAnyOther) {
  // Another stream: the memory stream's bytes through calls of its own.
  class TOtherStream : public TStream {
   public:
    explicit TOtherStream(const std::string& bytes) : bytes_(bytes) {}
    int64_t Read(void* buffer, int64_t count) override { return bytes_.Read(buffer, count); }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, SeekOrigin origin) override { return bytes_.Seek(offset, origin); }
    void SetSize(int64_t) override {}
    int64_t GetSize() override { return bytes_.GetSize(); }

   private:
    TMemoryStream bytes_;
  };
  // What a load gives: its error, or its definitions saved again, and where the stream is left.
  auto outcome = [](TStream& stream) {
    stream.SetPosition(3);
    TKUVSymbolDefs defs;
    std::string what;
    try {
      defs.LoadFromStream(stream, true, 2);
      what = Saved(defs, false, 2);
    } catch (const Exception& e) {
      what = e.Message();
    }
    return what + "@" + std::to_string(stream.Position());
  };
  TKUVSymbolDefs set;
  FillSet(set, 37);
  TDebugOutputSink previous = SetDebugOutputSink([](std::string_view) {});
  for (const std::string& chunk : {Version37Chunk(), Saved(set, false, 2), Saved(set, true, 2)}) {
    // Every cut of a short chunk; some sixty, the end included, of a longer one.
    const size_t step = std::max<size_t>(1, chunk.size() / 60);
    for (size_t cut = 0; cut <= chunk.size(); cut = cut == chunk.size() ? cut + 1 : std::min(cut + step, chunk.size())) {
      const std::string bytes = "pre" + chunk.substr(0, cut) + (cut == chunk.size() ? "post" : "");
      TMemoryStream memory(bytes);
      TOtherStream other(bytes);
      EXPECT_EQ(outcome(memory), outcome(other)) << cut;
    }
  }
  SetDebugOutputSink(previous);
  TMemoryStream whole("pre" + Version37Chunk() + "post");
  EXPECT_EQ(outcome(whole).substr(outcome(whole).rfind('@')), "@" + std::to_string(3 + Version37Chunk().size()));
}

// Corrupt chunks load or raise; the sanitizers watch every read.
TEST(SymbolDefsChunk, MutatedChunksStayInBounds) {
  std::vector<std::string> bases = {Version37Chunk()};
  for (uint16_t v : {37, 30}) {
    TKUVSymbolDefs defs;
    FillSet(defs, v);
    defs.GetItem(4).Hint = "short";
    bases.push_back(Saved(defs, false, 2));
    bases.push_back(Saved(defs, true, 2));
  }
  bases.push_back(Chunk().Header(false, "q", "", 0, 7, 2, 2).S32("A").U8('N').U16(4).U8(1).U8(0).S32("m").S32("g")
                      .S32("").S32("").S32("").S32("").S32("").S32("t").U8(3).S32("d").S32("c").U8(2).bytes);
  TDebugOutputSink previous = SetDebugOutputSink([](std::string_view) {});  // forged duplicates are noted
  std::mt19937 rng(7);
  int loaded = 0, raised = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = bases[static_cast<size_t>(round) % bases.size()];
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    if (rng() % 3 == 0) bytes.resize(rng() % bytes.size());
    TKUVSymbolDefs defs;
    try {
      Load(defs, bytes, true, 2);
      ++loaded;
    } catch (const Exception&) {
      ++raised;
    }
    for (int i = 0; i < defs.Count(); ++i) defs.IndexOf(defs.GetItem(i).Name());
  }
  SetDebugOutputSink(previous);
  EXPECT_GT(loaded, 0);
  EXPECT_GT(raised, 0);
}
