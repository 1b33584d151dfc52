#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/temp_files.h"
#include "platform/values/date_time.h"
#include "platform/values/value_errors.h"
#include "server/common/hash/crc32.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/recordset/recordset_test_util.h"
#include "server/common/recordset/saved_definitions.h"

namespace kuv {
namespace {

using test::Bytes;
using test::LE;
using test::Load;
using test::MakeRecordset;
using test::Saved;

const std::string kNoTags = LE<int32_t>(4) + LE<int32_t>(0);

std::string Chunk(const std::string& bytes) { return LE<int32_t>(static_cast<int32_t>(bytes.size())) + bytes; }

// A stream of flags 0 with the given data and index chunks.
std::string Stream(const std::string& data, const std::string& index) {
  return Bytes({1, 0}) + kNoTags + Chunk(data) + Chunk(index);
}

std::string Entry(int32_t offset, int32_t length) { return LE(offset) + LE(length); }

std::string Repeated(const std::string& bytes, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += bytes;
  return all;
}

// ---- canonical streams written from the layout -------------------------------------

TEST(RecordsetStreamFormat, EmptyRecordsetWithAndWithoutSizePrefix) {
  TkuvRecordset recordset;
  std::string body = kNoTags + LE<int32_t>(0) + LE<int32_t>(0);
  EXPECT_EQ(Saved(recordset, 0), Bytes({1, 0}) + body);
  EXPECT_EQ(Saved(recordset, TkuvRecordset::kFlagSizePrefix), LE<int32_t>(18) + Bytes({1, 2}) + body);

  TMemoryStream prefixed(LE<int32_t>(18) + Bytes({1, 2}) + body);
  EXPECT_EQ(TkuvStream(prefixed).ReadInteger(), 18);
  recordset.LoadFromStream(prefixed, false);
  EXPECT_EQ(recordset.RecordCount(), 0);
  EXPECT_EQ(recordset.Flags(), 2);
  EXPECT_EQ(recordset.DataChecksum(), 0xFFFFFFFFu);
}

// The flags and the definitions chunk, found behind the tag chunk without
// reading anything else; a chunk longer than what remains is none. The
// stream stays where it stood.
TEST(RecordsetStreamFormat, SavedDefinitionsAreTheFlagsAndTheDefinitionsChunk) {
  const std::string defs = Bytes({5, 6, 7});  // not parsed: any bytes
  const std::string aTag = Chunk(LE<int32_t>(1) + Chunk("N") + Chunk("V"));
  const std::string noRecords = Chunk("") + Chunk("");
  struct {
    const char* Name;
    std::string Stream;
    std::string Expected;
  } cases[] = {
      {"full definitions, no tags", Bytes({1, 0x11}) + kNoTags + Chunk(defs) + noRecords, Bytes({0x11}) + defs},
      {"behind a tag", Bytes({1, 0x01}) + aTag + Chunk(defs) + noRecords, Bytes({0x01}) + defs},
      {"an empty tag chunk", Bytes({1, 0x01}) + LE<int32_t>(0) + Chunk(defs) + noRecords, Bytes({0x01}) + defs},
      {"an empty definitions chunk", Bytes({1, 0x01}) + kNoTags + Chunk("") + noRecords, Bytes({0x01})},
      {"no definitions", Bytes({1, 0}) + kNoTags + noRecords, ""},
      {"a definitions chunk past the end", Bytes({1, 0x01}) + kNoTags + LE<int32_t>(10) + "abc", ""},
      {"a tag chunk past the end", Bytes({1, 0x01}) + LE<int32_t>(100) + "abc", ""},
      {"one byte", Bytes({1}), ""},
  };
  for (const auto& c : cases) {
    TMemoryStream stream("xy" + c.Stream);
    stream.SetPosition(2);
    EXPECT_EQ(SavedDefinitions(stream), c.Expected) << c.Name;
    EXPECT_EQ(stream.Position(), 2) << c.Name;
  }
}

TEST(RecordsetStreamFormat, OneFieldRecordLoadsAndSavesTheSameBytes) {
  // Field 0 not null (bit 0 clear; the unused bits of the word are set), then int32 7.
  std::string record = Bytes({4, 0xFE, 0xFF, 0xFF, 0xFF}) + LE<int32_t>(7);
  std::string stream = Stream(record, Entry(0, 9));
  auto recordset = MakeRecordset({{"ID", 'N', 8}});
  Load(*recordset, stream);
  ASSERT_EQ(recordset->RecordCount(), 1);
  EXPECT_EQ(recordset->GetValue("ID").ToInt(), 7);
  EXPECT_EQ(recordset->DataChecksum(), CRC32String(record));
  EXPECT_EQ(Saved(*recordset, 0), stream);

  // The same record appended in code gives the same stream.
  auto built = MakeRecordset({{"ID", 'N', 8}});
  built->AppendValues(std::vector<Variant>{7});
  EXPECT_EQ(Saved(*built, 0), stream);
}

// A plain memory stream written at its end is sized for the whole save at
// once; any other place or kind of stream is written as it comes. Every
// way gives the same bytes in the same place, and nothing beyond them.
TEST(RecordsetStreamFormat, SavesTheSameBytesWhereverTheStreamStands) {
  class TOwnMemoryStream : public TMemoryStream {};
  auto recordset = MakeRecordset({{"ID", 'N', 8}, {"NAME", 'A', 0}});
  recordset->AppendValues(std::vector<Variant>{7, Variant("sete")});
  recordset->AppendValues(std::vector<Variant>{8, Variant()});
  const std::string saved = Saved(*recordset, TkuvRecordset::kFlagSizePrefix);
  const std::string before = "before";
  struct TCase {
    const char* Name;
    bool OwnType;
    int64_t Position;  // where the save starts in "before" + 20 bytes of 'x'
  };
  for (const TCase& c : {TCase{"plain, at the end", false, 26}, TCase{"plain, inside", false, 3},
                         TCase{"own type, at the end", true, 26}, TCase{"own type, inside", true, 3}}) {
    SCOPED_TRACE(c.Name);
    TOwnMemoryStream own;
    TMemoryStream plain;
    TMemoryStream& stream = c.OwnType ? own : plain;
    stream.WriteBuffer((before + std::string(20, 'x')).data(), 26);
    stream.SetPosition(c.Position);
    recordset->SaveToStream(stream, TkuvRecordset::kFlagSizePrefix);
    const std::string expected = (before + std::string(20, 'x')).substr(0, static_cast<size_t>(c.Position)) + saved;
    EXPECT_EQ(stream.ToString(), expected);
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(expected.size()));
  }
}

TEST(RecordsetStreamFormat, DateTimeDateTimeAndTruthValues) {
  TDateTime moment = EncodeDate(2000, 1, 2) + EncodeTime(3, 4, 5, 6);
  double msecs = (693594.0 + 36527.0) * 86400000.0 + 11045006.0;
  std::string record = Bytes({4, 0xF0, 0xFF, 0xFF, 0xFF}) + LE<int32_t>(693594) + LE<int32_t>(0) +
                       LE<int32_t>(0) + LE<int32_t>(43200000) + LE<double>(msecs) + Bytes({0xFF, 0xFF});
  std::string stream = Stream(record, Entry(0, static_cast<int32_t>(record.size())));
  auto recordset = MakeRecordset({{"D", 'D', 10}, {"T", 'T', 8}, {"H", 'H', 10}, {"B", 'B'}});
  Load(*recordset, stream);
  EXPECT_EQ(recordset->GetValue("D").ToDate(), 0.0);
  EXPECT_EQ(recordset->GetValue("D").VarType(), varDate);
  EXPECT_DOUBLE_EQ(recordset->GetValue("T").ToDate(), 0.5);
  EXPECT_NEAR(recordset->GetValue("H").ToDate(), moment, 1e-9);
  EXPECT_TRUE(recordset->GetValue("B").ToBool());
  EXPECT_EQ(Saved(*recordset, 0), stream);

  auto built = MakeRecordset({{"D", 'D', 10}, {"T", 'T', 8}, {"H", 'H', 10}, {"B", 'B'}});
  built->AppendValues(std::vector<Variant>{Variant::FromDate(0.0), Variant::FromDate(0.5), Variant::FromDate(moment), true});
  EXPECT_EQ(Saved(*built, 0), stream);
}

// A date field stores its day number (day 1 is 0001-01-01) and a zero: days
// before the date-time epoch read as negative dates, a day below 1 as no date.
TEST(RecordsetStreamFormat, StoredDaysReadAsDatesOnEitherSideOfTheEpoch) {
  struct TCase {
    int32_t Day;
    double Date;  // NaN: the read raises
  };
  const double kNone = std::nan("");
  const TCase cases[] = {{693594, 0.0}, {693593, -1.0}, {1, EncodeDate(1, 1, 1)},
                         {730120, EncodeDate(2000, 1, 1)}, {0, kNone}, {-3, kNone}};
  std::string data;
  std::string index;
  for (const TCase& c : cases) {
    index += Entry(static_cast<int32_t>(data.size()), 13);
    data += Bytes({4, 0xFE, 0xFF, 0xFF, 0xFF}) + LE<int32_t>(c.Day) + LE<int32_t>(0);
  }
  auto recordset = MakeRecordset({{"D", 'D', 10}});
  Load(*recordset, Stream(data, index));
  for (int32_t row = 0; row < static_cast<int32_t>(std::size(cases)); ++row) {
    recordset->GoTo(row);
    if (std::isnan(cases[row].Date)) {
      EXPECT_THROW(recordset->GetValue("D"), EConvertError) << cases[row].Day;
      continue;
    }
    Variant value = recordset->GetValue("D");
    EXPECT_EQ(value.VarType(), varDate) << cases[row].Day;
    EXPECT_EQ(value.ToDate(), cases[row].Date) << cases[row].Day;
  }
}

TEST(RecordsetStreamFormat, TagsTextsAndNullsInTheirPlaces) {
  // Tag A = "1"; a sized text "abc", a null number and a memo "xyz".
  std::string tags = Chunk(LE<int32_t>(1) + LE<int32_t>(1) + "A" + LE<int32_t>(1) + "1");
  std::string record = Bytes({4, 0xFA, 0xFF, 0xFF, 0xFF}) + LE<int32_t>(3) + "abc" + LE<int32_t>(3) + "xyz";
  std::string stream = Bytes({1, 0}) + tags + Chunk(record) + Chunk(Entry(0, static_cast<int32_t>(record.size())));
  auto recordset = MakeRecordset({{"S", 'A', 10}, {"N", 'N', 8}, {"M", 'A', 0}});
  Load(*recordset, stream);
  EXPECT_EQ(recordset->Tags().GetTag("a"), "1");
  EXPECT_EQ(recordset->GetValue("S").ToString(), "abc");
  EXPECT_TRUE(recordset->GetValue("N").IsEmpty());
  EXPECT_EQ(recordset->GetValue("M").ToString(), "xyz");
  EXPECT_EQ(Saved(*recordset, 0), stream);
}

TEST(RecordsetStreamFormat, ThirtyThreeFieldsTakeEightNullBitBytes) {
  auto recordset = std::make_unique<TkuvRecordset>();
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (int i = 0; i < 33; ++i) defs->AddSymbol("F" + std::to_string(i)).SetDataType('N');
  recordset->SetFieldDefs(std::move(defs));
  recordset->AppendValues({});
  std::string record = Bytes({8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Saved(*recordset, 0), Stream(record, Entry(0, 9)));
}

TEST(RecordsetStreamFormat, ChecksumCoversTheDataChunkOnly) {
  TkuvRecordset recordset;
  Load(recordset, Stream("abc", ""));
  EXPECT_EQ(recordset.DataChecksum(), 0xCADBBE3Du);
}

TEST(RecordsetStreamFormat, EmptyNestedRecordsetIsAnEmptyField) {
  auto recordset = MakeRecordset({{"R", 'R'}});
  TkuvRecordset empty;
  recordset->AppendValues(std::vector<Variant>{Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(empty)))});
  std::string record = Bytes({4, 0xFE, 0xFF, 0xFF, 0xFF}) + LE<int32_t>(0);
  EXPECT_EQ(Saved(*recordset, 0), Stream(record, Entry(0, 9)));
  EXPECT_TRUE(recordset->GetValue("R").IsEmpty());
  EXPECT_FALSE(recordset->IsNull(0));
}

