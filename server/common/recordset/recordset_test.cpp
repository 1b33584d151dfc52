/*
 * Checks how a recordset stores, reads, edits, shares and hands over its records, along with the
 * bit array from bits.h. Most tests build a small recordset from a list of field definitions,
 * append rows of variants, move the current position and compare what the fields read back. An
 * edit stays with the current record until Update or PostNew writes it, so the tests often move
 * away and return before reading, to see the stored bytes and not the edited ones. The tests that
 * look definitions up by name depend on one global registry, which they replace for their own run
 * and put back afterwards.
 */
#include "server/common/recordset/recordset.h"

#include <gtest/gtest.h>

#include "platform/core/stream_rest.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "platform/values/value_errors.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/recordset/bits.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

using test::MakeRecordset;
using test::MakeSchema;

// Lets a call site mix numbers, strings and empty variants in one braced list, each converted to a
// Variant on the way in.
std::vector<Variant> Row(std::initializer_list<Variant> values) { return values; }

// The ID values of the records in index order.
std::vector<int32_t> Ids(TkuvRecordset& recordset) {
  // Collecting the IDs moves the current record: a caller that needs its old position must go back
  // to it, and the recordset must have a field called ID.
  std::vector<int32_t> ids;
  // The count is asked again on each turn, so a modified new record that the first GoTo posts is
  // listed too.
  for (int32_t i = 0; i < recordset.RecordCount(); ++i) {
    recordset.GoTo(i);
    ids.push_back(recordset.GetValue("ID").ToInt());
  }
  return ids;
}

// Gives the records (1, "name 1"), (2, "name 2") and (3, "name 3"). NAME has size 0, which makes
// it a long text, and the tests that count bytes rely on each name being 6 bytes.
std::unique_ptr<TkuvRecordset> ThreeRecords() {
  auto recordset = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 0}});
  for (int i = 1; i <= 3; ++i) recordset->AppendValues(Row({i, "name " + std::to_string(i)}));
  return recordset;
}

// ---- TBits ------------------------------------------------------------------------------

TEST(Bits, WordsGrowWithSetBitsAndSaveTheirByteCount) {
  TBits bits;
  EXPECT_EQ(bits.ByteCount(), 0);
  // Storing even a false bit grows the array: index 0 gives a size of 1, held in one word of 4
  // bytes.
  bits.SetBit(0, false);
  EXPECT_EQ(bits.Size(), 1);
  EXPECT_EQ(bits.ByteCount(), 4);
  EXPECT_TRUE(bits.GetBit(0) == false);
  // Bit 40 is bit 8 of the second word, since 40 = 32 + 8, so one more word is needed and the byte
  // count goes from 4 to 8.
  bits.SetBit(40, false);  // the new word starts with every bit set
  EXPECT_EQ(bits.ByteCount(), 8);
  EXPECT_TRUE(bits.GetBit(39));
  TMemoryStream stream;
  bits.SaveToStream(stream);
  // One count byte, then the words with their low byte first. Bit 0 clear makes the first byte FE;
  // bit 40 clear makes the second byte of the second word FE, and the untouched bits stay FF.
  EXPECT_EQ(stream.ToString(), test::Bytes({8, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}));
  stream.SetPosition(0);
  TBits loaded;
  loaded.LoadFromStream(stream);
  // Only whole bytes are saved, so the exact size of 41 is lost and the loaded array has 8 * 8 =
  // 64 bits.
  EXPECT_EQ(loaded.Size(), 64);
  EXPECT_FALSE(loaded.GetBit(40));
}

TEST(Bits, OutOfBoundsAndDamagedCounts) {
  TBits bits;
  // Valid indexes are now 0 to 2, so 3 is the first one that GetBit must refuse; reading doesn't
  // grow the array as SetBit does.
  bits.SetSize(3);
  // The unary plus turns each lambda into a plain function pointer. Without it the lambdas would
  // have different types and could not share one list.
  for (auto call : {+[](TBits& b) { b.GetBit(3); }, +[](TBits& b) { b.GetBit(-1); }, +[](TBits& b) { b.SetSize(-1); },
                    +[](TBits& b) { b.SetBit(-1, true); }, +[](TBits& b) { b.SetSize(TBits::kMaxBits + 1); }}) {
    try {
      call(bits);
      ADD_FAILURE();
    } catch (const EBitsError& e) {
      EXPECT_EQ(e.Message(), "Bit index out of bounds");
    }
  }
  // The count of 3 is matched by three bytes, so the stream is long enough; it fails because 3
  // bytes don't make whole words of 4.
  TMemoryStream odd(test::Bytes({3, 0, 0, 0}));
  EXPECT_THROW(bits.LoadFromStream(odd), EBitsError);
  // Here the count of 8 is acceptable but only two bytes follow. The test asks just for the
  // general Exception, since the error need not come from the bit array.
  TMemoryStream shortStream(test::Bytes({8, 0, 0}));
  EXPECT_THROW(bits.LoadFromStream(shortStream), Exception);
}

// ---- schema and navigation ---------------------------------------------------------------

TEST(Recordset, NewRecordsetWithoutSchema) {
  // Without a schema the questions about fields and position still get answers: no fields, index
  // -1, position -1 and at the end. Only reading a value raises.
  TkuvRecordset recordset;
  EXPECT_EQ(recordset.FieldCount(), 0);
  EXPECT_EQ(recordset.FieldIndex("X"), -1);
  EXPECT_EQ(recordset.RecordCount(), 0);
  EXPECT_EQ(recordset.Current(), -1);
  EXPECT_TRUE(recordset.Eof());
  recordset.First();
  EXPECT_EQ(recordset.Current(), -1);
  EXPECT_THROW(recordset.GetValueByIndex(0), EkuvRecordsetError);
}

TEST(Recordset, PositionsOutsideTheRecordsReadAsNull) {
  auto recordset = ThreeRecords();
  // Going past the last record raises nothing; it leaves the recordset at its end, where values
  // read as unassigned and fields as null.
  recordset->GoTo(5);
  EXPECT_TRUE(recordset->Eof());
  EXPECT_TRUE(recordset->GetValue("ID").IsEmpty());
  EXPECT_TRUE(recordset->IsNull(1));
  recordset->First();
  EXPECT_EQ(recordset->GetValue("NAME").ToString(), "name 1");
  // Last stands on index 2, so one step back is index 1, whose ID is 2.
  recordset->Last();
  recordset->Prior();
  EXPECT_EQ(recordset->GetValue("ID").ToInt(), 2);
}

TEST(Recordset, AbsentFieldNameError) {
  auto recordset = ThreeRecords();
  // Replaces the schema and with it the three records' layout; the calls below fail on the name
  // lookup, before a record matters.
  recordset->SetFieldDefs(MakeSchema({{"ID", 'N'}}));
  // The message is compared byte for byte, so the accented letter must be in the encoding that the
  // _w literal produces.
  std::string expected = std::string("Não existe um campo chamado \"X\" em "_w);
  for (auto call : {+[](TkuvRecordset& r) { r.GetValue("X"); }, +[](TkuvRecordset& r) { r.SetValue("X", 1); }}) {
    try {
      call(*recordset);
      ADD_FAILURE();
    } catch (const EkuvRecordsetError& e) {
      EXPECT_EQ(e.Message(), expected);
    }
  }
}

