// Method views over result recordsets held in memory.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "platform/data/data_link.h"
#include "platform/text/cp1252.h"
#include "server/common/recordops/olap_fields.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

using test::TFieldColumn;

// Drives a method view over recordsets built in memory, without a server, and checks its buffers,
// fields, edits, searches, master-detail links and group trees. OpenOn hands a recordset to the
// view and keeps a plain pointer to it, so that a test can compare what the view shows with what
// the recordset stores. The view counts rows from 1 (RecNo) and the recordset from 0 (GoTo), so
// RecNo 3 is GoTo(2). An edit reaches the recordset only at Post.
class TTestView : public TkuvMethodView {
 public:
  using TDataSet::ActiveBuffer;
  using TkuvCustomMethodView::SetInterfaceKind;
};

// CLIENTE N 10, NOME A 10, ATIVO B, OBS memo; CLIENTE read-only, NOME
// required, ATIVO exclusive.
std::unique_ptr<TkuvRecordset> Clientes(int32_t rows = 5) {
  std::vector<std::vector<Variant>> values;
  // Only row 1 has ATIVO true, and OBS is null in every row; the buffer, exclusive and memo tests
  // build on both.
  for (int32_t i = 1; i <= rows; ++i)
    values.push_back({Variant(i), Variant("Cliente " + std::to_string(i)), Variant(i == 1), Variant::Null()});
  auto rs = test::Table({{"CLIENTE", 'N', 10}, {"NOME", 'A', 10}, {"ATIVO", 'B'}, {"OBS", 'A', 0}}, values);
  rs->FieldDef(0).Flags = kDefVisible | kDefReadOnly;
  rs->FieldDef(0).SetCaption("Cliente");
  rs->FieldDef(1).Flags = kDefVisible | kDefRequired;
  rs->FieldDef(2).Flags = kDefVisible | kDefExclusive;
  return rs;
}

// A link that records the data events it hears.
struct TEventLink : TDataLink {
  // Tests clear this list just before the step they measure, so that Count leaves out the events
  // of opening.
  std::vector<TDataEvent> events;
  TEventLink() {
    OnDataEvent = [this](TDataLink&, TDataEvent e, intptr_t) { events.push_back(e); };
  }
  size_t Count(TDataEvent e) const { return static_cast<size_t>(std::count(events.begin(), events.end(), e)); }
};

class MethodView : public ::testing::Test {
 protected:
  void OpenOn(std::unique_ptr<TkuvRecordset> rs) {
    // Taken before release, as the view owns the recordset from then on; the pointer is good only
    // while the view keeps it.
    rs_ = rs.get();
    view_.SetClientRecordset(rs.release());
    source_.SetDataSet(&view_);
    link_.SetDataSource(&source_);
    // Three buffers are fewer than the rows of most tests, so moving through the view has to
    // scroll them.
    link_.SetBufferCount(3);
    view_.Open();
  }
  std::string Nome() { return view_.FieldByName("NOME").AsString(); }

  TTestView view_;
  TDataSource source_;
  TEventLink link_;
  TkuvRecordset* rs_ = nullptr;
};

// Pins the byte layout of a row buffer. CLIENTE takes 4 bytes, NOME 10 plus 1, ATIVO 2 and the
// memo none, so the data is 17 bytes. The row index follows at 17 to 20, the reserved byte at 21,
// the bookmark flag at 22, four null flags from 23 and four 8-byte slots from 27, 59 bytes in all.
TEST_F(MethodView, BufferHoldsStoredBytesRowIndexFlagsAndSlots) {
  OpenOn(Clientes());
  const TViewBufferLayout& layout = view_.Layout();
  // data 4 + 11 + 2 (+ 0 for the memo), then row index, reserved, flag, 4 null flags, 4 slots of 8.
  EXPECT_EQ(layout.DataSize, 17);
  EXPECT_EQ(layout.RowIndexOffset(), 17);
  EXPECT_EQ(layout.NullOffset(), 23);
  EXPECT_EQ(layout.RecordSize(), 23 + 4 + 32);
  view_.Next();
  const uint8_t* b = view_.ActiveBuffer();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), test::LE<int32_t>(2));
  // The explicit length of 10 keeps the closing zero byte in the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 4, 10), std::string("Cliente 2\0", 10));
  // ATIVO starts at 4 + 11 = 15 and is stored as a 16-bit number.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 15, 2), test::LE<int16_t>(0));
  // The stored index counts from 0, so the second row holds 1.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 17, 4), test::LE<int32_t>(1));
  EXPECT_EQ(b[21], 0);
  EXPECT_EQ(b[22], static_cast<uint8_t>(TBookmarkFlag::bfCurrent));
  // One flag for each field in schema order; only OBS, the fourth, is null.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 23, 4), test::Bytes({0, 0, 0, 1}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 27, 32), std::string(32, '\0'));
}