// A set "teste.vendas.Lista": CODIGO A, VALOR N and ITENS R whose nested layout
// holds QTD N; with full attributes, CODIGO's size and VALOR's type as given.
std::unique_ptr<TKUVSymbolDefs> OrderDefs(const std::string& name, uint16_t codeSize, char valueType, bool full) {
  auto defs = test::MakeSchema({{"CODIGO", 'A', codeSize}, {"VALOR", valueType, 10}, {"ITENS", 'R'}});
  defs->SetDefName(name);
  TKUVSymbolDef& quantity = defs->GetItem(2).RecordDefs().AddSymbol("QTD");
  quantity.SetDataType('N');
  if (!full) return defs;
  TKUVSymbolDef& code = defs->GetItem(0);
  code.SetCaption("Cod. do pedido");
  code.DefaultExpression = "'novo'";
  code.Constraint = "teste.aceita";
  code.LookupSource = "clientes.Nome";
  defs->GetItem(1).Constraint = "teste.valor";
  quantity.Constraint = "teste.qtd";
  return defs;
}

TEST(RecordsetStreamFormat, CompactDefinitionsOfTheHeldSetKeepItsFullOnes) {
  struct TCase {
    const char* What;
    std::string AnswerName;
    uint8_t Flags;
    bool Kept;
  };
  const TCase cases[] = {
      {"compact, same set", "TESTE.VENDAS.LISTA", TkuvRecordset::kFlagDefinitions, true},
      {"compact, another set", "teste.vendas.Outra", TkuvRecordset::kFlagDefinitions, false},
      {"full definitions", "teste.vendas.Lista", TkuvRecordset::kFlagDefinitions | TkuvRecordset::kFlagFullDefinitions, false},
  };
  for (const TCase& c : cases) {
    TkuvRecordset answer;
    answer.SetFieldDefs(OrderDefs(c.AnswerName, 20, 'A', false));
    answer.AppendValues(std::vector<Variant>{Variant("um"), Variant("dois")});
    TkuvRecordset reader;
    reader.SetFieldDefs(OrderDefs("teste.vendas.Lista", 10, 'N', true));
    std::string bytes = Saved(answer, c.Flags);
    Load(reader, bytes, true);
    ASSERT_EQ(reader.FieldCount(), 3) << c.What;
    const TKUVSymbolDef& code = reader.FieldDef(0);
    EXPECT_EQ(code.Size(), 20) << c.What << ": the answer's size";
    EXPECT_EQ(reader.FieldDef(1).DataType(), 'A') << c.What << ": the answer's type";
    EXPECT_EQ(reader.GetValue("CODIGO").ToString(), "um") << c.What;
    EXPECT_EQ(code.Constraint, c.Kept ? "teste.aceita" : "") << c.What;
    EXPECT_EQ(code.DefaultExpression, c.Kept ? "'novo'" : "") << c.What;
    EXPECT_EQ(code.LookupSource, c.Kept ? "clientes.Nome" : "") << c.What;
    EXPECT_EQ(code.StoredCaption(), c.Kept ? "Cod. do pedido" : "") << c.What;
    EXPECT_EQ(reader.FieldDef(1).Constraint, "") << c.What << ": a field of another type takes nothing";
    ASSERT_NE(reader.FieldDef(2).NestedDefs(), nullptr) << c.What;
    EXPECT_EQ(reader.FieldDef(2).NestedDefs()->GetItem(0).Constraint, c.Kept ? "teste.qtd" : "") << c.What;
  }
}