// An interface registry of one interface, "LIB.METHOD", with one result field and one parameter.
class TOneInterface : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    // The name is matched without regard to case, which lets the tests below ask for "lib.method".
    if (!AnsiSameText(fullName, "LIB.METHOD")) throw Exception("Interface " + std::string(fullName) + " not found");
    // These definitions live only until this method returns, so the callback must copy what it
    // wants to keep and not hold a reference.
    TKUVSymbolDefs defs(mode);
    defs.SetDefName("LIB.METHOD");
    // The field is named after the mode, so a test can tell from the name alone which of the two
    // schemas a recordset asked for.
    defs.AddSymbol(mode == kResultKind ? "RESULT" : "PARAM").SetDataType('N');
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

class RecordsetWithRegistry : public ::testing::Test {
 protected:
  // The source is global state, and setting it returns the one in place before. TearDown puts that
  // one back, or later tests would reach into a fixture that has been destroyed.
  void SetUp() override { previous_ = SetInterfaceDefsSource(&source_); }
  void TearDown() override { SetInterfaceDefsSource(previous_); }
  TOneInterface source_;
  TKUVInterfaceDefsSource* previous_ = nullptr;
};

TEST_F(RecordsetWithRegistry, DefinitionNameChoosesTheSchema) {
  // The part before the colon becomes the alias prefix and the rest is looked up. The false in the
  // second place asks for the parameters; the recordset further down passes true and gets the
  // results.
  TkuvRecordset params("", false, 0, "alias:lib.method");
  EXPECT_EQ(params.AliasPrefix(), "alias");
  ASSERT_EQ(params.FieldCount(), 1);
  EXPECT_EQ(params.FieldDef(0).Name(), "PARAM");
  params.AppendValues(Row({1}));
  params.SetDefinitionName("LIB.Method");
  EXPECT_EQ(params.RecordCount(), 1) << "the same name in another case keeps the records";

  TkuvRecordset results("", true, 0, "LIB.METHOD");
  EXPECT_EQ(results.FieldDef(0).Name(), "RESULT");
  // A failed lookup doesn't restore the old state: the exception leaves a recordset with neither
  // fields nor records, so a caller that catches it must set a schema again.
  EXPECT_THROW(results.SetDefinitionName("OTHER.METHOD"), Exception);
  EXPECT_EQ(results.FieldCount(), 0);
  EXPECT_EQ(results.RecordCount(), 0);
}

// Interfaces whose definitions are the given fields, in either mode.
class TNamedInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t, bool, const TCopyDefs& copy) override {
    std::unique_ptr<TKUVSymbolDefs> defs;
    // Differs from the recordset it is cast from in the case of "id" and in the size of OBS, 40
    // against 0. Neither keeps the cast from finding the fields in place.
    if (AnsiSameText(fullName, "EXT.GRAVA")) defs = MakeSchema({{"id", 'N'}, {"OBS", 'A', 40}});
    if (AnsiSameText(fullName, "EXT.INVERTIDA")) defs = MakeSchema({{"OBS", 'A', 40}, {"ID", 'N'}});
    if (AnsiSameText(fullName, "EXT.MENOR")) defs = MakeSchema({{"ID", 'N'}});
    if (AnsiSameText(fullName, "EXT.FALTA")) defs = MakeSchema({{"ID", 'N'}, {"NADA", 'N'}});
    // An unknown name raises instead of calling back with nothing, as a registry is expected to
    // do.
    if (!defs) throw Exception("Interface " + std::string(fullName) + " not found");
    defs->SetDefName(fullName);
    copy(*defs, kCurrentFormatVersion);
  }
};