TEST_F(MethodView, FieldsTakeTheirPropertiesFromTheDefinitions) {
  auto rs = test::Table({{"CLIENTE", 'N', 10}, {"NOME", 'A', 10}, {"OBS", 'A', 0}, {"VALOR", 'N', 15, 2},
                         {"PRECO", 'N', 15, 3}, {"TOTAL", 'M', 15, 2}},
                        {});
  rs->FieldDef(0).Flags = kDefVisible | kDefReadOnly;
  rs->FieldDef(0).SetCaption("Cliente");
  rs->FieldDef(1).Flags = kDefVisible | kDefRequired;
  rs->FieldDef(3).Flags = kDefVisible;
  rs->FieldDef(4).Mask = "#,##0.000";
  // A mask of "*" leaves both the display format and the edit mask empty, as the TOTAL checks
  // below show.
  rs->FieldDef(5).Mask = "*";
  OpenOn(std::move(rs));

  TField& cliente = view_.FieldByName("CLIENTE");
  EXPECT_EQ(cliente.DisplayLabel(), "Cliente");
  EXPECT_TRUE(cliente.ReadOnly);
  EXPECT_FALSE(cliente.Required);
  EXPECT_TRUE(view_.FieldByName("NOME").Required);
  EXPECT_EQ(view_.FieldByName("NOME").Size(), 10);
  EXPECT_EQ(view_.FieldByName("NOME").ConstraintErrorMessage, std::string("Erro de validação"_w));
  EXPECT_EQ(view_.FieldByName("OBS").DataType(), TFieldType::ftMemo);
  EXPECT_FALSE(view_.FieldByName("TOTAL").Visible);

  struct Case {
    const char* name;
    const char* displayFormat;
    bool acceptsE;
  };
  // VALOR has no mask, so its 2 decimals give "#.##", while PRECO shows its own mask. The three
  // fields with decimals refuse 'E' and '+'; CLIENTE, which has none, accepts them.
  for (const Case& c : {Case{"VALOR", "#.##", false}, Case{"PRECO", "#,##0.000", false}, Case{"TOTAL", "", false},
                        Case{"CLIENTE", "", true}}) {
    SCOPED_TRACE(c.name);
    TField& field = view_.FieldByName(c.name);
    EXPECT_EQ(field.DisplayFormat, c.displayFormat);
    EXPECT_EQ(field.IsValidChar('E'), c.acceptsE);
    EXPECT_EQ(field.IsValidChar('+'), c.acceptsE);
    EXPECT_TRUE(field.IsValidChar('5'));
  }
  EXPECT_EQ(view_.FieldByName("PRECO").EditMask, "#,##0.000");
  EXPECT_EQ(view_.FieldByName("TOTAL").EditMask, "");
}