TEST(RecordsetStreamFormat, RefusedStreams) {
  struct TCase {
    const char* What;
    std::string Bytes;
    const char* Error;
  };
  const TCase cases[] = {
      {"version 2", Bytes({2, 0}) + kNoTags + LE<int32_t>(0) + LE<int32_t>(0), "Unsupported recordset version"},
      {"truncated data chunk", Bytes({1, 0}) + kNoTags + LE<int32_t>(100) + "abc",
       "Stream copy error at kuvStreams.CopyStreams"},
      {"forged data length", Bytes({1, 0}) + kNoTags + LE<int32_t>(0x7FFFFFFF) + "abc",
       "Stream copy error at kuvStreams.CopyStreams"},
      {"forged tag length", Bytes({1, 0}) + LE<int32_t>(0x7FFFFFFF) + "abc",
       "Stream copy error at kuvStreams.CopyStreams"},
      // Definitions the recordset does not take are passed over, checked as a copy is.
      {"truncated definitions chunk, not taken", Bytes({1, 1}) + kNoTags + LE<int32_t>(100) + "abc",
       "Stream copy error at kuvStreams.CopyStreams"},
      {"forged definitions length, not taken", Bytes({1, 1}) + kNoTags + LE<int32_t>(0x7FFFFFFF) + "abc",
       "Stream copy error at kuvStreams.CopyStreams"},
      {"file outside the temporary folder", Bytes({1, 8}) + kNoTags + LE<uint16_t>(11) + "/etc/passwd" +
       LE<uint16_t>(11) + "/etc/passwd", "Invalid shared file name in recordset stream"},
      {"index entry past the data", Stream(Bytes({4, 0, 0, 0, 0}) + LE<int32_t>(7), Entry(4, 100)),
       "EOF error trying to read a  recordset"},
      {"index entry at the end of 2 GB", Stream(Bytes({4, 0, 0, 0, 0}), Entry(INT32_MAX, 1)),
       "EOF error trying to read a  recordset"},
      {"the last of 5000 index entries past the data",
       Stream(Bytes({4, 0, 0, 0, 0}) + LE<int32_t>(7), Repeated(Entry(0, 9), 4999) + Entry(4, 100)),
       "EOF error trying to read a  recordset"},
      {"record and field lengths beyond the data", test::OversizedRecordStream(),
       "EOF error trying to read a  recordset"},
  };
  for (const TCase& c : cases) {
    auto recordset = MakeRecordset({{"ID", 'N'}});
    recordset->AppendValues(std::vector<Variant>{1});
    TMemoryStream stream(c.Bytes);
    try {
      recordset->LoadFromStream(stream, false);
      ADD_FAILURE() << c.What;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Error) << c.What;
    }
    EXPECT_EQ(recordset->RecordCount(), 0) << c.What << ": the recordset stays cleared";
    EXPECT_EQ(recordset->Data().GetSize(), 0) << c.What;
  }
}

