// The reports' recordset adapter: type codes, reads, retained rowsets and
// streams, editing, filters, clones and the side-by-side join.
#include "reports/rendering/recordset_adapter.h"

#include <gtest/gtest.h>

#include "platform/values/number_format.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/streams/ole_stream_reader.h"

namespace kuv {
namespace {

using test::Column;
using test::MakeRecordset;
using test::Table;
using test::Texts;

// The adapter is reference counted, so the tests hold it in an IntfPtr from the start; setting
// that to nullptr later stands for a host letting go.
IntfPtr<TkuvRecordsetAdapter> Adapt(std::unique_ptr<TkuvRecordset> recordset) {
  return IntfPtr<TkuvRecordsetAdapter>(new TkuvRecordsetAdapter(std::move(recordset)));
}

// Gives the message of what the action raises, or an empty text when it raises nothing, so a
// missing exception shows up as a failed comparison.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::vector<std::string> FieldNames(IkuvData& rows) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < rows.FieldCount(); ++i) names.push_back(rows.FieldName(i));
  return names;
}

// The rows of a rowset, each field's text joined by "|" ("" for null).
Texts Rows(IkuvData& rows) {
  Texts out;
  const std::vector<std::string> names = FieldNames(rows);
  // Walks the rowset's own cursor and leaves it at the end; a check of the position has to come
  // before a call to Rows.
  for (rows.First(); !rows.Eof(); rows.Next()) {
    std::string row;
    // The bar depends on the text so far, so a null first field adds none: null, 2, null, null, 2,
    // "null key" gives "2|||2|null key".
    for (const std::string& name : names) row += (row.empty() ? "" : "|") + rows.FieldText(name);
    out.push_back(row);
  }
  return out;
}

TEST(RecordsetAdapter, TypeCodesFollowTheDataSetFieldTypes) {
  auto rows = Adapt(MakeRecordset({{"I", 'N', 8}, {"AUTO", '+'}, {"F", 'N', 10, 2}, {"S", 'A', 10}, {"MEMO", 'A'},
                                   {"B", 'B'}, {"D", 'D'}, {"H", 'H'}, {"M", 'M'}, {"T", 'T'}, {"BLOB", 'I'},
                                   {"R", 'R'}}));
  // In the order of the columns above. The size parts the two text fields, 1 for S and 16 for
  // MEMO, and the decimals part I (3) from F (6). A blob and a nested rowset share 15.
  const std::vector<int32_t> expected = {3, 3, 6, 1, 16, 5, 9, 11, 7, 10, 15, 15};
  for (int32_t i = 0; i < rows->FieldCount(); ++i) EXPECT_EQ(rows->FieldType(i), expected[i]) << rows->FieldName(i);
  EXPECT_EQ(rows->FieldSize(3), 10);
  EXPECT_EQ(rows->FieldSize(0), 0);
}

TEST(RecordsetAdapter, NullsLongFieldsAndReadErrors) {
  auto empty = Adapt(MakeRecordset({{"K", 'N', 8}}));
  // Making an adapter over a recordset without records must work too, although Prepare moves to
  // the first record.
  EXPECT_TRUE(empty->Eof());

  auto recordset = MakeRecordset({{"K", 'N', 8}, {"F", 'N', 10, 2}, {"MEMO", 'A'}, {"BLOB", 'I'}});
  // One record with a null number, a float, a null memo and a blob of two bytes covers each kind
  // of read below.
  recordset->AppendValues(std::vector<Variant>{Variant(), 2.5, Variant(), std::string("\x01\x02", 2)});
  auto rows = Adapt(std::move(recordset));
  EXPECT_TRUE(rows->ValueByIndex(0).IsEmpty()) << "a null field is unassigned, not null";
  EXPECT_EQ(rows->FieldText("K"), "");
  EXPECT_EQ(rows->FieldText("F"), "2.5");
  Variant memo = rows->Value("MEMO");
  ASSERT_TRUE(memo.IsInterface()) << "a memo without data is an empty stream";
  EXPECT_EQ(ReadIStreamAsString(*memo.Query<ole::IStream>()), "");
  EXPECT_EQ(rows->FieldText("BLOB"), std::string("\x01\x02", 2));

  const std::string error = MessageOf([&] { rows->Value("NOPE"); });
  // Searching from position 0 only makes this a test of the start of the text. The message in the
  // middle is left open; the start and the end are checked.
  EXPECT_EQ(error.rfind("Error reading field NOPE:", 0), 0u) << error;
  EXPECT_TRUE(error.ends_with(" of " + rows->RowsetName())) << error;
}

TEST(RecordsetAdapter, NestedRowsetsAndStreamsOutliveTheOuterAdapter) {
  auto inner = IntfPtr<IkuvData>(new TkuvRecordsetAdapter(Table({{"ITEM", 'A', 10}}, {{"pen"}, {"ink"}})));
  auto outer = MakeRecordset({{"ITEMS", 'R'}, {"NOTE", 'A'}});
  outer->AppendValues(std::vector<Variant>{Variant(inner), std::string("long note")});
  auto rows = Adapt(std::move(outer));
  Variant nested = rows->ValueByIndex(0);
  Variant note = rows->Value("NOTE");
  // FieldText reads the nested rowset through its stream interface, which gives the saved form; it
  // is kept to compare with what the nested adapter answers later.
  const std::string savedForm = rows->FieldText("ITEMS");
  EXPECT_EQ(MessageOf([&] { rows->NestedRowset("NOTE"); }),
            "Field NOTE not found on recordset " + rows->RowsetName() + " or is not a recordset");
  // From here on only nested and note keep the outer adapter, and so its recordset, alive. The
  // reads below would fail if either had not kept its parent.
  rows = nullptr;

  IntfPtr<IkuvData> items = nested.Query<IkuvData>();
  ASSERT_TRUE(items);
  EXPECT_EQ(Rows(*items), (Texts{"pen", "ink"}));
  EXPECT_EQ(ReadIStreamAsString(*note.Query<ole::IStream>()), "long note");
  // Asked for a stream, a nested rowset answers its saved form.
  EXPECT_EQ(ReadIStreamAsString(*nested.Query<ole::IStream>()), savedForm);
  // Loading the text into an empty recordset shows that the saved form carries the field
  // definitions as well as the records.
  auto reloaded = Adapt(std::make_unique<TkuvRecordset>());
  reloaded->Recordset().SetAsString(savedForm);
  EXPECT_EQ(Rows(*reloaded), (Texts{"pen", "ink"}));
}

TEST(RecordsetAdapter, EditingKeepsAppendedValuesAndDropsTheLocateIndex) {
  auto rows = Adapt(Table({{"K", 'N', 8}, {"T", 'A', 5}}, {{1, "a"}, {2, "b"}}));
  // Finds the second record and makes it current, and leaves an index behind that the later
  // changes must drop.
  EXPECT_TRUE(rows->Locate({"K"}, 0, {2}));
  EXPECT_EQ(rows->FieldText("T"), "b");
  rows->Append();
  rows->SetField("K", 3);
  rows->Append();  // a second Append keeps what was set
  rows->SetField("T", "c");
  // The new record takes K from before the second Append and T from after it. Post also makes it
  // current, so the next read gives 3 without a move.
  rows->Post();
  EXPECT_EQ(rows->FieldText("K"), "3");
  EXPECT_TRUE(rows->Locate({"K"}, 0, {3})) << "the index is rebuilt after the post";
  EXPECT_EQ(rows->FieldText("T"), "c");
  rows->SetField("T", "cc");
  rows->PostEdit();
  // The edited record is found by its new text and becomes current, so it is the one that Delete
  // removes.
  EXPECT_TRUE(rows->Locate({"T"}, -1, {"cc"}));
  rows->Delete();
  EXPECT_FALSE(rows->Locate({"K"}, 0, {3}));
  // Only the two records from the start remain: neither the first nor the edited form of key 3 is
  // left in view.
  EXPECT_EQ(Rows(*rows), (Texts{"1|a", "2|b"}));
  // Two keys, only the first compared.
  EXPECT_TRUE(rows->Locate({"K", "T"}, 1, {2, "zz"}));
  // The record has "b" where "zz" was asked for, so the second key was not compared.
  EXPECT_EQ(rows->FieldText("T"), "b");
}

TEST(RecordsetAdapter, SetFilterStartsFromAllWhileFilterNarrows) {
  auto rows = Adapt(Table({{"K", 'N', 8}}, {{1}, {2}, {3}, {4}}));
  // Leaves 2, 3 and 4 in view.
  rows->SetFilter("K > 1");
  EXPECT_EQ(rows->RowCount(), 3);
  // The result can be ignored, since the call narrows this adapter itself. Both conditions
  // together leave 2 and 3.
  rows->SetFilterAndReturn("K < 4");
  EXPECT_EQ(Rows(*rows), (Texts{"2", "3"}));
  EXPECT_EQ(rows->Filter(), "K > 1") << "narrowing leaves the filter text";
  rows->SetFilterAndReturn("");
  EXPECT_EQ(rows->RowCount(), 2) << "an empty narrowing does nothing";
  // Key 1 was outside the earlier filter, so it can come back only if the search starts from all
  // records.
  rows->SetFilter("K < 2");
  EXPECT_EQ(Rows(*rows), (Texts{"1"})) << "SetFilter starts again from every record";
  rows->SetFilter("");
  EXPECT_EQ(rows->RowCount(), 4);
}

TEST(RecordsetAdapter, AddFieldTakesTheTypeCodesItKnows) {
  auto rows = Adapt(Table({{"K", 'N', 8}}, {{2}, {5}}));
  // Among these are 7 and 10, the money and time codes that FieldType can return but AddField does
  // not take.
  for (int32_t code : {0, 7, 10, 29})
    EXPECT_EQ(MessageOf([&] { rows->AddField("X", "", 0, code); }), "Unsupported field type " + std::to_string(code));
  // Asks for a date and time, and the definition checked below is that of a plain date.
  rows->AddField("QUANDO", "", 0, 11);
  rows->AddField("DOBRO", "K * 2", 0, 3);
  rows->AddField("NOME", "", 12, 1);
  EXPECT_EQ(rows->Recordset().FieldDef(rows->FieldIndex("QUANDO")).DataType(), 'D');
  EXPECT_EQ(rows->FieldSize(rows->FieldIndex("NOME")), 12);
  // The field was added when the records were already there, and still gives a value for each: 2 *
  // 2 and 5 * 2.
  EXPECT_EQ(Column(rows->Recordset(), "DOBRO"), (Texts{"4", "10"}));
}

TEST(RecordsetAdapter, AppendFromMapsFieldsByName) {
  // The source is a plain TkuvRecordsetData with its columns in another order and one, EXTRA, that
  // the target lacks, so copying by position would give other values.
  auto host = IntfPtr<IkuvData>(new TkuvRecordsetData(
      Table({{"EXTRA", 'A', 3}, {"T", 'A', 5}, {"K", 'N', 8}}, {{"x", "a", 1}, {"y", "b", 2}})));
  auto rows = Adapt(Table({{"K", 'N', 8}, {"T", 'A', 5}, {"OWN", 'A', 5}}, {{9, "z", "o"}}));
  IntfPtr<IkuvWriteData> same = rows->AppendRowsAndReturn(host.get());
  EXPECT_EQ(same.get(), static_cast<IkuvWriteData*>(rows.get()));
  // Has to be checked before Rows, which moves to the first record itself.
  EXPECT_EQ(rows->Position(), "0") << "back on the first record";
  // OWN has no match in the source and stays empty in the added rows, hence the bar at the end of
  // "1|a|".
  EXPECT_EQ(Rows(*rows), (Texts{"9|z|o", "1|a|", "2|b|"}));
}

TEST(RecordsetAdapter, ClonesAreCursorsOverSharedData) {
  auto rows = Adapt(Table({{"K", 'N', 8}}, {{1}, {2}, {3}}));
  // Asks for the clone interface through the write interface, so the test also covers the adapter
  // answering that query.
  IntfPtr<IkuvCloneData> cloner = Supports<IkuvCloneData>(static_cast<IkuvWriteData*>(rows.get()));
  ASSERT_TRUE(cloner);
  IntfPtr<IkuvWriteData> a = cloner->Clone();
  IntfPtr<IkuvWriteData> b = cloner->Clone();
  // Each clone holds a reference to the adapter it came from, so both go on reading after this.
  rows = nullptr;
  // Only a moves, to the third record; b must still stand on the first.
  a->Next();
  a->Next();
  EXPECT_EQ(a->FieldText("K"), "3");
  EXPECT_EQ(b->FieldText("K"), "1");
  b->Next();
  EXPECT_EQ(b->FieldText("K"), "2");
  EXPECT_EQ(a->FieldText("K"), "3");
}

TEST(RecordsetAdapter, JoinsPutLeftColumnsBeforeRightOnes) {
  // The fraction of the day, .75 for 18:00, would be lost if the join made the field a plain date.
  // The third record has no match on the right.
  auto left = Adapt(Table({{"ID", 'N', 8}, {"QUANDO", 'H'}, {"NOME", 'A', 5}}, {{1, Variant::FromDate(45000.75), "a"},
                                                                             {2, Variant::FromDate(45001.5), "b"},
                                                                             {3, Variant(), "c"}}));
  // Key 1 comes twice, so the row with "dup" must not appear in a result. The key's name differs
  // from the left one only in case.
  auto right = IntfPtr<IkuvData>(new TkuvRecordsetAdapter(
      Table({{"id", 'N', 8}, {"V", 'N', 10, 2}, {"NOME", 'A', 4}}, {{1, 1.5, "x"}, {1, 9.0, "dup"}, {2, 2.5, "y"}})));
  struct TCase {
    const char* Name;
    int32_t Options;
    Texts Expected;
  } cases[] = {
      {"inner", 0, {"1|45000.75|a|1|1.5|x", "2|45001.5|b|2|2.5|y"}},
      {"left outer", 1, {"1|45000.75|a|1|1.5|x", "2|45001.5|b|2|2.5|y", "3||c|||"}},
  };
  for (const TCase& c : cases) {
    IntfPtr<IkuvWriteData> joined = left->Join(right.get(), {"ID"}, {"id"}, c.Options);
    // A right name already used on the left gets "_1", whatever its case, and keeps its own
    // spelling: "id" becomes "id_1". V is free and stays as it is.
    EXPECT_EQ(FieldNames(*joined), (std::vector<std::string>{"ID", "QUANDO", "NOME", "id_1", "V", "NOME_1"})) << c.Name;
    EXPECT_EQ(joined->FieldType(1), 11) << "a date and time keeps its time";
    // Date-times as numbers, so the time shows.
    Texts rows;
    for (joined->First(); !joined->Eof(); joined->Next()) {
      std::string row;
      for (int32_t i = 0; i < joined->FieldCount(); ++i) {
        Variant v = joined->ValueByIndex(i);
        // The bar goes by the field's index here, so an empty first field would keep its place. An
        // unassigned value is tested first, before either conversion to text.
        row += (i ? "|" : "") + (v.IsEmpty() ? std::string() : joined->FieldType(i) == 11 ? FloatToStr(v.ToDouble()) : v.ToString());
      }
      rows.push_back(row);
    }
    // Row 3 comes out only with option 1, with nothing in its three right fields.
    EXPECT_EQ(rows, c.Expected) << c.Name;
  }
  // Two left names against three right ones: the lengths are compared before a field is looked up.
  EXPECT_EQ(MessageOf([&] { left->Join(right.get(), {"ID", "NOME"}, {"id", "V", "ID"}, 0); }),
            "Left and Right join fields must have the same length");
  // The right side is the left adapter itself, the case in which Join reads a copy. One list of
  // names serves both sides.
  IntfPtr<IkuvWriteData> self = left->JoinOnNames(left.get(), {"ID"}, 0);
  EXPECT_EQ(FieldNames(*self), (std::vector<std::string>{"ID", "QUANDO", "NOME", "ID_1", "QUANDO_1", "NOME_1"}));
  // The keys are distinct, so each of the three records meets just itself.
  EXPECT_EQ(self->RowCount(), 3);
}

// Keys of either storage: texts (a null key meets a null key), and an
// integer against a floating number; long texts travel with their records.
TEST(RecordsetAdapter, JoinsOnKeysOfEveryStorage) {
  // The null key in the second record and "c", which the right side lacks, give the two edge cases
  // of the text join.
  auto left = Adapt(Table({{"K", 'A', 5}, {"I", 'N', 8}, {"MEMO", 'A'}},
                          {{"a", 1, "long a"}, {Variant(), 2, Variant()}, {"b", 3, "long b"}, {"c", 4, "long c"}}));
  // "b" comes twice and the first one found, with 3, is used. In the number join 1 does not meet
  // 1.5, while 2 and 3 meet 2.0 and 3.0.
  auto right = IntfPtr<IkuvData>(new TkuvRecordsetAdapter(Table(
      {{"K", 'A', 5}, {"F", 'N', 10, 2}, {"NOTE", 'A'}},
      {{Variant(), 2.0, "null key"}, {"b", 3.0, "bee"}, {"a", 1.5, Variant()}, {"b", 9.0, "second b"}})));
  struct TCase {
    std::string Left;
    std::string Right;
    int32_t Options;
    Texts Expected;
  } cases[] = {
      {"K", "K", 0, {"a|1|long a|a|1.5|", "2|||2|null key", "b|3|long b|b|3|bee"}},
      {"I", "F", 1, {"a|1|long a|||", "2|||2|null key", "b|3|long b|b|3|bee", "c|4|long c|||"}},
  };
  for (const TCase& c : cases) {
    IntfPtr<IkuvWriteData> joined = left->Join(right.get(), {c.Left}, {c.Right}, c.Options);
    // Comparing whole rows also shows that MEMO and NOTE stay with their own records, and that
    // unmatched left rows end in empty fields.
    EXPECT_EQ(Rows(*joined), c.Expected) << c.Left;
  }
}

}  // namespace
}  // namespace kuv
