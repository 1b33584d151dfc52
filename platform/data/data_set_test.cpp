// The dataset base over a small in-memory cursor: one int32 column "ID".
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "platform/data/data_link.h"
#include "platform/data/data_set.h"
#include "platform/data/data_source.h"
#include "platform/data/memory_data_set_for_tests.h"

namespace kuv {
namespace {

// The rows' values in the column "ID".
class TIdDataSet : public test::TMemoryDataSet<int32_t> {
 public:
  explicit TIdDataSet(std::vector<int32_t> rows)
      : test::TMemoryDataSet<int32_t>(std::move(rows), {"ID", TFieldType::ftInteger, 0, 1}) {}
};

// Row i holds i * 10, so an expected value also tells the row's place: 120 is the row at index 12.
std::vector<int32_t> Rows(int32_t n) {
  std::vector<int32_t> rows;
  for (int32_t i = 0; i < n; ++i) rows.push_back(i * 10);
  return rows;
}

// A grid-like link of several rows that records every event it hears.
struct TRecordingLink : TDataLink {
  std::vector<TDataEvent> events;
  // The handler captures this and keeps the event codes in order of arrival, dropping the info
  // argument. Opening sends events as well, so tests that compare the list clear it first.
  TRecordingLink() {
    OnDataEvent = [this](TDataLink&, TDataEvent e, intptr_t) { events.push_back(e); };
  }
};

// Five shown rows cost five reads on opening, however many rows there are. The lookup of "id" also
// shows that field names match regardless of case.
TEST(DataSet, OpensWithOneBufferPerShownRowAndReadsOnlyThose) {
  TIdDataSet data(Rows(100));
  TDataSource source;
  source.SetDataSet(&data);
  TRecordingLink grid;
  grid.SetDataSource(&source);
  grid.SetBufferCount(5);
  data.Open();
  EXPECT_EQ(data.BufferCount(), 5);
  EXPECT_EQ(data.BufferedRecords(), 5);
  EXPECT_EQ(data.reads_, 5);
  EXPECT_EQ(data.FieldByName("id").AsInteger(), 0);
  EXPECT_TRUE(grid.Active());

  // Restarting the count separates the reads of Last from those of opening. Last fills the five
  // buffers from the end, so the last row, 99 * 10 = 990, lands in the buffer with index 4.
  data.reads_ = 0;
  data.Last();
  EXPECT_EQ(data.reads_, 5);
  EXPECT_TRUE(data.Eof());
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 990);
  EXPECT_EQ(grid.ActiveRecord(), 4);
  EXPECT_THROW(data.FieldByName("NADA"), EDatabaseError);
}

// A link that grows while a row is appended shows the rows before it, the
// new row still last and current.
TEST(DataSet, ALinkGrowingBesideAnAppendedRowFillsWithTheRowsBeforeIt) {
  TIdDataSet data(Rows(5));
  TDataSource source;
  source.SetDataSet(&data);
  TRecordingLink grid;
  grid.SetDataSource(&source);
  data.Open();
  data.Append();
  // With four places, the window holds 20, 30 and 40 and then the new row at index 3, whose ID is
  // still null.
  grid.SetBufferCount(4);
  EXPECT_EQ(data.BufferedRecords(), 4);
  ASSERT_EQ(grid.ActiveRecord(), 3);
  EXPECT_EQ(data.State(), TDataSetState::dsInsert);
  EXPECT_TRUE(data.FieldByName("ID").IsNull());
  // Choosing another buffered row changes what the fields read while the insert stays pending.
  // Index 3 is put back before Cancel so that the new row is the active one again; cancelling then
  // leaves the last stored row, 40.
  grid.SetActiveRecord(0);
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 20);
  grid.SetActiveRecord(3);
  data.Cancel();
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 40);
}

TEST(DataSet, WalksEveryRowForwardAndBack) {
  TIdDataSet data(Rows(7));
  TDataSource source;
  source.SetDataSet(&data);
  TRecordingLink grid;
  grid.SetDataSource(&source);
  grid.SetBufferCount(3);
  data.Open();
  std::vector<int32_t> seen;
  // Eof must turn true when Next finds no further row, not on reaching the last one; otherwise the
  // loop would end before collecting 60. Bof works the same way for Prior and the row 0.
  for (; !data.Eof(); data.Next()) seen.push_back(data.FieldByName("ID").AsInteger());
  EXPECT_EQ(seen, Rows(7));
  seen.clear();
  for (data.Last(); !data.Bof(); data.Prior()) seen.push_back(data.FieldByName("ID").AsInteger());
  EXPECT_EQ(seen, std::vector<int32_t>({60, 50, 40, 30, 20, 10, 0}));
  // The backward walk ended on the first row, so three steps lead to 30, and the result is the
  // distance really moved.
  EXPECT_EQ(data.MoveBy(3), 3);
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 30);
}

