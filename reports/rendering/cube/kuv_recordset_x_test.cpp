// The recordset as a rowset: its cursor with the before-first state, the
// field descriptions by type letter, the fixed answers, and every member
// that fails with "Not implemented" without touching the recordset.
#include "reports/rendering/cube/kuv_recordset_x.h"

#include <gtest/gtest.h>

#include <functional>

#include "reports/rendering/cube/kuv_properties.h"
#include "reports/rendering/cube/recordset_automation_start.h"
#include "server/common/objects/class_registry.h"
#include "server/common/objects/module_class.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv::Reports {
namespace {

using test::MakeRecordset;

// The three rows differ in NOME and VALOR and share a null DATA. First() puts the recordset on
// Ana, so each test starts at position 0.
std::unique_ptr<TkuvRecordset> ThreeRows() {
  auto recordset = MakeRecordset({{"NOME", 'A', 20}, {"VALOR", 'N', 8, 2}, {"DATA", 'D', 8}});
  recordset->AppendValues(std::vector<Variant>{"Ana", 1.5, Variant::Null()});
  recordset->AppendValues(std::vector<Variant>{"Bia", 2.5, Variant::Null()});
  recordset->AppendValues(std::vector<Variant>{"Caio", 3.5, Variant::Null()});
  recordset->First();
  return recordset;
}

class RecordsetXTest : public ::testing::Test {
 protected:
  // The preset 99 is a position no test expects, so a getter that succeeds without writing shows
  // up in the caller's comparison.
  int32_t Position() {
    int32_t position = 99;
    EXPECT_EQ(rowset->GetAbsolutePosition(position), kSucceeded);
    return position;
  }
  // Automation booleans are -1 for true and 0 for false. The preset 1 is neither, and only a
  // written -1 counts as true here.
  bool Bof() {
    int16_t bof = 1;
    EXPECT_EQ(rowset->GetBOF(bof), kSucceeded);
    return bof == -1;
  }
  bool Eof() {
    int16_t eof = 1;
    EXPECT_EQ(rowset->GetEOF(eof), kSucceeded);
    return eof == -1;
  }
  // Asks the rowset for its collection on each call and takes the item at a zero-based position.
  // The caller goes on using the field after the local collection pointer is gone.
  IntfPtr<ADOField> Field(int32_t index) {
    IntfPtr<ADOFields> fields;
    rowset->GetFields(fields);
    IntfPtr<ADOField> field;
    EXPECT_EQ(fields->GetItem(Variant(index), field), kSucceeded);
    return field;
  }

