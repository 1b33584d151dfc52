/*
 * Tests the button that stands for a record field and the frames that show such fields in place,
 * using in-memory orders and simulated keyboard, mouse and dialog input. TRowsetButton puts the
 * button on a form and hands every dialog it opens to the test's callback, which can edit rows and
 * confirm or cancel. The tests then compare the button's flags with the rows the order holds. The
 * last test binds a whole method frame instead and checks which control each record field gets and
 * that nested events come back to the parent's handlers.
 */
#include "client/rowsetframes/compound_rowset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "client/grids/record_editor_dialog.h"
#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodviews/record_view.h"
#include "client/rowsetframes/rowset_frame.h"
#include "client/rowsetframes/rowset_frame_controls.h"
#include "client/rowsetframes/rowset_frame_fixture_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/modal_form.h"
#include "platform/os/files.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {
namespace {

// A compound rowset on a form over the items of the in-memory orders; the
// dialog it opens is answered by `user`.
struct TRowsetButton {
  // Declared before the form and the button, so it is destroyed after them: the button keeps a
  // pointer to its data source.
  test::TOrdersInMemory Data;
  TWinControl Form;
  TCompoundRowset Button;
  std::function<void(TRecordEditorDialog&)> User;
  TModalUser Saved;

  // The order counts from 1: the default stays on the first one, while 3 calls Next twice. This
  // happens before the button is bound.
  explicit TRowsetButton(int order = 1) {
    for (int i = 1; i < order; ++i) Data.Orders.Next();
    Form.SetBounds(0, 0, 300, 100);
    Button.SetParent(&Form);
    Button.SetDataSource(&Data.Source);
    Button.SetDataField("ITENS");
    // The modal user is shared by the whole process, so the previous one is kept for the
    // destructor. The cast is to a reference and throws std::bad_cast if any other kind of form
    // opens.
    Saved = SetModalUser([this](TCustomForm& form) {
      if (User) User(dynamic_cast<TRecordEditorDialog&>(form));
    });
  }
  ~TRowsetButton() {
    // The installed user captures this fixture and must be replaced before the fixture goes away.
    SetModalUser(Saved);
    Button.SetParent(nullptr);
  }
};

// The caption is "Tabela de " plus the field's caption, passed through the macro table.
TEST(CompoundRowset, IsCaptionedAfterTheFieldsDefinitionWithItsMacros) {
  TRowsetButton t;
  EXPECT_EQ(t.Button.Caption(), "Tabela de Itens");
  EXPECT_FALSE(t.Button.IsNull());
  EXPECT_EQ(t.Button.Height(), TCompoundRowset::kHeight3D);
  t.Button.SetCtl3D(false);
  EXPECT_EQ(t.Button.Height(), TCompoundRowset::kHeightFlat);

  // The table maps ITENS to Artigos. Setting the same field name again builds the caption anew,
  // and the default table is back before the check, so the expected text must already be stored in
  // the button.
  const std::string table = (std::filesystem::temp_directory_path() / "rowset_macros.bin").string();
  WriteFileAtomic(table, "ITENS;Artigos\r\n");
  SetMacroCaptionFile(table);
  t.Button.SetDataField("ITENS");
  SetMacroCaptionFile(kMacroCaptionFile);
  std::filesystem::remove(table);
  EXPECT_EQ(t.Button.Caption(), "Tabela de Artigos");
}

TEST(CompoundRowset, ANullFieldOpensAnEmptyEditorAndANewRowMarksItEdited) {
  TRowsetButton t(3);
  EXPECT_TRUE(t.Button.IsNull());
  EXPECT_FALSE(t.Button.Edited());
  std::vector<std::string> changes;
  t.Button.OnRecordDataChange = [&](const std::string& record) { changes.push_back(record); };
  // -1 means that no dialog has opened, which keeps that case apart from a dialog that opened with
  // 0 rows.
  int32_t rowsShown = -1;
  t.User = [&](TRecordEditorDialog& dialog) {
    EXPECT_EQ(dialog.Caption(), "Tabela de Itens");
    TkuvRecordView& items = dialog.Editor().RecordView();
    items.Cancel();  // the empty row the editor offers
    rowsShown = items.RecordCount();
    items.Append();
    items.FieldByName("PRODUTO").SetAsString("Arruela");
    items.FieldByName("QUANTIDADE").SetAsInteger(3);
    dialog.Ok();
  };
  PressKey(t.Form, VK_SPACE);  // not focused yet: nothing opens
  EXPECT_EQ(rowsShown, -1);
  t.Button.SetFocus();
  PressKey(t.Form, VK_RETURN);
  EXPECT_EQ(rowsShown, 0);
  EXPECT_TRUE(t.Button.Edited());
  EXPECT_FALSE(t.Button.IsNull());
  // Two fields were set in the new row, yet the record event arrives once, carrying the record
  // field's name and not PRODUTO or QUANTIDADE.
  EXPECT_EQ(changes, std::vector<std::string>{"ITENS"});
  EXPECT_EQ(t.Data.Items(), std::vector<std::string>{"Arruela:3"});
  // Confirming the dialog puts the rows into the order's field but does not post the order, which
  // stays in edit.
  EXPECT_EQ(t.Data.Orders.State(), TDataSetState::dsEdit);
}

// The row is changed to 99 inside the dialog and then dropped: the order must still show 10 and 5.
TEST(CompoundRowset, ACancelledDialogLeavesTheFieldAlone) {
  TRowsetButton t;
  t.User = [](TRecordEditorDialog& dialog) {
    dialog.Editor().RecordView().Edit();
    dialog.Editor().RecordView().FieldByName("QUANTIDADE").SetAsInteger(99);
    dialog.Cancel();
  };
  t.Button.Click();
  EXPECT_FALSE(t.Button.Edited());
  EXPECT_EQ(t.Data.Items(), (std::vector<std::string>{"Prego:10", "Porca:5"}));
}

// Both passes must give a read-only editor, the first through SetReadOnly and the second through
// SetEditable.
TEST(CompoundRowset, ReadOnlyOrDisabledShowsTheRowsReadOnly) {
  for (bool readOnly : {true, false}) {
    TRowsetButton t;
    if (readOnly)
      t.Button.SetReadOnly(true);
    else
      t.Button.SetEditable(false);
    // The two settings differ here: read-only switches the source's AutoEdit off, a disabled
    // button leaves it on.
    EXPECT_EQ(t.Data.Source.AutoEdit, !readOnly);
    // Starts as false so that a click that opens no dialog fails the test.
    bool editorReadOnly = false;
    t.User = [&](TRecordEditorDialog& dialog) { editorReadOnly = dialog.Editor().ReadOnly(); };
    t.Button.Click();
    EXPECT_TRUE(editorReadOnly) << readOnly;
  }
}

TEST(CompoundRowset, PaintsItsFrameByTheParentsColourAndMovesItsContentsWhilePressed) {
  TRowsetButton t;
  t.Button.SetBounds(0, 0, 150, 21);
  // Collects the drawing calls as text, so that two states of the button can be compared without a
  // screen.
  auto paint = [&] {
    TRecordingDC dc;
    t.Button.PaintTo(dc, 0, 0);
    return dc.Calls();
  };
  // True when some call begins with the given text; rfind from position 0 can match at the start
  // alone.
  auto has = [](const std::vector<std::string>& calls, const std::string& head) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(head, 0) == 0; });
  };
  // The top edge is a filled strip 150 wide and 1 high. On a clBtnFace parent it takes the shadow
  // colour, on a white one kFrameColor.
  t.Form.SetColor(clBtnFace);
  const std::string shadow = std::to_string(clBtnShadow);
  EXPECT_TRUE(has(paint(), "FillRect 0,0,150,1 brush=" + shadow)) << ::testing::PrintToString(paint());
  t.Form.SetColor(clWhite);
  EXPECT_TRUE(has(paint(), "FillRect 0,0,150,1 brush=" + std::to_string(TCompoundRowset::kFrameColor)));
  // Taken before the press, to show below that the pressed button draws differently.
  const std::vector<std::string> up = paint();
  MouseDown(t.Form, TMouseButton::mbLeft, {10, 10});
  EXPECT_TRUE(t.Button.Pressed());
  EXPECT_TRUE(t.Button.Focused());
  EXPECT_NE(paint(), up);
  MouseUp(t.Form, TMouseButton::mbLeft, {200, 10});  // released outside: no click
  EXPECT_FALSE(t.Button.Pressed());
}