TEST(DataSet, BookmarksAndExactResyncKeepTheRow) {
  TIdDataSet data(Rows(20));
  data.Open();
  data.MoveBy(12);
  TBookmark mark = data.GetBookmark();
  data.First();
  data.GotoBookmark(mark);
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 120);
  data.Resync(rmExact);
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 120);
  // The rows shrink behind the dataset's back, so the current row at index 12 no longer exists.
  // Mode 0 accepts a neighbouring row and ends on the last one left, 40, where rmExact would
  // raise.
  data.rows_.resize(5);
  data.Resync(0);
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 40);
}

TEST(DataSet, EditInsertPostCancelAndDelete) {
  TIdDataSet data(Rows(3));
  std::vector<std::string> trail;
  // Runs for Append and Insert alike, while the new record is being set up, so the 7 is a starting
  // value of the record.
  data.OnNewRecord = [&](TDataSet& d) {
    trail.push_back("new");
    d.FieldByName("ID").SetAsInteger(7);
  };
  data.BeforePost = [&](TDataSet&) { trail.push_back("before-post"); };
  data.AfterCancel = [&](TDataSet&) { trail.push_back("after-cancel"); };
  data.Open();
  // An open dataset that is merely browsing refuses field writes; Edit, Insert or Append has to
  // come first.
  EXPECT_THROW(data.FieldByName("ID").SetAsInteger(1), EDatabaseError);

  data.Next();
  data.Edit();
  data.FieldByName("ID").SetAsInteger(11);
  data.Post();
  EXPECT_EQ(data.rows_[1], 11);

  data.Append();
  EXPECT_EQ(data.State(), TDataSetState::dsInsert);
  EXPECT_FALSE(data.Modified());  // OnNewRecord's values do not count as a change
  // An explicit Post stores the new row even though Modified is false.
  data.Post();
  EXPECT_EQ(data.rows_.back(), 7);

  // The cancelled insert adds "new" and "after-cancel" to the trail but no row: the four are 0,
  // 11, 20 and 7.
  data.Insert();
  data.Cancel();
  EXPECT_EQ(data.rows_.size(), 4u);

  data.First();
  // Deleting the first row makes the one after it current, here 11.
  data.Delete();
  EXPECT_EQ(data.rows_, std::vector<int32_t>({11, 20, 7}));
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 11);
  EXPECT_EQ(trail, std::vector<std::string>({"before-post", "new", "before-post", "new", "after-cancel"}));
}

TEST(DataSet, DisabledControlsHearOneChangeWhenEnabledAgain) {
  TIdDataSet data(Rows(10));
  TDataSource source;
  source.SetDataSet(&data);
  TRecordingLink link;
  link.SetDataSource(&source);
  data.Open();
  link.events.clear();
  data.DisableControls();
  data.DisableControls();
  data.Next();
  data.Last();
  // Disabling is counted: the first call leaves one of the two levels in force and nothing is
  // sent. The second reaches zero and sends a single change in place of the events of Next and
  // Last.
  data.EnableControls();
  EXPECT_TRUE(link.events.empty());
  data.EnableControls();
  EXPECT_EQ(link.events, std::vector<TDataEvent>({deDataSetChange}));
}

// Closed and opened again while the controls wait, the fields they held
// are gone: they hear a layout change, which makes them find the new ones.
TEST(DataSet, ControlsOfADataSetReopenedWhileDisabledHearALayoutChange) {
  TIdDataSet data(Rows(3));
  TDataSource source;
  source.SetDataSet(&data);
  TRecordingLink link;
  link.SetDataSource(&source);
  data.Open();
  // Drops the events of the first opening, so the list shows just what the close and reopen lead
  // to.
  link.events.clear();
  data.DisableControls();
  data.Close();
  data.Open();
  data.EnableControls();
  EXPECT_EQ(link.events, std::vector<TDataEvent>({deLayoutChange}));
}

TEST(DataSet, CustomEventCodesReachEveryLink) {
  TIdDataSet data(Rows(2));
  TDataSource one, two;
  one.SetDataSet(&data);
  two.SetDataSet(&data);
  TRecordingLink a, b, c;
  a.SetDataSource(&one);
  b.SetDataSource(&one);
  c.SetDataSource(&two);
  data.Open();
  for (auto* link : {&a, &b, &c}) link->events.clear();
  // The codes lie above deLastStandard. Links a and b share one source and c hangs on another, so
  // both fan-outs are covered: dataset to sources and source to links.
  for (TDataEvent code : {100, 101, 110}) data.DataEvent(code, 0);
  for (auto* link : {&a, &b, &c}) EXPECT_EQ(link->events, std::vector<TDataEvent>({100, 101, 110}));
}