TEST(Recordset, CastToTakesDefinitionsWhoseFieldsStandInPlace) {
  TNamedInterfaces source;
  TKUVInterfaceDefsSource* previous = SetInterfaceDefsSource(&source);
  // Each case tells the name and field count expected after the cast. The four cover fields in the
  // same places, in other places, only the first ones, and one that is missing.
  const struct {
    const char* target;
    const char* nameAfter;  // empty: the cast raises
    int32_t fieldsAfter;
  } cases[] = {
      {"ext.grava", "ext.grava", 2},    // same fields in place: the new definitions, the rows stay
      {"EXT.INVERTIDA", "REG", 2},      // found elsewhere: nothing changes
      {"EXT.MENOR", "EXT.MENOR", 1},    // a prefix of the fields is in place too
      {"EXT.FALTA", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Each case starts from its own recordset, because a successful cast replaces the definitions
    // that the next case would compare with.
    auto recordset = std::make_unique<TkuvRecordset>();
    std::unique_ptr<TKUVSymbolDefs> schema = MakeSchema({{"ID", 'N'}, {"OBS", 'A', 0}});
    schema->SetDefName("REG");
    recordset->SetFieldDefs(std::move(schema));
    for (int i = 1; i <= 2; ++i) recordset->AppendValues(Row({i, "obs " + std::to_string(i)}));
    if (*c.nameAfter == 0) {
      try {
        recordset->CastTo(c.target);
        ADD_FAILURE() << "cast";
      } catch (const EkuvRecordsetError& e) {
        EXPECT_EQ(e.Message(), std::string("Invalid recordset cast from REG to ") + c.target);
      }
    } else {
      recordset->CastTo(c.target);
    }
    // After a refused cast the old name REG must still be there, and below it the fields and both
    // rows: the check comes before the change.
    EXPECT_EQ(recordset->DefinitionName(), *c.nameAfter ? c.nameAfter : "REG");
    EXPECT_EQ(recordset->FieldCount(), c.fieldsAfter);
    ASSERT_EQ(recordset->RecordCount(), 2);
    // Reads the second row through the schema now in force. For EXT.MENOR this shows that ID is
    // still found although the stored rows also hold the OBS value, which the schema no longer
    // names.
    recordset->GoTo(1);
    EXPECT_EQ(recordset->GetValue("ID").ToInt(), 2);
  }
  SetInterfaceDefsSource(previous);
}

TEST(Recordset, AddedFieldsKeepTheRecords) {
  auto recordset = ThreeRecords();
  int changes = 0;
  recordset->SetOnSchemaChanged([&](TkuvRecordset&) { ++changes; });
  // A definition that belongs to no list. The test adds the same object twice, with a clear
  // between, so the recordset has to take a copy of it.
  TKUVSymbolDef extra(nullptr, kFreeKind);
  extra.SetName("EXTRA");
  extra.SetDataType('N');
  recordset->AddFieldDef(extra);
  EXPECT_EQ(recordset->FieldCount(), 3);
  // The flag tells an added field from those of the recordset's own schema.
  EXPECT_TRUE(recordset->FieldDef(2).Flags & kSymbolMergedExtra);
  EXPECT_EQ(recordset->RecordCount(), 3);
  recordset->GoTo(1);
  EXPECT_EQ(recordset->GetValue("ID").ToInt(), 2);
  // Records stored before the field existed hold no bytes for it and read it as unassigned.
  EXPECT_TRUE(recordset->GetValue("EXTRA").IsEmpty());
  recordset->ClearAddedFields();
  EXPECT_EQ(recordset->FieldCount(), 2);
  EXPECT_EQ(Ids(*recordset), (std::vector<int32_t>{1, 2, 3}));
  // One change for adding the field and one for clearing it.
  EXPECT_EQ(changes, 2);
  // Added again after they were cleared, and cleared with none added.
  recordset->AddFieldDef(extra);
  EXPECT_EQ(recordset->FieldCount(), 3);
  recordset->ClearAddedFields();
  // The second call finds no added field and must leave the schema and the records as they are.
  recordset->ClearAddedFields();
  EXPECT_EQ(recordset->FieldCount(), 2);
  EXPECT_EQ(Ids(*recordset), (std::vector<int32_t>{1, 2, 3}));
}

// A server call makes and frees a few recordsets: one that fits the
// allocator's per-thread cache (glibc serves up to 1032 bytes from it) is
// made and freed without the large-block path, which also gathers the
// freed small blocks every time.
TEST(Recordset, FitsTheAllocatorsPerThreadCache) { EXPECT_LE(sizeof(TkuvRecordset), 1032u); }

TEST(Recordset, AddedFieldsOfAnySizeTakeTheirOwnPlaces) {
  auto recordset = ThreeRecords();
  int changes = 0;
  recordset->SetOnSchemaChanged([&](TkuvRecordset&) { ++changes; });
  TKUVSymbolDef text(nullptr, kFreeKind);
  text.SetName("TEXTO");
  text.SetDataType('A');
  text.SetSize(30);
  recordset->AddFieldDef(text);
  // Two more at once: one change.
  TKUVSymbolDefs more;
  more.AddSymbol("VALOR").SetDataType('N');
  more.GetItem(0).SetSize(12);
  more.AddSymbol("DATA").SetDataType('D');
  recordset->AddFieldDefs(more);
  // One call for TEXTO and one for the pair, so a listener sees the schema change once for each
  // call and not once for each field.
  EXPECT_EQ(changes, 2);
  ASSERT_EQ(recordset->FieldCount(), 5);
  // A name already added fails where it stands; those before it stay.
  TKUVSymbolDefs again;
  // NOVO goes in at index 5 before "texto" clashes with TEXTO, names being compared without regard
  // to case. Nothing is rolled back, so five fields become six.
  again.AddSymbol("NOVO").SetDataType('N');
  again.AddSymbol("texto").SetDataType('N');
  EXPECT_THROW(recordset->AddFieldDefs(again), Exception);
  EXPECT_EQ(recordset->FieldCount(), 6);
  EXPECT_EQ(recordset->FieldIndex("NOVO"), 5);
  EXPECT_TRUE(recordset->FieldDef(4).Flags & kSymbolMergedExtra);
  // Each field must start where the one before it ends. A gap or an overlap here would let one
  // value be written over its neighbour.
  for (int32_t i = 1; i < recordset->FieldCount(); ++i)
    EXPECT_EQ(recordset->FieldDef(i).Offset(), recordset->FieldDef(i - 1).Offset() + recordset->FieldDef(i - 1).StorageSize());
  recordset->Append();
  recordset->SetValue("ID", 4);
  // Fills the 30 declared characters completely, so a place sized too small for the text would
  // damage VALOR, which lies right behind it.
  recordset->SetValue("TEXTO", std::string(30, 'x'));
  recordset->SetValue("VALOR", 123456);
  recordset->PostNew();
  // The copy has no schema of its own, so the saved string has to bring the fields, the added ones
  // included, as well as the records.
  TkuvRecordset copy;
  copy.SetAsString(recordset->SaveToString());
  // Three records were there before, so the new one is at index 3.
  copy.GoTo(3);
  EXPECT_EQ(copy.GetValue("TEXTO").ToString(), std::string(30, 'x'));
  EXPECT_EQ(copy.GetValue("VALOR").ToInt(), 123456);
  EXPECT_EQ(copy.GetValue("ID").ToInt(), 4);
}

// ---- values ---------------------------------------------------------------------------------

TEST(Recordset, ValueConversions) {
  auto recordset = MakeRecordset({{"N", 'N', 8}, {"B", 'B'}, {"S", 'A', 10}, {"F", 'N', 15, 3}});
  recordset->Append();
  recordset->SetValue("N", "12");
  EXPECT_EQ(recordset->GetValue("N").ToInt(), 12);
  // A text that is not a number raises the conversion error itself; AppendValues, by contrast,
  // reports a recordset error that names the field.
  EXPECT_THROW(recordset->SetValue("N", "x"), EConvertError);
  // The word "True" stores false while the single letter "T" stores true, so a caller with boolean
  // words must convert them first.
  recordset->SetValue("B", "True");
  EXPECT_FALSE(recordset->GetValue("B").ToBool());
  recordset->SetValue("B", "T");
  EXPECT_TRUE(recordset->GetValue("B").ToBool());
  recordset->SetValue("B", 0);
  EXPECT_FALSE(recordset->GetValue("B").ToBool());
  recordset->SetValue("S", "text");
  EXPECT_EQ(recordset->GetValue("S").VarType(), varString);
  // An empty string isn't stored as a text of length zero: the field becomes null, and the two
  // can't be told apart afterwards.
  recordset->SetValue("S", "");
  EXPECT_TRUE(recordset->IsNull(2));
  EXPECT_TRUE(recordset->GetValue("S").IsEmpty()) << "a null field reads as unassigned, not as null";
  recordset->SetValue("F", "1.5");
  EXPECT_DOUBLE_EQ(recordset->GetValue("F").ToDouble(), 1.5);
  recordset->SetValue("F", Variant::Null());
  EXPECT_TRUE(recordset->IsNull(3));
  EXPECT_TRUE(recordset->Modified());
}

// Whole values and short ones (their missing bytes count as zeros) read the
// same way for every kind: the common kinds with all their bytes take a
// shorter road than the rest, and both must agree.
TEST(Recordset, DataToVariantReadsWholeAndShortBytes) {
  auto recordset = MakeRecordset({{"N", 'N'}, {"F", 'N', 10, 2}, {"X", 'X', 3}, {"D", 'D'}, {"S", 'A', 10}});
  // The low four bytes hold the day, counted so that 1 January of year 1 is day 1: 0x0B2408 =
  // 730120 is 1 January 2000. The other four bytes are zero here.
  const std::string day2000 = test::Bytes({0x08, 0x24, 0x0B, 0, 0, 0, 0, 0});  // day 730120
  struct Case {
    const char* Name;
    int32_t Field;
    std::string Bytes;
    Variant Expected;
  } cases[] = {
      {"integer, whole", 0, test::Bytes({0xFE, 0xFF, 0xFF, 0xFF}), -2},
      {"integer, short", 0, test::Bytes({5}), 5},
      {"double, whole", 1, test::Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), 1.5},
      {"double, none", 1, "", 0.0},
      {"other letter", 2, "abc", Variant()},
      {"date, whole", 3, day2000, Variant::FromDate(EncodeDate(2000, 1, 1))},
      {"date, its day only", 3, day2000.substr(0, 4), Variant::FromDate(EncodeDate(2000, 1, 1))},
      {"date, day 1 in one byte", 3, test::Bytes({1}), Variant::FromDate(EncodeDate(1, 1, 1))},
      {"text up to its NUL", 4, std::string("ab\0c", 4), "ab"},
  };
  for (const Case& c : cases) {
    // Converts bytes handed in directly, with no record present; the field's index only supplies
    // the type to read them as.
    Variant value = recordset->DataToVariant(c.Bytes, c.Field);
    EXPECT_EQ(value.VarType(), c.Expected.VarType()) << c.Name;
    // For an unassigned value the type comparison above says it all, so the values are compared
    // only when there is one.
    if (!c.Expected.IsEmpty()) {
      EXPECT_EQ(value, c.Expected) << c.Name;
    }
  }
  // Day 0, day -1 and no bytes at all, which count as day 0.
  for (const std::string& bytes : {test::Bytes({0, 0, 0, 0}), test::Bytes({0xFF, 0xFF, 0xFF, 0xFF}), std::string()}) {
    EXPECT_THROW(recordset->DataToVariant(bytes, 3), EConvertError) << "a day below 1 is no date";
  }
}