TEST_F(MethodView, WalksEveryRowThroughThreeBuffers) {
  OpenOn(Clientes(8));
  EXPECT_EQ(view_.BufferCount(), 3);
  std::vector<std::string> names;
  for (; !view_.Eof(); view_.Next()) names.push_back(Nome());
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names.back(), "Cliente 8");
  view_.Last();
  // The buffers then hold rows 5, 6 and 7 counted from 0. They fill backwards from the end, so
  // CurrentRow is 5 while RecNo is 8.
  EXPECT_EQ(view_.CurrentRow(), 5);  // the first of the three buffered rows was read last
  EXPECT_EQ(view_.RecNo(), 8);
  view_.SetRecNo(3);
  EXPECT_EQ(Nome(), "Cliente 3");
  TBookmark third = view_.GetBookmark();
  view_.First();
  EXPECT_LT(view_.CompareBookmarks(view_.GetBookmark(), third), 0);
  // The result is the distance between the rows, not just a sign: index 2 less index 0 gives 2.
  EXPECT_EQ(view_.CompareBookmarks(third, view_.GetBookmark()), 2);
  view_.GotoBookmark(third);
  EXPECT_EQ(Nome(), "Cliente 3");
}

TEST_F(MethodView, EditsPostIntoTheResultRecord) {
  OpenOn(Clientes());
  view_.SetRecNo(3);
  view_.Edit();
  view_.FieldByName("NOME").SetAsString("Zoé");
  // Positions the shared recordset on the edited row, so the old value is read from the record and
  // not from the view's buffer.
  rs_->GoTo(2);
  EXPECT_EQ(rs_->GetValue("NOME").ToString(), "Cliente 3");  // not before the post
  link_.events.clear();
  view_.Post();
  EXPECT_EQ(link_.Count(dePostRecord), 1u);
  rs_->GoTo(2);
  EXPECT_EQ(rs_->GetValue("NOME").ToString(), "Zoé");
  EXPECT_EQ(Nome(), "Zoé");
  // Post has ended the edit, and a field takes a value only while its row is being edited or
  // inserted.
  EXPECT_THROW(view_.FieldByName("NOME").SetAsString("x"), EDatabaseError);
}

// Covers two routes to null. An empty text turns null as soon as it is assigned, whereas a form
// with only the mask's literals, such as "  -  " under "##-##", stays a value in the buffer and
// turns null in the record at Post.
TEST_F(MethodView, EmptyTextsAndBlankMaskFormsAreStoredAsNull) {
  auto rs = Clientes();
  rs->FieldDef(1).Mask = "##-##";
  OpenOn(std::move(rs));
  TField& nome = view_.FieldByName("NOME");
  EXPECT_EQ(nome.EditMask, "##-##");
  view_.Edit();
  nome.SetAsString("");
  EXPECT_TRUE(nome.IsNull());
  // Without a buffer to fill, GetData only answers whether the field has a value.
  EXPECT_FALSE(nome.GetData(nullptr));
  view_.Post();
  rs_->GoTo(0);
  EXPECT_TRUE(rs_->IsNull(1));

  view_.Next();
  view_.Edit();
  nome.SetAsString("  -  ");
  EXPECT_FALSE(nome.IsNull());  // null only once posted
  view_.Post();
  rs_->GoTo(1);
  EXPECT_TRUE(rs_->IsNull(1));
}

TEST_F(MethodView, AnExclusiveBooleanLeavesEveryOtherRowFalse) {
  OpenOn(Clientes());
  view_.SetRecNo(4);
  view_.Edit();
  view_.FieldByName("ATIVO").SetAsBoolean(true);
  EXPECT_EQ(view_.State(), TDataSetState::dsEdit);  // the pending edit stays
  view_.Post();
  // Row 1 started out true, so the loop shows that it was cleared as well as that row 4, index 3,
  // was set.
  for (int32_t row = 0; row < 5; ++row) {
    rs_->GoTo(row);
    EXPECT_EQ(rs_->GetValue("ATIVO").ToBool(), row == 3) << row;
  }
  // False as the new value too: the rule runs whatever the value.
  rs_->GoTo(0);
  // Written straight to the recordset, past the view's rule, so two rows are true at once. The
  // view is still on row 4; setting that one to false must clear row 1 too, which leaves no row
  // true.
  rs_->SetValue("ATIVO", Variant(true));
  rs_->Update();
  view_.Edit();
  view_.FieldByName("ATIVO").SetAsBoolean(false);
  view_.Post();
  rs_->GoTo(0);
  EXPECT_FALSE(rs_->GetValue("ATIVO").ToBool());
}