TEST(DataSet, FieldLinkFollowsItsFieldAndCalculatedFieldsAreComputed) {
  TIdDataSet data(Rows(3));
  // The fields are added before Open, which makes them persistent. The dataset owns them, and the
  // references stay good after Close because closing keeps such fields.
  auto& id = data.AddField(std::make_unique<TField>(data, "ID", TFieldType::ftInteger, 0, TFieldKind::fkData));
  auto& twice = data.AddField(std::make_unique<TField>(data, "TWICE", TFieldType::ftInteger, 0, TFieldKind::fkCalculated));
  data.OnCalcFields = [&](TDataSet&) { twice.SetAsInteger(id.AsInteger() * 2); };
  TDataSource source;
  source.SetDataSet(&data);
  TFieldDataLink link;
  int changes = 0;
  link.OnDataChange = [&](TFieldDataLink&) { ++changes; };
  link.SetDataSource(&source);
  link.SetFieldName("ID");
  data.Open();
  ASSERT_EQ(link.Field(), &id);
  data.Last();
  EXPECT_EQ(twice.AsInteger(), 40);
  changes = 0;
  data.Edit();
  id.SetAsInteger(5);
  // The calculated field follows the write at once, before any Post: 5 * 2 = 10. Cancel then
  // brings ID back to 20.
  EXPECT_EQ(twice.AsInteger(), 10);
  EXPECT_GE(changes, 1);
  data.Cancel();
  EXPECT_EQ(id.AsInteger(), 20);
  data.Close();
  EXPECT_EQ(data.FieldCount(), 2);  // persistent fields stay
}

// Values kept as raw bytes per field name, to read fields' native forms.
class TBytesDataSet : public TIdDataSet {
 public:
  TBytesDataSet() : TIdDataSet({0}) {}
  std::map<std::string, std::string> bytes;
  // A name missing from the map means null. With a null dest the call just answers whether there
  // is a value; otherwise it copies the whole stored length, so dest needs room for that.
  bool GetFieldData(TField& field, void* dest) override {
    auto it = bytes.find(field.FieldName());
    if (it == bytes.end()) return false;
    if (dest) std::memcpy(dest, it->second.data(), it->second.size());
    return true;
  }
  // A null source erases the entry, which makes the field null. Otherwise DataSize bytes are
  // copied, including any padding.
  void SetFieldData(TField& field, const void* source) override {
    if (!source)
      bytes.erase(field.FieldName());
    else
      bytes[field.FieldName()].assign(static_cast<const char*>(source), static_cast<size_t>(field.DataSize()));
  }
};

// Copies the value's bytes as they lie in memory, so the result is little-endian on a
// little-endian host.
std::string LE32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string LEDouble(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

TEST(Field, NativeFormsReadAndWriteAsTheTableSays) {
  TBytesDataSet data;
  struct Case {
    const char* name;
    TFieldType type;
    int32_t size;
    std::string stored;  // written by hand from the table in field.h
    Variant value;
  };
  // Dates are stored as a day number, with 1.0 as 693595, and times as milliseconds: half a day is
  // 43200000 of 86400000. A date-time joins both in one double, days * 86400000 + milliseconds. A
  // string of size 5 takes 6 bytes, zero-filled after the text. The literals with zero bytes need
  // their explicit length, or they would end at the first zero.
  const Case cases[] = {
      {"D", TFieldType::ftDate, 0, LE32(693595) + LE32(0), Variant::FromDate(1.0)},  // 1899-12-31
      {"T", TFieldType::ftTime, 0, LE32(0) + LE32(43200000), Variant::FromDate(0.5)},
      {"H", TFieldType::ftDateTime, 0, LEDouble(693595.0 * 86400000 + 43200000), Variant::FromDate(1.5)},
      {"B", TFieldType::ftBoolean, 0, std::string("\xFF\xFF", 2), Variant(true)},
      {"N", TFieldType::ftInteger, 0, LE32(-7), Variant(-7)},
      {"F", TFieldType::ftFloat, 0, LEDouble(2.25), Variant(2.25)},
      {"A", TFieldType::ftString, 5, std::string("abc\0\0\0", 6), Variant("abc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TField field(data, c.name, c.type, c.size, TFieldKind::fkData);
    EXPECT_EQ(field.DataSize(), static_cast<int32_t>(c.stored.size()));
    data.bytes[c.name] = c.stored;
    EXPECT_EQ(field.AsVariant().ToString(), c.value.ToString());
    // Emptied so that the comparison below sees bytes written by SetAsVariant and not the ones
    // placed by hand above.
    data.bytes.clear();
    field.SetAsVariant(c.value);
    EXPECT_EQ(data.bytes[c.name], c.stored);
  }
  TField text(data, "A", TFieldType::ftString, 5, TFieldKind::fkData);
  // Text longer than the field's size is cut without an error: seven characters become five.
  text.SetAsString("abcdefg");
  EXPECT_EQ(text.AsString(), "abcde");
  text.Clear();
  EXPECT_TRUE(text.IsNull());
  TField number(data, "F", TFieldType::ftFloat, 0, TFieldKind::fkData);
  // A "#" place shows a digit only where there is one, so 1.5 does not become "1.50".
  number.DisplayFormat = "#.##";
  number.SetAsFloat(1.5);
  EXPECT_EQ(number.DisplayText(), "1.5");
  EXPECT_FALSE(number.IsValidChar('x'));
}

}  // namespace
}  // namespace kuv