TEST(Recordset, FieldTextViewsTheStoredTextAsItsVariantReadsIt) {
  auto recordset = MakeRecordset({{"NAME", 'A', 10}, {"NOTE", 'A', 0}, {"DOC", 'I'}, {"N", 'N'}});
  // The third value has a NUL inside. DOC must keep all 3 bytes, whereas a field of type A ends at
  // the first NUL.
  recordset->AppendValues(Row({"longer one", "a long note", std::string("a\0b", 3), 7}));
  // The empty NOTE and the missing N both become null, so fields 1 and 3 have to read as empty
  // text below.
  recordset->AppendValues(Row({"ab", "", "x"}));
  recordset->First();
  EXPECT_EQ(recordset->FieldText(0), "longer one");
  EXPECT_EQ(recordset->FieldText(1), "a long note");
  EXPECT_EQ(recordset->FieldText(2), std::string_view("a\0b", 3));
  EXPECT_EQ(recordset->FieldText(3), recordset->FieldData(3)) << "other fields: their stored bytes";
  recordset->Next();
  // A shorter text after a longer one, and nulls (whose buffer kept old bytes).
  EXPECT_EQ(recordset->FieldText(0), "ab");
  for (int32_t field : {1, 3}) EXPECT_EQ(recordset->FieldText(field), "") << field;
  EXPECT_EQ(recordset->FieldText(2), recordset->GetValueByIndex(2).ToString());
}

// A record read whole keeps its values where they lie in it; a record too
// large for that (a long field of 20 000 bytes) reads its fields one by one.
// Moving between the two kinds, asking for a field's bytes, and storing into
// a field in between never shows another record's values.
TEST(Recordset, ValuesReadInPlaceFollowTheCurrentRecord) {
  // DOC comes last and decides the record's size, so the same three fields before it are read both
  // from a small record and from one too large to read whole.
  auto recordset = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 20}, {"F", 'N', 15, 2}, {"DOC", 'I'}});
  std::string large(20000, 'd');
  recordset->AppendValues(Row({1, "alpha", 1.5, "doc one"}));
  recordset->AppendValues(Row({2, Variant(), 2.5}));
  recordset->AppendValues(Row({3, "gamma", Variant(), large}));
  // Goes to a record and compares its first three fields; the order of the calls below decides
  // which record was read before.
  auto expect = [&](int32_t position, int32_t id, const char* name, const Variant& f) {
    SCOPED_TRACE(position);
    recordset->GoTo(position);
    EXPECT_EQ(recordset->GetValue("ID").ToInt(), id);
    EXPECT_EQ(recordset->GetValue("NAME").ToString(), name);
    EXPECT_EQ(recordset->GetValue("F"), f);
  };
  expect(0, 1, "alpha", 1.5);
  expect(2, 3, "gamma", Variant());
  // NAME is null here and the record before it held "gamma", so a value left over from that record
  // would show at once.
  expect(1, 2, "", 2.5);
  expect(2, 3, "gamma", Variant());
  EXPECT_EQ(recordset->GetValue("DOC").ToString(), large);
  expect(0, 1, "alpha", 1.5);

  // The stored text takes 6 bytes, its 5 letters and the NUL, and not the 20 that the field
  // allows.
  EXPECT_EQ(recordset->FieldData(1), std::string("alpha\0", 6)) << "a text's bytes keep their NUL";
  EXPECT_EQ(recordset->GetValue("NAME").ToString(), "alpha");
  // The edit replaces one field of a record whose other values are still read from where they lie.
  // Both the new NAME and the old ID must come back right before anything is written.
  recordset->SetValue("NAME", "beta");
  EXPECT_EQ(recordset->FieldText(1), "beta");
  EXPECT_EQ(recordset->GetValue("ID").ToInt(), 1);
  // "beta" is one byte shorter than "alpha", so the records behind this one lie elsewhere after
  // the update. The reads that follow check that positions found earlier are not used again.
  recordset->Update();
  expect(1, 2, "", 2.5);
  expect(0, 1, "beta", 1.5);
  EXPECT_EQ(recordset->GetValue("DOC").ToString(), "doc one");
}

// A pass reads one value of each record where it lies and a pass reading
// several loads each record on its first read: a null first value, and a
// pass of the other kind before, never show another record's values.
TEST(Recordset, PassesOfOneOrSeveralValuesReadEachRecordsOwn) {
  auto recordset = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 20}, {"F", 'N', 15, 2}});
  // The rows are also the expected values. Nulls stand in the first place of one row and in the
  // later places of another, so both kinds of pass meet them.
  const std::vector<std::vector<Variant>> rows = {
      {1, "alpha", 1.5}, {Variant(), "beta", 2.5}, {3, Variant(), Variant()}, {4, "delta", 4.5}};
  for (const auto& row : rows) recordset->AppendValues(row);
  auto pass = [&](int32_t fields) {
    SCOPED_TRACE(fields);
    size_t r = 0;
    for (recordset->First(); !recordset->Eof(); recordset->Next(), ++r)
      for (int32_t field = 0; field < fields; ++field) EXPECT_EQ(recordset->GetValueByIndex(field), rows[r][field]) << r;
    EXPECT_EQ(r, rows.size());
  };
  // The order makes passes of one value follow passes of several and the other way round, each
  // starting from what the last one left behind.
  for (int32_t fields : {1, 3, 1, 2, 3}) pass(fields);
}

// A loaded record's values change in its buffer, not where they were read:
// a field made null reads as unassigned, and Cancel reads the stored values.
TEST(Recordset, NullsSetOnALoadedRecordHideItsStoredValues) {
  auto recordset = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 20}, {"F", 'N', 15, 2}, {"D", 'D'}});
  recordset->AppendValues(Row({1, "alpha", 1.5, Variant::FromDate(EncodeDate(2024, 3, 5))}));
  recordset->First();
  // Reading the fields first loads the record, so the nulls set next have stored values to hide.
  for (int32_t field = 0; field < 4; ++field) EXPECT_FALSE(recordset->GetValueByIndex(field).IsEmpty()) << field;
  for (int32_t field = 0; field < 4; ++field) {
    recordset->SetNull(field);
    EXPECT_TRUE(recordset->GetValueByIndex(field).IsEmpty()) << field;
  }
  // None of the nulls was written, so the four stored values are there to be read again.
  recordset->Cancel();
  EXPECT_EQ(recordset->GetValueByIndex(0), 1);
  EXPECT_EQ(recordset->GetValueByIndex(1), "alpha");
  EXPECT_EQ(recordset->GetValueByIndex(2), 1.5);
  EXPECT_EQ(recordset->GetValueByIndex(3).ToDate(), EncodeDate(2024, 3, 5));
  // Unlike a position outside the records, which reads as null, a field index outside 0 to 3
  // raises.
  EXPECT_THROW(recordset->GetValueByIndex(4), EkuvRecordsetError);
  EXPECT_THROW(recordset->GetValueByIndex(-1), EkuvRecordsetError);
}