TEST(RecordsetStreamFormat, DamagedRecordsRaiseTheReadError) {
  const std::string kError = "EOF error trying to read a  recordset";
  const std::string records[] = {
      Bytes({3, 0xFE, 0xFF, 0xFF}) + LE<int32_t>(7),          // null-bit count not a multiple of 4
      Bytes({0}) + LE<int32_t>(7),                            // null bits do not cover the field
      Bytes({4, 0xFE, 0xFF, 0xFF, 0xFF}) + Bytes({7, 0}),     // value past the record's end
  };
  for (const std::string& record : records) {
    auto recordset = MakeRecordset({{"ID", 'N'}});
    Load(*recordset, Stream(record, Entry(0, static_cast<int32_t>(record.size()))));
    try {
      recordset->GetValue("ID");
      ADD_FAILURE();
    } catch (const EkuvRecordsetError& e) {
      EXPECT_EQ(e.Message(), kError);
    }
  }
}

// A number read where it lies is served before the rest of the record is
// looked at; the damaged text behind it raises whenever it is read.
TEST(RecordsetStreamFormat, ADamagedFieldRaisesOnlyWhenReadAndEveryTime) {
  const std::string record = Bytes({4, 0, 0, 0, 0}) + LE<int32_t>(7) + LE<int32_t>(-1);
  auto recordset = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 10}});
  Load(*recordset, Stream(record, Entry(0, static_cast<int32_t>(record.size()))));
  EXPECT_EQ(recordset->GetValue("ID").ToInt(), 7);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      recordset->GetValue("NAME");
      ADD_FAILURE() << attempt;
    } catch (const EkuvRecordsetError& e) {
      EXPECT_EQ(e.Message(), "EOF error trying to read a  recordset");
    }
  }
}