TEST(CompoundRowset, RepaintsWhenThePointerEntersOrLeavesIt) {
  TRowsetButton t;
  t.Button.SetBounds(0, 0, 150, 21);
  // The first painting is done before the pointer moves, so a later NeedsPaint comes from the
  // pointer alone.
  t.Form.HandleNeeded();
  t.Form.Update();
  MouseMove(t.Form, {10, 10});
  EXPECT_TRUE(t.Button.Hot());
  EXPECT_TRUE(t.Button.NeedsPaint());
  t.Form.Update();
  MouseMove(t.Form, {20, 10});
  EXPECT_FALSE(t.Button.NeedsPaint()) << "moving inside it changes nothing";
  // Outside the 150 x 21 button but still on the 300 x 100 form.
  MouseMove(t.Form, {200, 50});
  EXPECT_FALSE(t.Button.Hot());
  EXPECT_TRUE(t.Button.NeedsPaint());
}

// The method frame places the three kinds of record fields, handing its
// record events on to them.
TEST(RowsetFrameControls, TheFramePlacesRecordFieldsByKind) {
  // Has to come before Bind, after which the frame's controls are expected to exist.
  RegisterRowsetFrameControls();
  test::TOrdersInMemory data;  // the item type
  test::TFrameOnForm on;
  // One order with two items, one gift and a null attachments field, so each record field covers
  // another case.
  auto rs = test::Table({{"PEDIDO", 'N'}, {"ITENS", 'R'}, {"BRINDES", 'R'}, {"ANEXOS", 'R'}},
                        {{Variant(1), Variant(test::SavedItems({{"Prego", 10}, {"Porca", 5}})),
                          Variant(test::SavedItems({{"Caneta", 1}})), Variant::Null()}});
  // Matched to the fields by index: ITENS has 2 and becomes a TRowsetFrame, BRINDES has 8 and
  // becomes a TSingleRowsetFrame, ANEXOS has 0 and becomes the button. PEDIDO is a plain number.
  const uint8_t kinds[] = {0, 2, 8, 0};
  for (int32_t i = 0; i < 4; ++i) {
    rs->FieldDef(i).Flags = 0x01;
    rs->FieldDef(i).EditorKind = kinds[i];
    if (i > 0) rs->FieldDef(i).SetTypeName("teste.Item");
  }
  rs->FieldDef(1).LookupSource = "pedidos.ItensPadrao";
  std::vector<std::string> deletes;
  // The handlers are set before Bind because nested frames copy them from the parent when they are
  // created; one assigned later would not reach them.
  on.Frame.OnRecordDataDelete = [&](TCustomMethodFrame&, const std::string& record, TField*) {
    deletes.push_back(record);
  };
  std::vector<std::string> lookups, asked;
  on.Frame.OnRecordLookupButtonClick = [&](TCustomMethodFrame&, const std::string& record, const TFieldInfo& info,
                                           TField* field) {
    lookups.push_back(record + " " + info.Name + (field ? " with its field" : ""));
  };
  on.Frame.OnGetLookupData = [&](TCustomMethodFrame&, const std::string& field, TkuvMethodView&) {
    asked.push_back(field);
    return true;
  };
  on.Bind(std::move(rs));
  // Finds the control by field name and gives null for an unknown name, which the ASSERT checks
  // below catch before the pointer is used.
  auto control = [&](const std::string& name) {
    for (int i = 0; i < on.Frame.FieldInfoCount(); ++i)
      if (on.Frame.GetFieldInfo(i).Name == name) return on.Frame.FieldControl(i);
    return static_cast<TControl*>(nullptr);
  };
  auto* items = dynamic_cast<TRowsetFrame*>(control("ITENS"));
  ASSERT_NE(items, nullptr);
  // TSingleRowsetFrame derives from TRowsetFrame, so the cast above would accept it too; this
  // check rules it out.
  EXPECT_EQ(dynamic_cast<TSingleRowsetFrame*>(items), nullptr);
  EXPECT_EQ(items->RecordName, "ITENS");
  EXPECT_EQ(items->Height(), items->ContentHeight() + 10);
  EXPECT_EQ(items->RecordView().RecordCount(), 2);
  // Two rows with the first one current: the frame must not stay on the last row it visited while
  // being created.
  EXPECT_EQ(items->PositionText(), "1/2");
  EXPECT_EQ(items->FillTransaction, "pedidos.ItensPadrao");  // a view without a library
  auto* gifts = dynamic_cast<TSingleRowsetFrame*>(control("BRINDES"));
  ASSERT_NE(gifts, nullptr);
  // A single row does not exceed the limit of one, so the dock stays hidden.
  EXPECT_FALSE(gifts->Dock().Visible());
  EXPECT_EQ(gifts->Left(), items->Left() - kSingleRowsetLeftMargin);  // its fields line up with the parent's
  auto* attachments = dynamic_cast<TCompoundRowset*>(control("ANEXOS"));
  ASSERT_NE(attachments, nullptr);
  EXPECT_TRUE(attachments->IsNull());

  items->ButtonClick(3);  // Apagar
  EXPECT_EQ(deletes, std::vector<std::string>{"ITENS"});
  // A nested frame's lookup button and its lists' data reach the parent's handlers.
  items->LookupButtonClick(0);
  EXPECT_EQ(lookups, std::vector<std::string>{"ITENS PRODUTO with its field"});
  TkuvMethodView list;
  // Calling an empty std::function would throw, so the copied handler is checked first.
  ASSERT_TRUE(gifts->OnGetLookupData);
  EXPECT_TRUE(gifts->OnGetLookupData(*gifts, "PRODUTO", list));
  EXPECT_EQ(asked, std::vector<std::string>{"PRODUTO"});
}

}  // namespace
}  // namespace kuv