// The same flag on field 0 has no effect: after the second row is set to true, the first one keeps
// its own true.
TEST_F(MethodView, TheExclusiveRuleSkipsTheFirstFieldOfTheSchema) {
  auto rs = test::Table({{"ATIVO", 'B'}, {"NOME", 'A', 10}},
                        {{Variant(true), Variant("a")}, {Variant(false), Variant("b")}});
  rs->FieldDef(0).Flags = kDefVisible | kDefExclusive;
  OpenOn(std::move(rs));
  view_.Last();
  view_.Edit();
  view_.FieldByName("ATIVO").SetAsBoolean(true);
  view_.Post();
  rs_->GoTo(0);
  EXPECT_TRUE(rs_->GetValue("ATIVO").ToBool());
}

TEST_F(MethodView, MemoBytesWaitInTheSlotUntilThePost) {
  OpenOn(Clientes());
  TField& obs = view_.FieldByName("OBS");
  // The view is only browsing here, and a stream for writing needs a row in edit.
  EXPECT_THROW(view_.CreateBlobStream(obs, TBlobStreamMode::bmWrite), EDatabaseError);
  view_.Next();
  view_.Edit();
  {
    // The inner block frees the stream before the value is read back.
    std::unique_ptr<TStream> stream = view_.CreateBlobStream(obs, TBlobStreamMode::bmWrite);
    stream->WriteBuffer("uma nota", 8);
  }
  EXPECT_EQ(obs.AsString(), "uma nota");
  rs_->GoTo(1);
  // The field already shows the new text, but the record stays null until Post.
  EXPECT_TRUE(rs_->IsNull(3));
  view_.Post();
  rs_->GoTo(1);
  EXPECT_EQ(rs_->GetValue("OBS").ToString(), "uma nota");
  EXPECT_EQ(obs.AsString(), "uma nota");
}

TEST_F(MethodView, AppendPostsAtTheEndAndCancelDropsTheNewRow) {
  OpenOn(Clientes(3));
  link_.events.clear();
  view_.Append();
  // deRowsChanged is counted over the whole test: Append 1, Cancel 2, the second Append 3, Delete
  // 4. Post adds none, because the row was already announced when it was appended.
  EXPECT_EQ(link_.Count(deRowsChanged), 1u);
  // The row being inserted is counted before it is posted.
  EXPECT_EQ(view_.RecordCount(), 4);
  view_.Cancel();
  EXPECT_EQ(link_.Count(deRowsChanged), 2u);
  EXPECT_EQ(view_.RecNo(), 3);
  EXPECT_EQ(Nome(), "Cliente 3");

  view_.Append();
  view_.FieldByName("NOME").SetAsString("Novo");
  view_.Post();
  EXPECT_EQ(rs_->RecordCount(), 4);
  EXPECT_EQ(view_.RecNo(), 4);
  view_.Delete();
  EXPECT_EQ(rs_->RecordCount(), 3);
  EXPECT_EQ(link_.Count(deRowsChanged), 4u);
}

TEST_F(MethodView, LocateMatchesByTheViewsRules) {
  auto rs = Clientes();
  rs->GoTo(2);
  // Gives the null key one row to match, the third, while CLIENTE has no null and so finds
  // nothing.
  rs->SetNull(1);
  rs->Update();
  OpenOn(std::move(rs));
  struct Case {
    const char* fields;
    Variant key;
    uint8_t options;
    int32_t recNo;  // 0: not found
  };
  const Case cases[] = {
      {"NOME", Variant("Cliente 4"), 0, 4},
      {"NOME", Variant("cliente 4"), 0, 0},
      {"NOME", Variant("cliente 4"), loCaseInsensitive, 4},
      {"NOME", Variant("Cliente"), loPartialKey, 1},
      {"NOME", Variant::Null(), 0, 3},
      {"CLIENTE", Variant::Null(), 0, 0},
      {"CLIENTE;NOME", Variant::ArrayOf({Variant(5), Variant("Cliente 5")}), 0, 5},
      {"ATIVO", Variant(true), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields + std::string(" ") + (c.key.IsArray() ? "[...]" : c.key.ToString()));
    // Each case starts on row 2. A hit on row 1 therefore shows that the search covers the rows
    // from the start, and a miss must leave the view on 2.
    view_.SetRecNo(2);
    bool found = view_.Locate(c.fields, c.key, c.options);
    EXPECT_EQ(found, c.recNo != 0);
    EXPECT_EQ(view_.RecNo(), c.recNo ? c.recNo : 2);
  }
}