TEST(RecordsetStreamFormat, EntriesOfNoRecordAndTheLastByteOfTheDataAreAccepted) {
  const std::string record = Bytes({4, 0xFE, 0xFF, 0xFF, 0xFF}) + LE<int32_t>(7);
  auto recordset = MakeRecordset({{"ID", 'N'}});
  Load(*recordset, Stream(Bytes({9}) + record, Entry(1, 9) + Entry(-5, 100) + Entry(50, 0)));
  ASSERT_EQ(recordset->RecordCount(), 3);
  EXPECT_EQ(recordset->GetValue("ID").ToInt(), 7);
  for (int32_t row : {1, 2}) {
    recordset->GoTo(row);
    EXPECT_TRUE(recordset->IsNull(0)) << row;
  }
}

TEST(RecordsetStreamFormat, OpeningInPlaceChecksTheIndexToo) {
  TMemoryStream source(test::OversizedRecordStream());
  EXPECT_THROW(TkuvRecordset::CreateFromStream(source), EkuvRecordsetError);
}

TEST(RecordsetStreamFormat, TooManyFieldsAreRefusedOnWriteAndOnRead) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (int i = 0; i <= TkuvRecordset::kMaxFields; ++i) defs->AddSymbol("F" + std::to_string(i)).SetDataType('N');
  TMemoryStream chunk;
  defs->SaveToStream(chunk, true, 2);
  TkuvRecordset recordset;
  EXPECT_THROW(recordset.SetFieldDefs(std::move(defs)), EkuvRecordsetError);
  EXPECT_EQ(recordset.FieldCount(), 0);
  EXPECT_THROW(Load(recordset, Bytes({1, 1}) + kNoTags + Chunk(chunk.ToString()) + LE<int32_t>(0) + LE<int32_t>(0)),
               EkuvRecordsetError);
  EXPECT_EQ(recordset.FieldCount(), 0);
}

// ---- round trips ----------------------------------------------------------------------