  // Must stay declared before rowset, which is built from a raw pointer to it. Members are
  // destroyed in reverse order, so the rowset goes first and never outlives its recordset.
  std::unique_ptr<TkuvRecordset> recordset = ThreeRows();
  IntfPtr<TkuvRecordsetX> rowset{NewCOMObject<TkuvRecordsetX>(recordset.get())};
};

// The steps run on one rowset and each starts where the previous one ended, so moving or inserting
// a step changes the positions expected after it.
TEST_F(RecordsetXTest, CursorKeepsTheBeforeFirstStateOfTheRowset) {
  EXPECT_FALSE(Bof()) << "not before the first MoveFirst, even on the first record";
  EXPECT_EQ(Position(), 0);
  // MoveFirst enters the before-first state, the next MoveNext only leaves it and lands on 0, and
  // the one after reaches 1. Setting adPosBOF enters the same state again, but setting adPosEOF
  // goes to the last record, 2, and not past it.
  struct Step {
    const char* what;
    std::function<HRESULT()> move;
    bool bof;
    int32_t position;
  } steps[] = {
      {"MoveFirst", [&] { return rowset->MoveFirst(); }, true, adPosBOF},
      {"MoveNext leaves BOF only", [&] { return rowset->MoveNext(); }, false, 0},
      {"MoveNext", [&] { return rowset->MoveNext(); }, false, 1},
      {"MoveLast", [&] { return rowset->MoveLast(); }, false, 2},
      {"MoveNext past the end", [&] { return rowset->MoveNext(); }, false, adPosEOF},
      {"MovePrevious", [&] { return rowset->MovePrevious(); }, false, 2},
      {"position -2", [&] { return rowset->PutAbsolutePosition(adPosBOF); }, true, adPosBOF},
      {"MoveNext after -2", [&] { return rowset->MoveNext(); }, false, 0},
      {"position -3", [&] { return rowset->PutAbsolutePosition(adPosEOF); }, false, 2},
      {"position 1", [&] { return rowset->PutAbsolutePosition(1); }, false, 1},
      {"bookmark \"0\"", [&] { return rowset->PutBookmark(Variant("0")); }, false, 0},
  };
  // BOF and position are checked together, since position 0 alone does not tell whether the
  // before-first state was left.
  for (const Step& step : steps) {
    EXPECT_EQ(step.move(), kSucceeded) << step.what;
    EXPECT_EQ(Bof(), step.bof) << step.what;
    EXPECT_EQ(Position(), step.position) << step.what;
  }
  // A bookmark is the zero-based position written as text, the same form the "0" step above hands
  // to PutBookmark.
  Variant bookmark;
  rowset->PutAbsolutePosition(2);
  EXPECT_EQ(rowset->GetBookmark(bookmark), kSucceeded);
  EXPECT_EQ(bookmark.ToString(), "2");
}

TEST_F(RecordsetXTest, AReaderThatLeavesBOFFirstSeesEveryRecordOnce) {
  std::vector<std::string> names;
  rowset->MoveFirst();
  // Fetched once, outside the loop: the field reads the record the cursor is on at each GetValue,
  // so it need not be fetched again after a move.
  IntfPtr<ADOField> name = Field(0);
  // MoveFirst has just entered BOF, and this move settles on Ana. If it were left out, the loop's
  // first MoveNext would be spent on leaving BOF instead of reaching Bia.
  if (Bof()) rowset->MoveNext();
  while (!Eof()) {
    Variant value;
    EXPECT_EQ(name->GetValue(value), kSucceeded);
    names.push_back(value.ToString());
    rowset->MoveNext();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Bia", "Caio"}));
  // The loop has run to the end by now. DATA is null in all three rows, so the expected answer
  // does not depend on which record is read.
  Variant date;
  EXPECT_EQ(Field(2)->GetValue(date), kSucceeded);
  EXPECT_TRUE(date.IsEmpty()) << "a null field reads as an empty variant";
}

// Compared as text, "10" would sort before "9"; the first two cases fail if the bookmarks are not
// turned into numbers first.
TEST_F(RecordsetXTest, BookmarksCompareAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int32_t compare;
  } cases[] = {{"10", "9", adCompareGreaterThan}, {"9", "10", adCompareLessThan}, {"7", "7", adCompareEqual}};
  for (const Case& c : cases) {
    int32_t compare = -1;
    EXPECT_EQ(rowset->CompareBookmarks(Variant(c.a), Variant(c.b), compare), kSucceeded);
    EXPECT_EQ(compare, c.compare) << c.a << " against " << c.b;
  }
  // The preset 5 shows that the output is written even when "x" cannot be read as a number. In ADO
  // 0 also means "less than", so a caller has to look at the result code before the comparison.
  int32_t compare = 5;
  EXPECT_EQ(rowset->CompareBookmarks(Variant("x"), Variant("1"), compare), kMemberFailed);
  EXPECT_EQ(compare, 0) << "cleared before the failure";
}

TEST(FieldX, DescriptionsByTypeLetter) {
  // The letter picks the type, except that 'N' also looks at the decimals: 2 gives adDouble and 0
  // gives adInteger. The defined size is 8 whatever the field's own size, as with '+' of size 4;
  // only 'A' reports its real size, 300.
  struct Case {
    char letter;
    uint16_t size;
    uint8_t decimals;
    uint16_t flags;
    // Attributes start from 0x60. Flag 16 takes those bits away and flag 32 adds 0x4000, so 'B'
    // with both flags has 0x4000 alone and 'A' with flag 32 has 0x4060.
    int32_t type, definedSize, attributes;
    // The precision is the field size cut to eight bits: size 300 comes out as 300 - 256 = 44.
    uint8_t precision;
  } cases[] = {
      {'N', 8, 2, 0, adDouble, 8, 0x60, 8},
      {'N', 8, 0, 0, adInteger, 8, 0x60, 8},
      {'+', 4, 0, 16, adInteger, 8, 0, 4},
      {'A', 300, 0, 32, adVarChar, 300, 0x4060, 44},
      {'B', 1, 0, 16 | 32, adBoolean, 8, 0x4000, 1},
      {'D', 8, 0, 0, adDBDate, 8, 0x60, 8},
      {'H', 8, 0, 0, adDBTimeStamp, 8, 0x60, 8},
      {'I', 0, 0, 0, adLongVarBinary, 8, 0x60, 0},
      {'R', 0, 0, 0, adLongVarBinary, 8, 0x60, 0},
      {'M', 8, 4, 0, adCurrency, 8, 0x60, 8},
      {'T', 8, 0, 0, adDBTime, 8, 0x60, 8},
  };
  for (const Case& c : cases) {
    auto recordset = MakeRecordset({{"F", c.letter, c.size, c.decimals}});
    // The field list above carries no flags, so they are set on the definition itself before the
    // field object is asked for its attributes.
    recordset->FieldDef(0).Flags = c.flags;
    IntfPtr<TkuvFieldX> field(NewCOMObject<TkuvFieldX>(recordset.get(), 0));
    // Scale starts at 99 because most cases expect 0, and a getter that wrote nothing would
    // otherwise pass.
    int32_t type = 0, definedSize = 0, actualSize = 0, attributes = 0;
    uint8_t precision = 0, scale = 99;
    std::string name;
    EXPECT_EQ(field->GetType(type), kSucceeded) << c.letter;
    field->GetDefinedSize(definedSize);
    field->GetActualSize(actualSize);
    field->GetAttributes(attributes);
    field->GetPrecision(precision);
    field->GetNumericScale(scale);
    field->GetName(name);
    EXPECT_EQ(type, c.type) << c.letter;
    EXPECT_EQ(definedSize, c.definedSize) << c.letter;
    EXPECT_EQ(actualSize, c.definedSize) << c.letter;
    EXPECT_EQ(attributes, c.attributes) << c.letter;
    EXPECT_EQ(precision, c.precision) << c.letter;
    EXPECT_EQ(scale, c.decimals) << c.letter;
    EXPECT_EQ(name, "F");
  }
  // A field with an unmapped letter can still be created; the failure comes when its type is asked
  // for. The output is cleared from 7 to 0, and the reason is found only in LastAutomationError.
  auto unknown = MakeRecordset({{"F", 'Q', 4}});
  IntfPtr<TkuvFieldX> field(NewCOMObject<TkuvFieldX>(unknown.get(), 0));
  int32_t type = 7;
  EXPECT_EQ(field->GetType(type), kMemberFailed);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(LastAutomationError(), "Can not convert data type");
}

TEST_F(RecordsetXTest, FieldCollectionTakesPositionsAndRefreshesAfresh) {
  IntfPtr<ADOFields> fields;
  rowset->GetFields(fields);
  int32_t count = 0;
  fields->GetCount(count);
  EXPECT_EQ(count, 3);
  // The pointer holds a real field before the failing lookup, so finding it empty afterwards
  // proves that GetItem clears its output.
  IntfPtr<ADOField> field = Field(1);
  ASSERT_TRUE(field);
  EXPECT_EQ(fields->GetItem(Variant("VALOR"), field), kMemberFailed) << "a name is not an index";
  EXPECT_FALSE(field);
  // Valid positions are 0 to 2, so 3 is the first one past the end, and the message repeats the
  // index that was asked for.
  EXPECT_EQ(fields->GetItem(Variant(3), field), kMemberFailed);
  EXPECT_EQ(LastAutomationError(), "List index out of bounds (3)");
  // If Refresh added to the items already there, the count would become 6.
  EXPECT_EQ(fields->Refresh(), kSucceeded);
  fields->GetCount(count);
  EXPECT_EQ(count, 3) << "a second Refresh clears the items first";
  EXPECT_EQ(fields->Update(), kSucceeded);
  EXPECT_EQ(fields->Resync(0, 0), kSucceeded);
}

TEST_F(RecordsetXTest, FixedAnswersAndSupportedOptions) {
  // Each output starts with a value that no getter below should return, so an answer that was
  // never written is noticed.
  Variant v("x");
  int32_t i = -5;
  std::string s = "x";
  IntfPtr<IInterface> none;
  EXPECT_EQ(rowset->GetActiveConnection(v), kSucceeded);
  EXPECT_TRUE(v.IsEmpty());
  // The members are called through the base interface, as a client would call them. The record
  // count 3 comes from ThreeRows, so adding a row there changes this table too.
  const std::pair<HRESULT (ADORecordset::*)(int32_t&), int32_t> numbers[] = {
      {&ADORecordset::GetCursorType, 1},  {&ADORecordset::GetLockType, 1},   {&ADORecordset::GetMaxRecords, 2147483647},
      {&ADORecordset::GetAbsolutePage, 0}, {&ADORecordset::GetEditMode, 0},  {&ADORecordset::GetPageCount, 0},
      {&ADORecordset::GetPageSize, 0},     {&ADORecordset::GetStatus, 0},    {&ADORecordset::GetState, 1},
      {&ADORecordset::GetCursorLocation, 2}, {&ADORecordset::GetCacheSize, 3}, {&ADORecordset::GetRecordCount, 3},
  };
  for (const auto& [member, expected] : numbers) {
    // The inner parentheses are needed, because a call binds tighter than the member pointer
    // operator.
    EXPECT_EQ((rowset.get()->*member)(i), kSucceeded);
    EXPECT_EQ(i, expected);
  }
  EXPECT_EQ(rowset->GetSort(s), kSucceeded);
  EXPECT_EQ(s, "");
  EXPECT_EQ(rowset->GetDataSource(none), kSucceeded);
  EXPECT_EQ(rowset->PutDataMember(""), kSucceeded);
  EXPECT_EQ(rowset->PutDataMember("x"), kMemberFailed);
  // All nine calls run while the list is being built, before the first result is compared. Close
  // is among them, and the same rowset still answers the Supports checks below.
  for (HRESULT ignored : {rowset->PutCursorType(3), rowset->PutLockType(4), rowset->PutCursorLocation(3),
                          rowset->PutMarshalOptions(1), rowset->PutStayInSync(-1), rowset->Close(),
                          rowset->Open(Variant(), Variant(), 0, 0, 0), rowset->Requery(0), rowset->Resync(0, 0)})
    EXPECT_EQ(ignored, kSucceeded);

  // The options are a bit mask and each bit asked for must be supported: adBookmark together with
  // the find bit is refused although adBookmark alone would pass. A mask of 0 asks for nothing and
  // is accepted.
  struct Case {
    int32_t options;
    bool supported;
  } cases[] = {{0, true}, {adMovePrevious, true}, {adMovePrevious | adBookmark | adApproxPosition, true},
               {0x01000000 /* add new */, false}, {adBookmark | 0x00080000 /* find */, false}};
  for (const Case& c : cases) {
    int16_t supported = 7;
    EXPECT_EQ(rowset->Supports(c.options, supported), kSucceeded);
    EXPECT_EQ(supported, c.supported ? -1 : 0) << c.options;
  }
}

TEST_F(RecordsetXTest, EveryOtherMemberIsNotImplementedAndChangesNothing) {
  // Starts away from the first record, so that a member which resets or moves the cursor before
  // failing is caught by the position check at the end.
  rowset->PutAbsolutePosition(1);
  const std::string before = recordset->SaveToString();
  // These outputs start filled so that the checks after the loop can tell cleared from untouched.
  // They are shared by reference: s and i are each passed to one member of the list, while v and
  // clone go to three members each and show only that they ended up cleared.
  Variant v("x");
  std::string s = "x";
  int32_t i = 5;
  IntfPtr<ADORecordset> clone(rowset.get());
  IntfPtr<ADOProperties> properties(NewCOMObject<TkuvProperties>());
  const std::function<HRESULT()> members[] = {
      [&] { return rowset->GetProperties(properties); },
      [&] { return rowset->PutRefActiveConnection(nullptr); },
      [&] { return rowset->PutActiveConnection(Variant()); },
      [&] { return rowset->PutCacheSize(1); },
      [&] { return rowset->PutMaxRecords(1); },
      [&] { return rowset->PutRefSource(nullptr); },
      [&] { return rowset->PutSource("s"); },
      [&] { return rowset->AddNew(Variant(), Variant()); },
      [&] { return rowset->CancelUpdate(); },
      [&] { return rowset->Delete(1); },
      [&] { return rowset->GetRows(1, Variant(), Variant(), v); },
      [&] { return rowset->Move(1, Variant()); },
      [&] { return rowset->xResync(1); },
      [&] { return rowset->Update(Variant(), Variant()); },
      [&] { return rowset->PutAbsolutePage(1); },
      [&] { return rowset->PutFilter(Variant("a")); },
      [&] { return rowset->PutPageSize(1); },
      [&] { return rowset->PutSort("a"); },
      [&] { return rowset->xClone(clone); },
      [&] { return rowset->UpdateBatch(1); },
      [&] { return rowset->CancelBatch(1); },
      [&] { return rowset->NextRecordset(v, clone); },
      [&] { return rowset->GetCollect(Variant(0), v); },
      [&] { return rowset->PutCollect(Variant(0), Variant(1)); },
      [&] { return rowset->GetMarshalOptions(i); },
      [&] { return rowset->Find("a", 0, 1, Variant()); },
      [&] { return rowset->Cancel(); },
      [&] { return rowset->PutRefDataSource(nullptr); },
      [&] { return rowset->xSave("f", 0); },
      [&] { return rowset->GetString(2, 1, "", "", "", s); },
      [&] { return rowset->Clone(1, clone); },
      [&] { return rowset->Seek(Variant(), 1); },
      [&] { return rowset->PutIndex("i"); },
  };
  // The number in a failure message is the zero-based place in the list above; member 3 is
  // PutCacheSize.
  for (size_t n = 0; n < std::size(members); ++n) {
    EXPECT_EQ(members[n](), kMemberFailed) << "member " << n;
    EXPECT_EQ(LastAutomationError(), "Not implemented") << "member " << n;
  }
  EXPECT_FALSE(properties);
  EXPECT_FALSE(clone);
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(s, "");
  EXPECT_EQ(i, 0);
  EXPECT_EQ(recordset->SaveToString(), before);
  EXPECT_EQ(Position(), 1);

  IntfPtr<ADOFields> fields;
  rowset->GetFields(fields);
  // The properties pointer was cleared by the first member of the list, so this one starts null.
  // It serves only as the output argument for NewEnum and GetDataFormat.
  IntfPtr<IInterface> enumerator(properties.get());
  for (HRESULT failed : {fields->NewEnum(enumerator), fields->AppendOld("a", 3, 4, 0), fields->Delete(Variant(0)),
                         fields->Append("a", 3, 4, 0, Variant()), fields->CancelUpdate()})
    EXPECT_EQ(failed, kMemberFailed);
  IntfPtr<ADOField> field = Field(0);
  uint8_t byte = 0;
  // A field is read-only through this interface: values, type, size and attributes all refuse to
  // be set. The snapshot comparison after the loop covers these calls and those on the collection.
  for (HRESULT failed : {field->PutValue(Variant("x")), field->AppendChunk(Variant("x")), field->GetChunk(1, v),
                         field->GetOriginalValue(v), field->GetUnderlyingValue(v), field->GetDataFormat(enumerator),
                         field->PutRefDataFormat(nullptr), field->PutPrecision(byte), field->PutNumericScale(byte),
                         field->PutType(3), field->PutDefinedSize(3), field->PutAttributes(0), field->GetStatus(i)})
    EXPECT_EQ(failed, kMemberFailed);
  EXPECT_EQ(recordset->SaveToString(), before);
  // Unlike the rowset's GetProperties, which fails, the field's succeeds and hands out a
  // collection with no items.
  IntfPtr<ADOProperties> empty;
  EXPECT_EQ(field->GetProperties(empty), kSucceeded);
  int32_t count = 9;
  empty->GetCount(count);
  EXPECT_EQ(count, 0);
}

TEST(RecordsetAutomation, InterfaceIdsAndCreatableClasses) {
  auto recordset = ThreeRows();
  IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(recordset.get()));
  // All five ids lead to the same interface pointer, so a client that asks for an older recordset
  // interface works on the same object through the same table.
  for (const TGUID& iid : {IID_ADO, IID_Recordset15, IID_Recordset20, IID_Recordset21, IkuvRecordsetX::IID}) {
    void* obj = nullptr;
    ASSERT_EQ(rowset->QueryInterface(iid, &obj), S_OK);
    EXPECT_EQ(obj, static_cast<IkuvRecordsetX*>(rowset.get()));
    // A successful QueryInterface adds a reference for the caller, and obj is a raw pointer that
    // would not give it back.
    rowset->Release();
  }
  void* none = nullptr;
  EXPECT_EQ(rowset->QueryInterface(IID_Fields, &none), E_NOINTERFACE);

  // Creation by class id looks in the registry, so the classes have to be registered before the
  // loop.
  RegisterRecordsetAutomation();
  // Properties and single fields can be created by class id. The collection and the rowset are
  // refused, and the refusal must leave obj null.
  struct Case {
    TGUID classId, iid;
    bool creatable;
  } cases[] = {{CLASS_kuvProperties, IID_Properties, true},
               {CLASS_kuvFieldX, IID_Field, true},
               {CLASS_kuvFieldsX, IID_Fields, false},
               {CLASS_kuvRecordsetX, IID_Recordset20, false}};
  for (const Case& c : cases) {
    void* obj = nullptr;
    EXPECT_EQ(CreateRegisteredObject(ModuleFileName(), nullptr, c.classId, c.iid, &obj), c.creatable);
    EXPECT_EQ(obj != nullptr, c.creatable);
    // The object came back as an untyped pointer to the interface asked for, so it has to be cast
    // to that same interface before its reference is released.
    if (obj && c.iid == IID_Properties) static_cast<ADOProperties*>(obj)->Release();
    if (obj && c.iid == IID_Field) static_cast<ADOField*>(obj)->Release();
  }
}

}  // namespace
}  // namespace kuv::Reports