TEST_F(MethodView, LocateReadsABooleanKeyAgainstTextAsAnInteger) {
  OpenOn(test::Table({{"FLAG", 'A', 5}}, {{Variant("0")}, {Variant("1")}}));
  // True is compared as 1, so it matches the text "1" in row 2 and passes over "0".
  EXPECT_TRUE(view_.Locate("FLAG", Variant(true), 0));
  EXPECT_EQ(view_.RecNo(), 2);
}

TEST_F(MethodView, LookupAnswersValuesAndKeepsTheRow) {
  OpenOn(Clientes());
  view_.SetRecNo(2);
  EXPECT_EQ(view_.Lookup("CLIENTE", Variant(4), "NOME").ToString(), "Cliente 4");
  // Several result fields come back as an array in the order asked for; a single one comes back as
  // the plain value.
  Variant both = view_.Lookup("CLIENTE", Variant(5), "NOME;ATIVO");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both.GetElement(0).ToString(), "Cliente 5");
  // A key without a match gives null instead of raising.
  EXPECT_TRUE(view_.Lookup("CLIENTE", Variant(99), "NOME").IsNull());
  EXPECT_EQ(view_.RecNo(), 2);
  EXPECT_EQ(Nome(), "Cliente 2");
}

TEST_F(MethodView, PersistentFieldsAndALookupFieldThroughAnotherView) {
  TTestView names;
  names.SetClientRecordset(Clientes().release());
  names.Open();
  // Fields added before the first opening are persistent: the view creates none for the other
  // columns, so VENDA gets no field, and they remain after Close.
  auto& cliente = view_.AddField(std::make_unique<TField>(view_, "CLIENTE", TFieldType::ftInteger, 0, TFieldKind::fkData));
  auto& nome = view_.AddField(std::make_unique<TField>(view_, "NOME_CLIENTE", TFieldType::ftString, 10, TFieldKind::fkLookup));
  nome.LookupDataSet = &names;
  nome.KeyFields = "CLIENTE";
  nome.LookupKeyFields = "CLIENTE";
  nome.LookupResultField = "NOME";
  // Row 1 has CLIENTE 4, which the lookup field finds in the other view as "Cliente 4"; moving to
  // row 2 with CLIENTE 2 makes it look again.
  OpenOn(test::Table({{"VENDA", 'N'}, {"CLIENTE", 'N'}}, {{Variant(10), Variant(4)}, {Variant(11), Variant(2)}}));
  EXPECT_EQ(view_.FieldCount(), 2);
  EXPECT_EQ(cliente.AsInteger(), 4);
  EXPECT_EQ(nome.DisplayText(), "Cliente 4");
  view_.Next();
  EXPECT_EQ(nome.AsString(), "Cliente 2");
  view_.Close();
  EXPECT_EQ(view_.FieldCount(), 2);
}

TEST_F(MethodView, ExecuteDoneKeepsTheRowUnlessFirstOnReload) {
  OpenOn(Clientes());
  int refreshed = 0;
  view_.OnRefreshDone = [&](TkuvCustomMethodView&) { ++refreshed; };
  view_.SetRecNo(4);
  link_.events.clear();
  // Called directly, with no transaction behind it, to run the completion step alone: restore the
  // row, send the event and call the handler.
  view_.ExecuteDone();
  EXPECT_EQ(view_.RecNo(), 4);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(link_.Count(deRefreshDone), 1u);

  // Deletes the last two of five records behind the view's back, so row 4 no longer exists and the
  // position falls back to 3.
  rs_->GoTo(4);
  rs_->Delete();
  rs_->GoTo(3);
  rs_->Delete();
  view_.ExecuteDone();
  EXPECT_EQ(view_.RecNo(), 3);  // clamped to the last row

  view_.FirstOnReload = true;
  view_.ExecuteDone();
  EXPECT_EQ(view_.RecNo(), 1);
}