class RecordsetRoundTrip : public ::testing::Test {
 protected:
  static std::unique_ptr<TkuvRecordset> Nested(int level) {
    auto recordset = MakeRecordset({{"NAME", 'A', 20}, {"CHILD", 'R'}});
    for (int row = 0; row < 2; ++row) {
      Variant child;
      if (level > 1) child = Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(Nested(level - 1))));
      recordset->AppendValues(std::vector<Variant>{"level " + std::to_string(level) + " row " + std::to_string(row), child});
    }
    return recordset;
  }

  static std::unique_ptr<TkuvRecordset> EveryType() {
    auto recordset = MakeRecordset({{"I", 'N', 8},
                                    {"F", 'N', 15, 2},
                                    {"AUTO", '+'},
                                    {"M", 'M'},
                                    {"D", 'D'},
                                    {"T", 'T'},
                                    {"H", 'H'},
                                    {"B", 'B'},
                                    {"S", 'A', 5},
                                    {"MEMO", 'A', 0},
                                    {"BLOB", 'I'},
                                    {"SIZED_BLOB", 'I', 4},
                                    {"R", 'R'}});
    std::string blob = Bytes({0, 1, 2, 0, 255});
    recordset->AppendValues(std::vector<Variant>{
        -5, 2.5, 9, Variant::FromCurrency(int64_t{123456}), Variant::FromDate(EncodeDate(1999, 12, 31)),
        Variant::FromDate(EncodeTime(23, 59, 59, 999)), Variant::FromDate(EncodeDate(2024, 2, 29) + 0.25), false,
        "longer than five", std::string(100000, 'x'), blob, blob, Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(Nested(2))))});
    recordset->AppendValues({});  // every field null
    return recordset;
  }

  static void ExpectSameValues(TkuvRecordset& a, TkuvRecordset& b) {
    ASSERT_EQ(a.RecordCount(), b.RecordCount());
    ASSERT_EQ(a.FieldCount(), b.FieldCount());
    for (int32_t row = 0; row < a.RecordCount(); ++row) {
      a.GoTo(row);
      b.GoTo(row);
      for (int32_t i = 0; i < a.FieldCount(); ++i) {
        Variant x = a.GetValueByIndex(i);
        Variant y = b.GetValueByIndex(i);
        EXPECT_EQ(x.VarType(), y.VarType()) << "row " << row << " field " << a.FieldDef(i).Name();
        if (!x.IsEmpty()) {
          EXPECT_EQ(x.ToString(), y.ToString()) << "row " << row << " field " << a.FieldDef(i).Name();
        }
      }
    }
  }
};

TEST_F(RecordsetRoundTrip, EveryTypeWithNullsBlobsAndNestedRecordsets) {
  auto original = EveryType();
  original->Tags().SetTag("DATASOURCE", "QUILLOMAR");
  for (uint8_t flags : {uint8_t{0x11}, uint8_t{0x01}, uint8_t{0x05}}) {
    TkuvRecordset copy;
    Load(copy, Saved(*original, flags), true);
    EXPECT_EQ(copy.FieldDef(1).Decimals(), 2);
    EXPECT_EQ(copy.Tags().GetTag("DATASOURCE"), "QUILLOMAR");
    ExpectSameValues(*original, copy);
    EXPECT_EQ(copy.DataChecksum(), original->DataChecksum());
  }
  original->First();
  EXPECT_EQ(original->GetValue("S").ToString(), "longer than five");
  EXPECT_EQ(original->GetValue("SIZED_BLOB").ToString(), Bytes({0, 1, 2, 0, 255}));
  EXPECT_EQ(original->GetValue("M").ToCurrency(), 123456);
}

TEST_F(RecordsetRoundTrip, NestedRecordsetsTwoLevelsDeep) {
  auto outer = MakeRecordset({{"R", 'R'}});
  outer->AppendValues(std::vector<Variant>{Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(Nested(2))))});
  TkuvRecordset loaded;
  Load(loaded, Saved(*outer, 0x11), true);
  std::unique_ptr<TkuvRecordset> level2 = loaded.GetNestedRecordset("R");
  ASSERT_EQ(level2->RecordCount(), 2);
  level2->GoTo(1);
  EXPECT_EQ(level2->GetValue("NAME").ToString(), "level 2 row 1");
  std::unique_ptr<TkuvRecordset> level1 = level2->GetNestedRecordset("CHILD");
  ASSERT_EQ(level1->RecordCount(), 2);
  EXPECT_EQ(level1->GetValue("NAME").ToString(), "level 1 row 0");
  EXPECT_EQ(level1->GetNestedRecordset("CHILD")->RecordCount(), 0);
}

TEST_F(RecordsetRoundTrip, TextFormsAndNoDataFlag) {
  auto original = EveryType();
  TkuvRecordset copy;
  copy.SetFieldDefs(test::MakeSchema({{"I", 'N', 8}}));
  copy.SetAsString(original->SaveToString());
  ExpectSameValues(*original, copy);

  auto sameSchema = EveryType();
  sameSchema->SetAsString(original->GetAsString());
  ExpectSameValues(*original, *sameSchema);

  TkuvRecordset schemaOnly;
  std::string noData = Saved(*original, 0x21);
  EXPECT_EQ(noData.size(), Saved(*original, 0x01).size() - original->Data().GetSize() - original->Index().GetSize());
  Load(schemaOnly, noData, true);
  EXPECT_EQ(schemaOnly.FieldCount(), original->FieldCount());
  EXPECT_EQ(schemaOnly.RecordCount(), 0);
}