TEST(Recordset, AppendValuesFillsMissingFieldsWithNullsAndReportsBadValues) {
  auto recordset = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 10}});
  recordset->AppendValues(Row({1}));
  // Values past the last field are dropped without an error, and missing ones, as in the row
  // above, become nulls.
  recordset->AppendValues(Row({2, "two", "ignored"}));
  recordset->First();
  EXPECT_TRUE(recordset->GetValue("NAME").IsEmpty());
  recordset->Next();
  EXPECT_EQ(recordset->GetValue("NAME").ToString(), "two");
  try {
    recordset->AppendValues(Row({"not a number"}));
    ADD_FAILURE();
  } catch (const EkuvRecordsetError& e) {
    EXPECT_EQ(e.Message(), "Error trying to write field ID at  to N");
  }
  // The row with the bad value must not be stored, nor leave a half-filled record behind that the
  // next AppendValues would build on.
  EXPECT_EQ(recordset->RecordCount(), 2);
  recordset->AppendValues(Row({3, "three"}));
  EXPECT_EQ(Ids(*recordset), (std::vector<int32_t>{1, 2, 3}));
}

// A value set over another in the same record replaces it whole, whatever
// the sizes (a value past the scratch room is handed over, not copied); a
// value the field refuses leaves the one set before.
TEST(Recordset, ValuesSetOverOneAnotherLeaveTheLast) {
  // One value well within the scratch room, one 5 bytes past it and one twice its size, so the
  // cases cross the limit in both directions.
  const std::string small = "small", large(kKeptScratchBytes + 5, 'L'), larger(2 * kKeptScratchBytes, 'M');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {small, large}, {large, small}, {large, larger}, {larger, large}, {large, ""}, {"", large}};
  for (const auto& [first, last] : cases) {
    auto recordset = MakeRecordset({{"ID", 'N'}, {"DOC", 'I'}});
    recordset->Append();
    recordset->SetFieldFromVariant(1, Variant(first));
    // Another field is stored between the two values of DOC, so replacing the first must also
    // leave this one as it was.
    recordset->SetFieldFromVariant(0, Variant(7));
    recordset->SetFieldFromVariant(1, Variant(last));
    // The conversion fails after ID already holds 7, and the record posted next must still hold
    // that 7.
    EXPECT_THROW(recordset->SetFieldFromVariant(0, Variant("not a number")), Exception);
    recordset->PostNew();
    recordset->First();
    EXPECT_EQ(recordset->GetValueByIndex(0), 7);
    // An empty last value has to make the field null even when a large one was set before it.
    EXPECT_EQ(recordset->IsNull(1), last.empty()) << first.size() << " then " << last.size();
    EXPECT_TRUE(recordset->GetValueByIndex(1).ToString() == last) << first.size() << " then " << last.size();
  }
}

TEST(Recordset, LongFieldsAreReadOnDemandOrWithTheRecord) {
  for (bool eager : {false, true}) {
    auto recordset = MakeRecordset({{"ID", 'N'}, {"DOC", 'I'}, {"NOTE", 'A', 0}});
    // Set before the first record is read, so both ways of reading long fields go through the same
    // checks.
    recordset->SetEagerBlobs(eager);
    recordset->AppendValues(Row({1, std::string("a\0b", 3), "note"}));
    recordset->AppendValues(Row({2}));
    recordset->First();
    EXPECT_EQ(recordset->FieldData(1), std::string("a\0b", 3));
    EXPECT_EQ(recordset->GetValue("DOC").ToString(), std::string("a\0b", 3));
    std::unique_ptr<TkuvBlobStream> blob = recordset->GetBlobStream("NOTE", TkuvBlobStream::kModeRead);
    ASSERT_TRUE(blob);
    std::string read(4, '\0');
    EXPECT_EQ(blob->Read(read.data(), 4), 4);
    EXPECT_EQ(read, "note");
    recordset->Next();
    // A caller has to test the pointer before it reads: the null field of the second record gives
    // no stream, not an empty one.
    EXPECT_EQ(recordset->GetBlobStream("NOTE", TkuvBlobStream::kModeRead), nullptr) << "a null field gives no stream";
  }
}

// Long fields read on demand come from the data through the read window up to
// one span and straight from the data past it; a rewritten record reads back
// with its new bytes, and the records around it keep theirs.
TEST(Recordset, ReadStreamsGiveEachRecordsOwnLongFieldOfAnySize) {
  // The longest notes are exactly one span and one byte more, the two sides of the limit, with
  // one-byte notes before and after them.
  const int64_t span = TReadWindow::kMaxSpanBytes;
  const std::string sizes[] = {"x", std::string(static_cast<size_t>(span), 'a'),
                               std::string(static_cast<size_t>(span) + 1, 'b'), "y"};
  auto recordset = MakeRecordset({{"ID", 'N'}, {"NOTE", 'A', 0}});
  for (const std::string& note : sizes) recordset->AppendValues(Row({1, note}));
  // Goes to the row and reads its note to the end through a stream. The marker for a missing
  // stream keeps a null apart from an empty text.
  const auto noteAt = [&](int32_t row) {
    recordset->GoTo(row);
    std::unique_ptr<TkuvBlobStream> blob = recordset->GetBlobStream("NOTE", TkuvBlobStream::kModeRead);
    return blob ? ReadRestOfStream(*blob) : std::string("<null>");
  };
  for (int32_t row : {0, 1, 2, 3, 1, 0}) EXPECT_EQ(noteAt(row), sizes[row]) << "row " << row;

  // The note shrinks from a whole span to 7 bytes, so rows 2 and 3 move towards the start. Row 3
  // is read first, before the rewritten row, to catch a window that still shows the old bytes.
  recordset->GoTo(1);
  recordset->SetValue("NOTE", Variant(std::string("shorter")));
  recordset->Update();
  for (int32_t row : {3, 0}) EXPECT_EQ(noteAt(row), sizes[row]) << "row " << row;
  EXPECT_EQ(noteAt(1), "shorter");
  EXPECT_EQ(noteAt(2), sizes[2]);
}

TEST(Recordset, WriteBlobStreamStoresIntoTheField) {
  auto recordset = ThreeRecords();
  recordset->GoTo(1);
  {
    std::unique_ptr<TkuvBlobStream> blob = recordset->GetBlobStream("NAME", TkuvBlobStream::kModeWrite);
    blob->WriteBuffer("written", 7);
  }
  recordset->Update();
  // Going to another record and back makes the next read come from the stored data and not from
  // the edited buffer.
  recordset->GoTo(0);
  recordset->GoTo(1);
  EXPECT_EQ(recordset->GetValue("NAME").ToString(), "written");
  EXPECT_THROW(recordset->GetBlobStream("NAME", 2), EkuvBlobStreamError);
}

