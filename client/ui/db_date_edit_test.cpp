// The data-aware date edit over a one-row dataset of one date field: the
// field shown, editing and writing back, Escape restoring the field, and
// the error of a date that does not parse.
#include "client/ui/db_date_edit.h"

#include <gtest/gtest.h>

#include "platform/controls/input_events.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/memory_data_set_for_tests.h"
#include "platform/values/sys_locale.h"

namespace kuv {
namespace {

// One row of one date-time field "DATA" (native: a double), null or not.
class TDateRowDataSet : public test::TMemoryDataSet<double> {
 public:
  explicit TDateRowDataSet(bool isNull) : test::TMemoryDataSet<double>({0}, {"DATA", TFieldType::ftDateTime, 0, 1}) {
    nulls_ = {isNull};
  }
};

// The member order matters: members are destroyed in reverse, so the form goes first, with the
// edit and its data link, and then the source and the dataset they refer to.
struct TDBDateEditFixture {
  TDateRowDataSet data;
  TDataSource source;
  TWinControl form;
  TDBDateEdit* edit;
  TWinControl* other;
  explicit TDBDateEditFixture(bool isNull = false) : data(isNull) {
    data.Open();
    if (!isNull) {
      // The value is posted before the edit is attached, so the dataset is no longer editing when
      // a test starts and the edit begins read only.
      data.Edit();
      data.FieldByName("DATA").SetAsDateTime(EncodeDate(2026, 3, 5));
      data.Post();
    }
    source.SetDataSet(&data);
    form.SetBounds(0, 0, 300, 200);
    edit = form.Own(std::make_unique<TDBDateEdit>());
    edit->SetParent(&form);
    edit->SetDataSource(&source);
    edit->SetDataField("DATA");
    other = form.Own(std::make_unique<TWinControl>());
    other->SetParent(&form);
    form.HandleNeeded();
  }
  TField& Field() { return data.FieldByName("DATA"); }
};

TEST(DBDateEdit, ShowsTheFieldInTheEditFormatAndANullFieldEmpty) {
  TDBDateEditFixture f;
  EXPECT_EQ(f.edit->Text(), "05/03/2026");
  EXPECT_TRUE(f.edit->ReadOnly());  // the link is not editing
  EXPECT_EQ(f.edit->Perform(CM_GETDATALINK), reinterpret_cast<intptr_t>(&f.edit->DataLink()));
  TDBDateEditFixture empty(true);
  EXPECT_EQ(empty.edit->Text(), "");
}

TEST(DBDateEdit, TypingEditsAndLeavingWritesTheDate) {
  TDBDateEditFixture f;
  f.edit->SetFocus();
  // The first key reaches KeyPressHook, whose link_.Edit() starts editing and lifts the read-only
  // state before the edit handles the character. DataChange leaves equal text alone, so the
  // selection made on entering is replaced by the "1".
  TypeChar(f.form, '1');
  EXPECT_EQ(f.data.State(), TDataSetState::dsEdit);
  EXPECT_FALSE(f.edit->ReadOnly());
  for (char c : std::string("703")) TypeChar(f.form, c);
  f.other->SetFocus();
  // "1703" has four digits and takes the current year. Leaving writes it through ExitHook, the
  // link's UpdateRecord and UpdateData.
  EXPECT_EQ(f.Field().AsDateTime(), EncodeDate(std::stoi(FormatDateTime("yyyy", Date())), 3, 17));
  EXPECT_EQ(f.edit->Text(), "17/03/" + FormatDateTime("yyyy", Date()));
}

TEST(DBDateEdit, EscapeRestoresTheField) {
  TDBDateEditFixture f;
  f.edit->SetFocus();
  for (char c : std::string("1703")) TypeChar(f.form, c);
  TypeChar(f.form, char(VK_ESCAPE));
  EXPECT_EQ(f.edit->Text(), "05032026");  // focused: without separators
  EXPECT_EQ(f.edit->SelLength(), 8);
  // Leaving after Escape must not bring the typed 17 March back into the field.
  f.other->SetFocus();
  EXPECT_EQ(f.Field().AsDateTime(), EncodeDate(2026, 3, 5));
}

TEST(DBDateEdit, AnUnparsableDateRaisesTheDateErrorAndKeepsTheFocus) {
  TDBDateEditFixture f;
  f.edit->SetFocus();
  // "3102" becomes 31 February of the current year, a date no year has. ExitHook catches the
  // error, takes the focus back and rethrows, so it comes out of the SetFocus call below.
  for (char c : std::string("3102")) TypeChar(f.form, c);
  try {
    f.other->SetFocus();
    ADD_FAILURE() << "no error";
  } catch (const EDateEditError& e) {
    EXPECT_STREQ(e.what(),
                 std::string("Esta data não é válida. Digite uma data válida ou pressione ESC para cancelar a "
                             "alteração"_w)
                     .c_str());
  }
  EXPECT_TRUE(f.edit->Focused());
}

TEST(DBDateEdit, AnEmptiedTextClearsTheFieldAndFarEastLocalesMakeTheEditWritable) {
  TDBDateEditFixture f;
  f.edit->SetFocus();
  KeyDown(f.form, VK_DELETE);  // puts the link into edit
  f.edit->SelectAll();
  f.edit->ClearSelection();
  // With empty text UpdateData clears the field and never tries to parse a date.
  f.other->SetFocus();
  EXPECT_TRUE(f.Field().IsNull());

  // The locale record outlives this test, so the flag is put back at the end. Read only is forced
  // on first, so that the change seen after SetFocus comes from EnterHook.
  SysLocale().FarEast = true;
  f.edit->SetReadOnly(true);
  f.edit->SetFocus();
  EXPECT_FALSE(f.edit->ReadOnly());
  SysLocale().FarEast = false;
}

}  // namespace
}  // namespace kuv