TEST_F(RecordsetRoundTrip, ProgressIsReportedPerChunk) {
  auto original = EveryType();
  std::string saved = Saved(*original, 0x11);
  TkuvRecordset copy;
  std::vector<int32_t> reported;
  copy.SetOnProgress([&](TkuvRecordset&, int32_t percent, bool&) { reported.push_back(percent); });
  Load(copy, saved, true);
  ASSERT_FALSE(reported.empty());
  for (int32_t percent : reported) EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
  EXPECT_EQ(reported.front(), 20) << "the tag chunk ends at 20";
  EXPECT_EQ(reported.back(), 100) << "the index chunk ends at 100";
}

// ---- opened in place, file-backed, shared files ---------------------------------------

// A memory stream that counts the bytes read from it.
TEST_F(RecordsetRoundTrip, SavedStreamOpensReadOnlyWithoutCopying) {
  auto original = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 0}});
  original->AppendValues(std::vector<Variant>{1, std::string(100000, 'a')});
  original->AppendValues(std::vector<Variant>{2, std::string(100000, 'b')});
  test::TCountingStream stream(std::string("xx") + Saved(*original, 0x11) + "tail");
  stream.SetPosition(2);
  std::unique_ptr<TkuvRecordset> opened = TkuvRecordset::CreateFromStream(stream);
  EXPECT_TRUE(opened->ReadOnly());
  EXPECT_EQ(stream.Position(), stream.GetSize() - 4) << "left after the index chunk";
  EXPECT_LT(stream.BytesRead, 1000) << "the records are not copied";
  ASSERT_EQ(opened->RecordCount(), 2);
  opened->GoTo(1);
  EXPECT_EQ(opened->GetValue("ID").ToInt(), 2);
  // One block of the data around the record, never the whole long field.
  EXPECT_LT(stream.BytesRead, 100000) << "a long field is read only when asked for";
  EXPECT_EQ(opened->GetValue("NAME").ToString(), std::string(100000, 'b'));

  std::string bytes = stream.ToString();
  try {
    opened->AppendValues(std::vector<Variant>{3, "three"});
    ADD_FAILURE();
  } catch (const EkuvRecordsetError& e) {
    EXPECT_EQ(e.Message(), "Can not write to a ReadOnly recordset");
  }
  EXPECT_THROW(opened->Delete(), EkuvRecordsetError);
  EXPECT_EQ(stream.ToString(), bytes) << "the caller's stream is never written";

  // A copy of its data is the copy's own.
  TkuvRecordset copy;
  copy.CopyFrom(*opened, false, true);
  copy.AppendValues(std::vector<Variant>{3, "three"});
  EXPECT_EQ(copy.RecordCount(), 3);
}

TEST_F(RecordsetRoundTrip, ReadingInAnotherOrderReadsTheDataOnce) {
  auto original = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 20}});
  constexpr int32_t kCount = 20000;
  for (int32_t i = 0; i < kCount; ++i) original->AppendValues(std::vector<Variant>{i, "cliente " + std::to_string(i)});
  test::TCountingStream stream(Saved(*original, 0x11));
  std::unique_ptr<TkuvRecordset> opened = TkuvRecordset::CreateFromStream(stream);
  int64_t opening = stream.BytesRead;
  // Jumps all over the records, as reading a sorted recordset does.
  for (int32_t step = 0; step < kCount; ++step) {
    int32_t position = static_cast<int32_t>(int64_t{step} * 7919 % kCount);
    opened->GoTo(position);
    ASSERT_EQ(opened->GetValue("ID").ToInt(), position);
    ASSERT_EQ(opened->GetValue("NAME").ToString(), "cliente " + std::to_string(position));
  }
  EXPECT_LE(stream.BytesRead - opening, stream.GetSize());
}

TEST_F(RecordsetRoundTrip, OpenModeReadOnlyReadsASavedFile) {
  ScratchFolder folder;
  auto original = EveryType();
  {
    TFileStream file(folder / "saved.kuv", FileMode::Create);
    original->SaveToStream(file, 0x11);
  }
  TkuvRecordset opened(folder / "saved.kuv", false, TkuvRecordset::kOpenModeReadOnly);
  EXPECT_TRUE(opened.ReadOnly());
  ExpectSameValues(*original, opened);
}