TEST(Recordset, OpenReadStreamKeepsItsBytesAcrossChanges) {
  auto recordset = ThreeRecords();
  recordset->First();
  std::unique_ptr<TkuvBlobStream> blob = recordset->GetBlobStream("NAME", TkuvBlobStream::kModeRead);
  // The stream was opened on "name 1". Its record is deleted and the space may be used by the one
  // appended next, yet the stream must still give the 6 bytes it was opened on.
  recordset->Delete();
  recordset->AppendValues(Row({4, "four"}));
  std::string read(6, '\0');
  EXPECT_EQ(blob->Read(read.data(), 6), 6);
  EXPECT_EQ(read, "name 1");
}

// ---- editing -----------------------------------------------------------------------------------

TEST(Recordset, AppendPostAndCancel) {
  auto recordset = ThreeRecords();
  recordset->Append();
  recordset->SetValue("ID", 4);
  recordset->Cancel();
  recordset->First();
  EXPECT_EQ(recordset->RecordCount(), 3) << "a cancelled record is not posted";

  recordset->Append();
  recordset->SetValue("ID", 4);
  recordset->GoTo(1);
  EXPECT_EQ(recordset->RecordCount(), 4) << "moving away posts a modified new record";

  recordset->Append();
  recordset->GoTo(2);
  EXPECT_EQ(recordset->RecordCount(), 4) << "an unmodified new record is dropped";

  recordset->Append();
  recordset->SetValue("ID", 5);
  recordset->PostNew();
  // Posting makes the new record the current one, at index 4 of five.
  EXPECT_EQ(recordset->Current(), 4);
  EXPECT_EQ(Ids(*recordset), (std::vector<int32_t>{1, 2, 3, 4, 5}));

  recordset->GoTo(2);
  recordset->SetValue("ID", 30);
  recordset->Cancel();
  EXPECT_EQ(recordset->GetValue("ID").ToInt(), 3) << "a cancelled edit reads the stored record again";
}

// Passes that read one value of each record read it where it lies, passes
// that read many load each record; a pass that changes from one to the
// other, or reads another field than the pass before, reads the same values.
TEST(Recordset, PassesOfOneValueAndOfManyReadTheSameValues) {
  auto recordset = MakeRecordset({{"ID", 'N'}, {"F", 'N', 15, 2}, {"NAME", 'A', 20}});
  recordset->AppendValues(Row({1, 1.5, "a"}));
  recordset->AppendValues(Row({Variant(), 2.5, "b"}));
  recordset->AppendValues(Row({3, Variant(), Variant()}));
  recordset->AppendValues(Row({4, 4.5, "d"}));
  // Writes an unassigned value as a dash, so a null and an empty text can't look alike in the
  // compared strings.
  auto text = [](const Variant& value) { return value.IsEmpty() ? std::string("-") : value.ToString(); };
  // Returns a whole pass as one string, each value followed by a comma and each record by a
  // semicolon. With nullOfF it also asks whether F is null, which touches a second field after the
  // values were read.
  auto pass = [&](std::initializer_list<int32_t> fields, bool nullOfF) {
    std::string read;
    for (recordset->First(); !recordset->Eof(); recordset->Next()) {
      for (int32_t field : fields) read += text(recordset->GetValueByIndex(field)) + ",";
      if (nullOfF) read += recordset->IsNull(1) ? "null," : "set,";
      read += ";";
    }
    return read;
  };
  EXPECT_EQ(pass({1}, false), "1.5,;2.5,;-,;4.5,;");
  EXPECT_EQ(pass({0, 1, 2}, false), "1,1.5,a,;-,2.5,b,;3,-,-,;4,4.5,d,;");
  EXPECT_EQ(pass({0}, false), "1,;-,;3,;4,;");
  // Reads ID alone and then asks about F: in the second record ID is null and F is set, in the
  // third it is the other way round, so an answer about the wrong field or record shows.
  EXPECT_EQ(pass({0}, true), "1,set,;-,set,;3,null,;4,set,;");
  EXPECT_EQ(pass({2}, false), "a,;b,;-,;d,;");
  EXPECT_EQ(pass({1}, false), "1.5,;2.5,;-,;4.5,;");
  // Outside a pass, jumps backwards and forwards must give the same values as reading in order.
  recordset->GoTo(1);
  EXPECT_EQ(text(recordset->GetValueByIndex(1)), "2.5");
  recordset->GoTo(0);
  EXPECT_EQ(text(recordset->GetValueByIndex(0)), "1");
  EXPECT_EQ(recordset->FieldText(2), "a");
}

// Records of a layout of fixed-size fields only: one with no null field is
// copied over the one read before when both have the same length, null-bit
// count and bits, its fields not located again. Records written by hand
// make every way of differing (a null, more null-bit bytes, trailing bytes
// of the same length); a change to the loaded record before the next one is
// read (a value taken out of the record, a null or a value set) must never
// leave the next record reading the buffer's.
TEST(Recordset, RecordsOfOneFixedLayoutReadEachRecordsOwn) {
  using test::LE;
  auto recordset = MakeRecordset({{"I", 'N'}, {"F", 'N', 15, 2}, {"B", 'B'}});
  // Null-bit count and bits, then the values that are not null.
  auto record = [](int count, int bits, const std::string& values) {
    // Builds the count byte, then that many bytes of null bits of which only the first can be
    // non-zero, then the values. With a count of 4 and 14 bytes of values the record is 1 + 4 + 14
    // = 19 bytes long.
    return std::string(1, static_cast<char>(count)) + static_cast<char>(bits) + std::string(count - 1, '\0') + values;
  };
  // An integer of 4 bytes, a double of 8 and a boolean of 2, in which -1 stands for true and 0 for
  // false.
  const std::string full1 = LE<int32_t>(1) + LE<double>(1.5) + LE<int16_t>(-1);
  const std::string full2 = LE<int32_t>(2) + LE<double>(2.5) + LE<int16_t>(0);
  const std::vector<std::string> records = {
      record(4, 0, full1),
      record(4, 0, full2),
      record(4, 0x02, LE<int32_t>(3) + LE<int16_t>(-1)),  // F null
      record(4, 0, full1),
      record(8, 0, full2),                      // two words of bits: 4 bytes longer
      record(4, 0, full1 + std::string(4, 'x')),  // as long, one word and 4 trailing bytes
      record(8, 0, full2),
      record(4, 0x05, LE<double>(8.5)),  // I and B null
      record(4, 0, full1),
  };
  const std::vector<std::string> expected = {"1,1.5,True", "2,2.5,False", "3,-,True", "1,1.5,True", "2,2.5,False",
                                             "1,1.5,True", "2,2.5,False", "-,8.5,-",  "1,1.5,True"};
  std::string bytes;
  std::vector<int32_t> lengths;
  for (const std::string& r : records) {
    bytes += r;
    lengths.push_back(static_cast<int32_t>(r.size()));
  }
  // Takes the records already encoded, joined into one string, with the lengths telling where each
  // ends. This is how layouts that AppendValues wouldn't write get in.
  recordset->AppendEncoded(bytes, lengths);
  auto text = [](const Variant& value) { return value.IsEmpty() ? std::string("-") : value.ToString(); };
  using TAction = void (*)(TkuvRecordset&);
  // What is done to a loaded record before moving on. The setting actions never call Update, so
  // Next must drop the change: the following pass expects the stored values again.
  const std::vector<std::pair<const char*, TAction>> actions = {
      {"none", [](TkuvRecordset&) {}},
      {"field data", [](TkuvRecordset& r) { r.FieldData(1); }},
      {"null set", [](TkuvRecordset& r) { r.SetNull(0); }},
      {"value set", [](TkuvRecordset& r) { r.SetValueByIndex(1, 9.5); }},
      {"value set, cancelled", [](TkuvRecordset& r) {
         r.SetValueByIndex(0, 9);
         r.Cancel();
       }},
  };
  for (const auto& [name, action] : actions) {
    SCOPED_TRACE(name);
    for (int32_t fields : {3, 1}) {
      size_t r = 0;
      for (recordset->First(); !recordset->Eof(); recordset->Next(), ++r) {
        std::string read;
        for (int32_t field = 0; field < fields; ++field) {
          Variant value = recordset->GetValueByIndex(field);
          // Not in the pass of one value: a second read of a record loads the next one.
          if (fields > 1) {
            EXPECT_EQ(recordset->IsNull(field), value.IsEmpty()) << r << ", field " << field;
          }
          read += (field ? "," : "") + text(value);
        }
        // A pass of one field has read only the start of the line, such as "2" of "2,2.5,False",
        // so the expected text is cut to the same length.
        EXPECT_EQ(read, expected[r].substr(0, read.size())) << r << " of " << fields;
        action(*recordset);
      }
      EXPECT_EQ(r, records.size());
    }
  }
}