TEST_F(MethodView, ErrorsCarryTheSystemsTexts) {
  OpenOn(Clientes());
  view_.SetTransaction("");  // same name: nothing changes
  EXPECT_TRUE(view_.Active());
  try {
    view_.GetVariable("NADA");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Constraint error. Field not fount(NADA) in ");
  }
  EXPECT_EQ(view_.GetVariable("CLIENTE").ToInt(), 1);
  auto& calc = view_.FieldByName("CLIENTE");
  (void)calc;
  TDataSource own;
  // The data source shows the view itself, so taking it as master would make the view follow its
  // own rows.
  own.SetDataSet(&view_);
  EXPECT_THROW(view_.SetDataSource(&own), EDatabaseError);
}

TEST_F(MethodView, InternalCalculatedFieldsComeFromTheSchemasExpression) {
  auto schema = test::MakeSchema({{"CLIENTE", 'N', 10}, {"DOBRO", 'N', 10}});
  schema->GetItem(1).Expression = "CLIENTE * 2";
  auto rs = std::make_unique<TkuvRecordset>();
  rs->SetFieldDefs(std::move(schema));
  // Only CLIENTE is given a value; DOBRO comes from the expression, so the last row shows 3 * 2 =
  // 6.
  for (int32_t i = 1; i <= 3; ++i) rs->AppendValues(std::vector<Variant>{Variant(i)});
  rs->First();
  OpenOn(std::move(rs));
  TField& field = view_.FieldByName("DOBRO");
  EXPECT_EQ(field.FieldKind(), TFieldKind::fkInternalCalc);
  EXPECT_TRUE(field.ReadOnly);
  view_.Last();
  EXPECT_EQ(field.AsInteger(), 6);
}

// A ranking column's values are computed over all the records; the view
// shows them as the recordset holds them, where a record alone has none.
TEST_F(MethodView, RankingColumnsShowTheValuesComputedOverAllRecords) {
  auto schema = test::MakeSchema({{"VALOR", 'N', 10}, {"POSICAO", 'N', 10}, {"ACUMULADO", 'N', 10}});
  schema->GetItem(1).Expression = "RANK(VALOR,[])";
  schema->GetItem(2).Expression = "RSUM(VALOR,[],[])";
  auto rs = std::make_unique<TkuvRecordset>();
  rs->SetFieldDefs(std::move(schema));
  for (int32_t value : {20, 50, 30}) rs->AppendValues(std::vector<Variant>{Variant(value)});
  // Must run before the view opens, since rank and running sum need all the records. From the
  // highest value down, 50 ranks 1 with sum 50, 30 ranks 2 with 80, and 20 ranks 3 with 100.
  CalcOlapFields(*rs);
  rs->First();
  OpenOn(std::move(rs));
  std::vector<std::string> shown;
  for (view_.First(); !view_.Eof(); view_.Next())
    shown.push_back(view_.FieldByName("VALOR").AsString() + ":" + view_.FieldByName("POSICAO").AsString() + ":" +
                    view_.FieldByName("ACUMULADO").AsString());
  // Sorted so that the check does not depend on the order the calculation leaves the rows in.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"20:3:100", "30:2:80", "50:1:50"}));
  EXPECT_TRUE(view_.FieldByName("POSICAO").ReadOnly);
}