TEST(RecordsetFiles, FileBackedRecordsetKeepsDataAndIndexUntilFreed) {
  ScratchFolder folder;
  std::string data = folder / "rows.dat";
  std::string index = folder / "rows.fdx";
  {
    std::ofstream(data) << "old content";
    TkuvRecordset recordset(data, false);
    recordset.SetFieldDefs(test::MakeSchema({{"ID", 'N'}, {"NAME", 'A', 10}}));
    for (int i = 0; i < 3000; ++i) recordset.AppendValues(std::vector<Variant>{i, "name"});
    recordset.Data().Flush();
    recordset.Index().Flush();
    EXPECT_EQ(std::filesystem::file_size(data), static_cast<uintmax_t>(recordset.Data().GetSize()));
    EXPECT_EQ(std::filesystem::file_size(index), 3000u * 8);
    recordset.GoTo(2999);
    EXPECT_EQ(recordset.GetValue("ID").ToInt(), 2999);
    // Handed on by name, its files go as copies in the temporary folder.
    TkuvRecordset reader;
    Load(reader, Saved(recordset, 0x09), true);
    reader.Last();
    EXPECT_EQ(reader.GetValue("ID").ToInt(), 2999);
  }
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_FALSE(std::filesystem::exists(index));
}

// The two file names of a stream saved with the shared-files flag.
std::vector<std::string> SharedFileNames(const std::string& saved) {
  TMemoryStream stream(saved);
  TkuvStream in(stream);
  std::string head = in.ReadExact(2);
  int chunks = head[1] & TkuvRecordset::kFlagDefinitions ? 2 : 1;
  for (int i = 0; i < chunks; ++i) in.ReadExact(in.ReadInteger());
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) names.push_back(in.ReadExact(in.ReadWord()));
  return names;
}

TEST(RecordsetFiles, SharedFilesTravelByNameAndGoWhenClosed) {
  auto writer = MakeRecordset({{"ID", 'N'}});
  for (int i = 0; i < 5; ++i) writer->AppendValues(std::vector<Variant>{i});
  std::string saved = Saved(*writer, 0x09);
  std::vector<std::string> names = SharedFileNames(saved);
  for (const std::string& name : names) {
    EXPECT_EQ(name.rfind(TempFolder() + "kuvSTR", 0), 0u) << name;
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
  {
    TkuvRecordset reader;
    Load(reader, saved, true);
    ASSERT_EQ(reader.RecordCount(), 5);
    reader.Last();
    EXPECT_EQ(reader.GetValue("ID").ToInt(), 4);
    // Changing the reader copies the writer's data first.
    reader.AppendValues(std::vector<Variant>{5});
    EXPECT_EQ(reader.RecordCount(), 6);
  }
  for (const std::string& name : names) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  EXPECT_EQ(writer->RecordCount(), 5);
  writer->Last();
  EXPECT_EQ(writer->GetValue("ID").ToInt(), 4) << "the writer keeps its open files";
}

TEST(RecordsetFiles, StreamsFromOutsideNeverOpenSharedFiles) {
  auto writer = MakeRecordset({{"ID", 'N'}});
  writer->AppendValues(std::vector<Variant>{1});
  std::string saved = Saved(*writer, 0x09);
  std::vector<std::string> names = SharedFileNames(saved);
  const std::string kError = "Invalid shared file name in recordset stream";
  {
    TkuvRecordset reader;
    TMemoryStream stream(saved);
    try {
      reader.LoadFromStream(stream, true, TkuvRecordset::TStreamOrigin::Outside);
      ADD_FAILURE();
    } catch (const EkuvRecordsetError& e) {
      EXPECT_EQ(e.Message(), kError);
    }
    // A nested value is bytes of a record: it never names files either.
    auto outer = MakeRecordset({{"ROWS", 'R'}});
    outer->Append();
    outer->SetFieldRaw(0, saved);
    outer->PostNew();
    try {
      outer->GetNestedRecordset("ROWS");
      ADD_FAILURE();
    } catch (const EkuvRecordsetError& e) {
      EXPECT_EQ(e.Message(), kError);
    }
  }
  for (const std::string& name : names) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

TEST(RecordsetFiles, NamesOutsideThePatternAreNotTouched) {
  ScratchFolder folder;
  std::string victim = folder / "keep.txt";
  std::ofstream(victim) << "keep";
  std::string folderName = TempFolder();
  for (std::string name : {victim, folderName + "kuvSTR1.2%3/../x", folderName + "other", folderName + "kuvSTR1.2%x"}) {
    TkuvRecordset reader;
    std::string stream = Bytes({1, 8}) + kNoTags + LE<uint16_t>(static_cast<uint16_t>(name.size())) + name +
                         LE<uint16_t>(static_cast<uint16_t>(name.size())) + name;
    EXPECT_THROW(Load(reader, stream), EkuvRecordsetError) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(victim));
}

}  // namespace
}  // namespace kuv
