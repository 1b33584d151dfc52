/*
 * Checks that a check list turns field values into selected rows and selected rows back into field
 * values. The fixture form supplies the edited record and the lookup rows; a test binds the box to
 * one field, drives it by clicks, keys or Select, and then reads the field. The order matters: a
 * value stored before the list is bound shows what loading does, while one read after a toggle
 * shows what writing does. Text fields, record fields and refused field kinds are covered in turn.
 */
#include "client/checklists/db_flat_check_list_box.h"

#include <gtest/gtest.h>

#include "client/checklists/check_list_box_fixture_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

using TBoxForm = test::TCheckListForm;

// Turns the outcome of fn into one text, so that a single comparison checks both that it raised
// and what it said. An exception of a type not derived from Exception passes through and fails the
// test.
template <class Fn>
std::string ErrorOf(Fn fn) {
  try {
    fn();
  } catch (const Exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(DBFlatCheckListBox, ANewBoxSelectsManyRowsWithoutTitlesOrFooterAndDelaysItsLoad) {
  TDBFlatCheckListBox box;
  EXPECT_EQ(box.Options(), 0x0D00u);  // the focus frame kept; multiple and hidden selection added
  EXPECT_TRUE(box.HideSelection());
  EXPECT_TRUE(box.DelayLoad);
  EXPECT_FALSE(box.AlwaysLoad);
  EXPECT_EQ(box.Color(), clWhite);
  EXPECT_EQ(box.TCustomHLGrid::DataSource(), &box.ListSource());
}

TEST(DBFlatCheckListBox, AnInlineListBecomesRowsOfTheSimpleList) {
  TBoxForm t;
  t.InlineList("TXT", "list:'1','One','2','Two'");
  TkuvCustomMethodView& rows = *t.box.ListView();
  EXPECT_EQ(rows.GetTransaction(), TDBFlatCheckListBox::kSimpleListType);
  ASSERT_EQ(rows.RecordCount(), 2);
  rows.First();
  // Key and value are joined so that one comparison checks the pair: '1','One' gives "1One". The
  // four quoted texts of the list make two rows.
  EXPECT_EQ(rows.FieldByName("KEY").AsString() + rows.FieldByName("VALUE").AsString(), "1One");
  rows.Next();
  EXPECT_EQ(rows.FieldByName("KEY").AsString() + rows.FieldByName("VALUE").AsString(), "2Two");
  // KEY is a field of the rows but gets no column of its own.
  ASSERT_EQ(t.box.Columns().Count(), 1);
  EXPECT_EQ(t.box.Columns().Items(0).FieldName(), "VALUE");
}

// The text field's stored keys, what the box selects from them and what it
// writes back, while the edited record is being edited or not.
TEST(DBFlatCheckListBox, TextFieldsReadAndWriteTheirKeyLists) {
  struct TCase {
    const char* stored;
    bool editing;
    std::vector<std::string> selected;  // the VALUEs of the selected rows
    const char* written;                // after loading (and writing, while editing); nullptr: Null
  };
  const TCase cases[] = {
      {"(A,B)", false, {"Alfa", "Beta"}, "(A,B)"},
      {"(A,B)", true, {"Alfa", "Beta"}, "(A,B)"},     // nothing missing: nothing written
      {"(A,Z)", false, {"Alfa"}, "(A,Z)"},            // a missing key stays while browsing
      {"(A,Z)", true, {"Alfa"}, "('A')"},             // and goes while editing
      {"(Z)", true, {}, nullptr},                     // nothing left: Null
      {"(\"C\",'B')", false, {"Beta", "Gama"}, "(\"C\",'B')"},
  };
  for (const TCase& c : cases) {
    TBoxForm t;
    // The value is stored before the list is bound, and Post ends the editing, so binding meets
    // the record in the state the case asks for.
    t.edited.Edit();
    t.edited.FieldByName("TXT").SetAsString(c.stored);
    if (!c.editing) t.edited.Post();
    t.InlineList("TXT");
    std::vector<std::string> selected;
    // Going to the bookmarks in turn gives the selection's own order. That is the order of the
    // list rather than of the stored text: ("C",'B') comes back as Beta, Gama.
    for (int32_t i = 0; i < t.box.SelectedRows().Count(); ++i) {
      t.box.ListView()->GotoBookmark(t.box.SelectedRows().Items(i));
      selected.push_back(t.box.ListView()->FieldByName("VALUE").AsString());
    }
    EXPECT_EQ(selected, c.selected) << c.stored << c.editing;
    TField& field = t.edited.FieldByName("TXT");
    if (c.written) EXPECT_EQ(field.AsString(), c.written) << c.stored << c.editing;
    else EXPECT_TRUE(field.IsNull()) << c.stored << c.editing;
  }
}

TEST(DBFlatCheckListBox, ClicksAndTheSpaceKeyToggleRowsAndWriteTheField) {
  TBoxForm t;
  t.InlineList("TXT");
  int clicks = 0;
  t.box.OnClickCheck = [&](TDBFlatCheckListBox&) { ++clicks; };
  t.box.SetFocus();
  KeyDown(t.form, VK_SPACE);  // the first row
  EXPECT_EQ(t.edited.FieldByName("TXT").AsString(), "('A')");
  EXPECT_EQ(t.edited.State(), TDataSetState::dsEdit);
  const int32_t rowHeight = t.box.RowHeights(0);
  // There is no title row, so the middle of the third row lies two and a half row heights down:
  // with rows 16 high, y is 40.
  MouseClick(t.form, {60, rowHeight * 2 + rowHeight / 2});  // the third row
  EXPECT_EQ(t.edited.FieldByName("TXT").AsString(), "('A','C')");
  MouseClick(t.form, {60, rowHeight / 2});  // the first again: off
  EXPECT_EQ(t.edited.FieldByName("TXT").AsString(), "('C')");
  EXPECT_EQ(clicks, 3);
  // Select toggles the numbered rows, and the third is the one still selected, so this call
  // empties the selection.
  t.Select({3});
  EXPECT_TRUE(t.edited.FieldByName("TXT").IsNull()) << "nothing selected writes Null";
}

TEST(DBFlatCheckListBox, RecordFieldsHoldOneRowPerSelectedKey) {
  TBoxForm t;
  t.CustomerList("CODES");
  // The rows are toggled as 3, then 1, yet the recordset holds 1 before 3.
  t.Select({3, 1});
  EXPECT_EQ(t.RecordKeys("CODES", "kuvsystem.internaltypes.integerarray"), (std::vector<std::string>{"1", "3"}));
  t.Select({1, 3});
  TField& codes = t.edited.FieldByName("CODES");
  EXPECT_FALSE(codes.IsNull()) << "an empty selection is an empty saved recordset";
  EXPECT_TRUE(t.RecordKeys("CODES", "kuvsystem.internaltypes.integerarray").empty());
  // Loading reads the rows back into the selection.
  t.Select({2});
  t.edited.Post();
  // Dropping the bookmarks directly leaves the field as it was, so the row selected afterwards can
  // come from the field alone.
  t.box.SelectedRows().Clear();
  t.box.LoadSelection();
  EXPECT_EQ(t.box.SelectedRows().Count(), 1);
  EXPECT_EQ(t.box.SelectionText(false), "[BI]");
}

TEST(DBFlatCheckListBox, SelectionTextShowsCodesOrNamesAndNothingWhenAllAreSelected) {
  TBoxForm t;
  t.CustomerList("TXT");
  t.Select({1, 3});
  EXPECT_EQ(t.edited.FieldByName("TXT").AsString(), "(1,3)");  // numeric keys are not quoted
  EXPECT_EQ(t.box.SelectionText(false), "[AN,CA]");
  t.Select({2});
  EXPECT_EQ(t.box.SelectionText(false), "") << "every row selected";
  EXPECT_EQ(t.box.SelectionText(true), "[AN,BI,CA]");
  t.box.DisplayCode.clear();
  // The selection is loaded again after DisplayCode is cleared; from then on the text is made of
  // the names.
  t.box.LoadSelection();
  EXPECT_EQ(t.box.SelectionText(true), "[Ana,Bia,Caio]");
  // Without a field the text is the list of keys rather than of codes or names.
  t.box.SetDataField("");
  EXPECT_EQ(t.box.SelectionText(false), "(1,2,3)");
}

TEST(DBFlatCheckListBox, FieldsOfOtherKindsAndRecordsOfOtherTypesAreRefused) {
  {
    // A form of its own for each case keeps a binding that raised from reaching the next one.
    TBoxForm t;
    EXPECT_EQ(ErrorOf([&] { t.InlineList("NUM"); }), std::string("Campo incompatível com TDBFlatCheckListBox"_w));
  }
  {
    TBoxForm t;  // string keys want a string array, the field holds integers
    EXPECT_EQ(ErrorOf([&] { t.InlineList("CODES"); }),
              std::string("Tipo de registro incompatível com DBCheckListBox. Esperado "_w) +
                  "kuvsystem.internaltypes.stringarray, encontrado kuvsystem.internaltypes.integerarray");
  }
  // The accepted pairing: string keys in a field that holds a string array.
  TBoxForm t;
  t.InlineList("TEXTS");
  t.Select({2});
  EXPECT_EQ(t.RecordKeys("TEXTS", "kuvsystem.internaltypes.stringarray"), std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace kuv