// A number read alone leaves the record's other fields unlocated: an edit
// or an update that follows must still write this record's values, not the
// record read before it.
TEST(Recordset, UpdatesAfterReadingOneNumberKeepTheRecord) {
  auto recordset = MakeRecordset({{"ID", 'N'}, {"F", 'N', 15, 2}, {"NAME", 'A', 20}});
  recordset->AppendValues(Row({1, 1.5, "one"}));
  recordset->AppendValues(Row({2, Variant(), "two"}));
  recordset->AppendValues(Row({3, 3.5, "three"}));
  recordset->First();
  // Reading a text here makes the first record the one whose fields are located, the wrong ones
  // for the reads that follow.
  EXPECT_EQ(recordset->GetValueByIndex(2).ToString(), "one");
  recordset->Next();
  EXPECT_EQ(recordset->GetValueByIndex(0).ToInt(), 2);
  // Nothing was changed, yet the update may write the record again. It must write 2, null and
  // "two", though only ID has been read.
  recordset->Update();
  recordset->Next();
  EXPECT_EQ(recordset->GetValueByIndex(1).ToDouble(), 3.5);
  // F alone was read before this edit, so NAME has to be fetched from the third record before it
  // is written.
  recordset->SetValue("ID", 30);
  recordset->Update();
  std::vector<std::string> rows;
  for (recordset->First(); !recordset->Eof(); recordset->Next()) {
    rows.push_back(recordset->GetValue("ID").ToString() + ";" + recordset->GetValue("F").ToString() + ";" +
                   recordset->GetValue("NAME").ToString());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"1;1.5;one", "2;;two", "30;3.5;three"}));
}

TEST(Recordset, EditsMoveTheRecordsBehindOrAppendWithAppendOnly) {
  for (bool appendOnly : {false, true}) {
    auto recordset = ThreeRecords();
    recordset->SetAppendOnlyUpdates(appendOnly);
    int64_t size = recordset->Data().GetSize();
    uint32_t checksum = recordset->DataChecksum();
    recordset->GoTo(0);
    // The text grows from 6 to 18 bytes, so the record no longer fits in its place: either those
    // behind it move by 12, or a new copy goes to the end.
    recordset->SetValue("NAME", "a much longer name");
    recordset->Update();
    recordset->GoTo(2);
    recordset->SetValue("NAME", "n3");
    recordset->Update();
    recordset->GoTo(1);
    recordset->SetValue("ID", 20);
    recordset->Update();
    EXPECT_EQ(Ids(*recordset), (std::vector<int32_t>{1, 20, 3}));
    recordset->First();
    EXPECT_EQ(recordset->GetValue("NAME").ToString(), "a much longer name");
    recordset->Last();
    EXPECT_EQ(recordset->GetValue("NAME").ToString(), "n3");
    // 5 bytes for the null-bit count and bits, 4 for ID, 4 that go with the long text and the 6 of
    // "name 1", 19 in all. Three such records make a starting size of 57.
    int64_t first = 5 + 4 + 4 + 6;  // one record as appended
    int64_t grown = size + 12;
    // Moving gives 57 + 12 - 4 = 65, as "n3" is 4 bytes shorter than "name 3". Append-only gives
    // 57 + 19 + 12 = 88: only the grown record is written anew at the end, and the shorter one and
    // the one of equal length add nothing.
    EXPECT_EQ(recordset->Data().GetSize(), appendOnly ? size + first + 12 : grown - 4)
        << "append-only leaves the old record in the data";
    EXPECT_NE(recordset->DataChecksum(), checksum);
    EXPECT_EQ(recordset->AppendPosition(), recordset->Data().GetSize());
  }
}

TEST(Recordset, EditKeepsLongFieldsThatWereNotRead) {
  auto recordset = MakeRecordset({{"ID", 'N'}, {"DOC", 'I'}});
  recordset->AppendValues(Row({1, "first document"}));
  recordset->AppendValues(Row({2, "second document"}));
  recordset->First();
  // DOC hasn't been read when the record is edited, so Update must carry its stored bytes over and
  // not write the field as null.
  recordset->SetValue("ID", 100000);
  recordset->Update();
  recordset->GoTo(1);
  recordset->GoTo(0);
  EXPECT_EQ(recordset->GetValue("DOC").ToString(), "first document");
  recordset->Append();
  recordset->SetValue("ID", 3);
  recordset->Update();  // posts the new record instead of overwriting the current one
  EXPECT_EQ(Ids(*recordset), (std::vector<int32_t>{100000, 2, 3}));
}

TEST(Recordset, Delete) {
  auto recordset = ThreeRecords();
  recordset->Last();
  recordset->Delete();
  EXPECT_EQ(recordset->Current(), 1) << "deleting the last record makes the new last one current";
  recordset->First();
  recordset->Delete();
  EXPECT_EQ(Ids(*recordset), (std::vector<int32_t>{2}));
  recordset->First();
  EXPECT_EQ(recordset->GetValue("NAME").ToString(), "name 2");
  recordset->Delete();
  // With the last record gone the position stays 0, which is past the end of an empty recordset. A
  // further Delete has nothing to remove, raises no error and sets the position to -1.
  EXPECT_EQ(recordset->Current(), 0);
  EXPECT_TRUE(recordset->Eof());
  EXPECT_EQ(recordset->Data().GetSize(), 0);
  recordset->Delete();
  EXPECT_EQ(recordset->Current(), -1);

  auto appendOnly = ThreeRecords();
  appendOnly->SetAppendOnlyUpdates(true);
  int64_t size = appendOnly->Data().GetSize();
  appendOnly->GoTo(1);
  appendOnly->Delete();
  EXPECT_EQ(appendOnly->Data().GetSize(), size) << "append-only deletes leave the data in place";
  EXPECT_EQ(Ids(*appendOnly), (std::vector<int32_t>{1, 3}));
}