TEST_F(MethodView, ANewMasterRowCopiesSameNamedParametersAndRefreshes) {
  OpenOn(Clientes());
  TTestView detail;
  detail.SetClientRecordset(test::Table({{"VENDA", 'N'}}, {{Variant(1)}}).release());
  detail.SetParamsRecordset(test::MakeRecordset({{"UF", 'A', 2}, {"CLIENTE", 'N'}}));
  int refreshed = 0;
  detail.OnRefreshDone = [&](TkuvCustomMethodView&) { ++refreshed; };
  // Linking to an open master opens the detail at once and copies CLIENTE from the master's row.
  // UF has no field of that name in the master, so that parameter stays null.
  detail.SetDataSource(&source_);
  EXPECT_TRUE(detail.Active());  // follows its open master
  EXPECT_EQ(detail.GetParam("CLIENTE").ToInt(), 1);
  // Opening the detail may already have counted a refresh; from here on only the move to the next
  // master row counts.
  refreshed = 0;
  view_.Next();
  EXPECT_EQ(detail.GetParam("CLIENTE").ToInt(), 2);
  EXPECT_TRUE(detail.GetParam("UF").IsNull());
  EXPECT_GE(refreshed, 1);
  view_.Close();
  EXPECT_FALSE(detail.Active());
  TDataSource detailSource;
  detailSource.SetDataSet(&detail);
  // The detail already follows this view, so making it this view's master would close a loop.
  EXPECT_THROW(view_.SetDataSource(&detailSource), EDatabaseError);  // circular
}

// Vendas: UF, CLIENTE, VALOR; two states, three rows.
std::unique_ptr<TkuvRecordset> VendasPorUf() {
  return test::Table({{"UF", 'A', 2}, {"CLIENTE", 'N'}, {"VALOR", 'N'}},
                     {{Variant("SP"), Variant(1), Variant(10)},
                      {Variant("RJ"), Variant(2), Variant(20)},
                      {Variant("SP"), Variant(3), Variant(30)}});
}

// Lists each row as state and level, with "-" for a detail row, whose level is null. It walks the
// view to its end, so the caller's position is lost.
std::vector<std::string> LevelsAndStates(TkuvCustomMethodView& view) {
  std::vector<std::string> rows;
  for (view.First(); !view.Eof(); view.Next()) {
    TField& level = view.FieldByName("_level");
    rows.push_back(view.FieldByName("UF").AsString() + ":" + (level.IsNull() ? "-" : level.AsString()));
  }
  return rows;
}

// A grid closes its view before grouping, so the fields follow the tree.
TEST_F(MethodView, GroupTreeShowsAGroupRowAboveItsDetailsAndDepthMinusOneDropsIt) {
  OpenOn(VendasPorUf());
  view_.Close();
  view_.GroupTree({"UF", "CLIENTE"}, 0);
  ASSERT_TRUE(view_.Active());
  // At depth 0 only UF gets group rows, and CLIENTE adds none: two group rows plus three details
  // make 5. Grouping by UF alone therefore gives the same list further down.
  const std::vector<std::string> tree{"RJ:0", "RJ:-", "SP:0", "SP:-", "SP:-"};
  EXPECT_EQ(LevelsAndStates(view_), tree);
  view_.GroupTree({"UF"}, 0);  // an open view keeps its fields and shows the new tree
  EXPECT_EQ(LevelsAndStates(view_), tree);
  view_.Close();
  // The view is closed first so that its fields are built anew when it opens, without "_level".
  view_.GroupTree({}, -1);
  // Dropping the tree brings back the very recordset handed over at the start, not a copy.
  EXPECT_EQ(view_.GetRecordset(), rs_);
  EXPECT_EQ(view_.FindField("_level"), nullptr);
  EXPECT_EQ(view_.RecordCount(), 3);
}

TEST_F(MethodView, GroupTreeOnAClosedViewAddsAndFreesThePersistentLevelField) {
  view_.AddField(std::make_unique<TField>(view_, "UF", TFieldType::ftString, 2, TFieldKind::fkData));
  OpenOn(VendasPorUf());
  view_.Close();
  view_.GroupTree({"UF"}, 0);
  ASSERT_TRUE(view_.Active());  // reopened over the tree
  // With a persistent field present the view builds none by itself, so GroupTree has to add
  // "_level" next to UF. Depth -1 takes it away again, which leaves 1.
  EXPECT_EQ(view_.FieldCount(), 2);
  EXPECT_EQ(LevelsAndStates(view_).front(), "RJ:0");
  view_.Close();
  view_.GroupTree({"UF"}, -1);
  EXPECT_EQ(view_.FieldCount(), 1);
  EXPECT_EQ(view_.RecordCount(), 3);
}

}  // namespace
}  // namespace kuv