// A recordset past a megabyte reads its file through a map: records read
// back right after edits that move the records behind them, deletes that cut
// the file, appends, a value written in place and a clear, each compared
// with what was written.
TEST(Recordset, LargeRecordsetsReadBackTheirRecordsAcrossEveryChange) {
  auto recordset = MakeRecordset({{"ID", 'N'}, {"NAME", 'A', 0}});
  std::vector<std::string> names;
  const auto append = [&](int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      names.push_back("name " + std::to_string(names.size()) + std::string(40, 'x'));
      // The name was pushed just before, so the ID is its index in the list of expected names.
      recordset->AppendValues(Row({static_cast<int32_t>(names.size() - 1), names.back()}));
    }
  };
  // Compares the record count and each NAME with the list. The IDs are not compared, which lets a
  // step below change one freely.
  const auto expectAll = [&](const char* after) {
    ASSERT_EQ(recordset->RecordCount(), static_cast<int32_t>(names.size())) << after;
    int32_t row = 0;
    for (recordset->First(); !recordset->Eof(); recordset->Next(), ++row) {
      ASSERT_EQ(recordset->GetValue("NAME").ToString(), names[static_cast<size_t>(row)]) << after << ", row " << row;
    }
  };
  append(30000);
  // Proves that the data is large enough to be read through the map; otherwise the steps below
  // would pass without testing it.
  ASSERT_GT(recordset->Data().GetSize(), TReadWindow::kMapLeastBytes);
  expectAll("appends");
  recordset->GoTo(15000);
  names[15000] = "a longer name, so the records behind it move" + std::string(60, 'y');
  recordset->SetValue("NAME", names[15000]);
  recordset->Update();
  expectAll("an edit that grows a record");
  // The new ID takes the same 4 bytes as the old one, so nothing moves and only bytes inside the
  // data change.
  recordset->GoTo(15001);
  recordset->SetValue("ID", 7);
  recordset->Update();
  expectAll("a value written in place");
  // Deletes from the highest row down, so removing one doesn't shift the rows still to be deleted,
  // and the list can be cut at the same indexes.
  for (int32_t row : {29999, 20000, 100}) {
    recordset->GoTo(row);
    recordset->Delete();
    names.erase(names.begin() + row);
  }
  expectAll("deletes that cut the file");
  append(20000);
  expectAll("appends after the deletes");
  recordset->Clear();
  names.clear();
  // Three records bring the data far below the size for a map, so reading must return to the other
  // way after having used one.
  append(3);
  expectAll("a clear");
}

TEST(Recordset, ClearAndReset) {
  auto recordset = ThreeRecords();
  recordset->Tags().SetTag("A", "1");
  // Reset removes the records and tags but also starts a new record, so values can be set at once
  // and PostPending stores them.
  recordset->Reset();
  EXPECT_EQ(recordset->RecordCount(), 0);
  EXPECT_TRUE(recordset->Appending());
  EXPECT_EQ(recordset->Tags().Count(), 0);
  EXPECT_EQ(recordset->FieldCount(), 2) << "the schema stays";
  recordset->SetValue("ID", 9);
  recordset->PostPending();
  EXPECT_EQ(Ids(*recordset), (std::vector<int32_t>{9}));
}

// ---- sharing and copying ----------------------------------------------------------------------

TEST(Recordset, ChangedSharedSourceGivesDependantsTheirPrivateCopy) {
  auto source = ThreeRecords();
  TkuvRecordset dependant;
  EXPECT_EQ(dependant.CopyFrom(*source, true, true), 0);
  EXPECT_EQ(dependant.DataOwner(), source.get());
  EXPECT_EQ(&dependant.Data().Inner(), &source->Data()) << "shared, not copied";
  // The source is about to change the bytes that the dependant reads, so the dependant must have
  // its own copy before the deletion takes place.
  source->First();
  source->Delete();
  source->AppendValues(Row({4, "four"}));
  // The link is cut on both sides: the dependant names no owner, and the source no longer counts
  // it.
  EXPECT_EQ(dependant.DataOwner(), nullptr);
  EXPECT_EQ(source->DependantCount(), 0);
  EXPECT_EQ(Ids(dependant), (std::vector<int32_t>{1, 2, 3}));
  dependant.Last();
  EXPECT_EQ(dependant.GetValue("NAME").ToString(), "name 3");
}

TEST(Recordset, ChangedDependantNeverWritesTheSharedData) {
  auto source = ThreeRecords();
  TkuvRecordset first;
  TkuvRecordset second;
  first.CopyFrom(*source, true, true);
  second.CopyFrom(*source, true, true);
  EXPECT_EQ(source->DependantCount(), 2);
  // The first change to a dependant gives it its own data. The source and the second dependant go
  // on sharing, so the count falls from two to one.
  first.First();
  first.SetValue("NAME", "changed");
  first.Update();
  first.Delete();
  EXPECT_EQ(source->DependantCount(), 1);
  EXPECT_EQ(Ids(*source), (std::vector<int32_t>{1, 2, 3}));
  source->First();
  EXPECT_EQ(source->GetValue("NAME").ToString(), "name 1");
  second.First();
  EXPECT_EQ(second.GetValue("NAME").ToString(), "name 1");
  // The owner goes first: the remaining dependant keeps its rows.
  source.reset();
  EXPECT_EQ(Ids(second), (std::vector<int32_t>{1, 2, 3}));
}

TEST(Recordset, GetTakesEverythingOver) {
  auto source = ThreeRecords();
  source->Tags().SetTag("K", "V");
  TkuvRecordset target;
  // The source gives up its schema, records and tags and is left without a schema, which is what
  // the second Get below is refused for.
  target.Get(*source);
  EXPECT_EQ(Ids(target), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(target.Tags().GetTag("K"), "V");
  EXPECT_EQ(source->Schema(), nullptr);
  EXPECT_EQ(source->RecordCount(), 0);
  EXPECT_EQ(source->FieldCount(), 0);
  try {
    target.Get(*source);
    ADD_FAILURE();
  } catch (const EkuvRecordsetError& e) {
    EXPECT_EQ(e.Message(), "Invalid source in TkuvRecordset.Get");
  }
  // The refusal has to come before the target gives up anything of its own.
  EXPECT_EQ(target.RecordCount(), 3);
}

TEST(Recordset, FreeListenersRunWhenDestroyed) {
  // A listener is a plain function with a data pointer, so the counter travels through the pointer
  // and no object is needed.
  struct TCounter {
    static void Call(void* data, TkuvRecordset&) { ++*static_cast<int*>(data); }
    static void Other(void*, TkuvRecordset&) {}
  };
  // Declared outside the block, because the recordset's destructor runs at its end and still
  // writes to the counter.
  int calls = 0;
  {
    TkuvRecordset recordset;
    recordset.AddFreeListener(&TCounter::Call, &calls);
    recordset.AddFreeListener(&TCounter::Other, nullptr);
    recordset.AddFreeListener(&TCounter::Call, &calls);
    // The same pair of function and data was added twice and removing it takes out one entry, so
    // the count ends at 1 and not at 0 or 2.
    recordset.RemoveFreeListener(&TCounter::Call, &calls);
  }
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kuv
