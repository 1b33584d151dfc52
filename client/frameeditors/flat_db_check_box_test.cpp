// The flat data-aware check box: the state a field's value shows, and what
// toggling writes.
#include "client/frameeditors/flat_db_check_box.h"

#include "client/frameeditors/editor_fixture_for_tests.h"

namespace kuv {
namespace {

using FlatDBCheckBox = test::EditorForm;

// The lists are matched item by item ignoring case, so "sim" is found in "S;SIM" and "Nao" in
// "N;NAO", while a value in neither list, or null, shows grayed. The ATIVO rows pass "S" and "N"
// although the field holds booleans: their state comes from the boolean and not from the lists.
TEST_F(FlatDBCheckBox, TheFieldsValueGivesTheState) {
  struct {
    const char* field;
    Variant value;
    const char* checked;
    const char* unchecked;
    TCheckBoxState state;
  } cases[] = {
      {"SITUACAO", Variant("sim"), "S;SIM", "N;NAO", TCheckBoxState::cbChecked},
      {"SITUACAO", Variant("Nao"), "S;SIM", "N;NAO", TCheckBoxState::cbUnchecked},
      {"SITUACAO", Variant("X"), "S;SIM", "N;NAO", TCheckBoxState::cbGrayed},
      {"SITUACAO", Variant("SI"), "S;SIM", "N;NAO", TCheckBoxState::cbGrayed},  // whole items only
      {"NOME", Variant("true"), "True", "False", TCheckBoxState::cbChecked},
      {"SITUACAO", Variant::Null(), "S", "N", TCheckBoxState::cbGrayed},
      {"ATIVO", Variant(false), "S", "N", TCheckBoxState::cbUnchecked},
      {"ATIVO", Variant(true), "S", "N", TCheckBoxState::cbChecked},
  };
  auto* box = Place<TFlatDBCheckBox>("");
  EXPECT_EQ(box->ValueChecked(), "True");
  EXPECT_EQ(box->ValueUnchecked(), "False");
  EXPECT_EQ(box->State(), TCheckBoxState::cbUnchecked) << "no field";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + (c.value.IsNull() ? "null" : c.value.ToString()));
    box->SetDataField(c.field);
    box->SetValueChecked(c.checked);
    box->SetValueUnchecked(c.unchecked);
    // Each value goes through a full edit and post, so the state read afterwards is the one the
    // box took from the record, not from a click.
    form.Edit();
    form.FieldByName(c.field).SetAsVariant(c.value);
    form.Post();
    EXPECT_EQ(box->State(), c.state);
  }
}

// The record starts with "sim", the second item of the checked list. Two clicks bring the box back
// to checked, yet the field then holds "S", since a toggle stores the first item and not the text
// that was there before.
TEST_F(FlatDBCheckBox, TogglingWritesTheFirstItemOfTheNewStatesList) {
  auto* box = Place<TFlatDBCheckBox>("SITUACAO");
  box->SetValueChecked("S;SIM");
  box->SetValueUnchecked("N;NAO");
  EXPECT_EQ(box->State(), TCheckBoxState::cbChecked) << "sim";
  MouseClick(top, {20, 20});
  EXPECT_EQ(box->State(), TCheckBoxState::cbUnchecked);
  form.Post();  // the link's value goes into the record first
  EXPECT_EQ(Value("SITUACAO").ToString(), "N");
  MouseClick(top, {20, 20});
  form.Post();
  EXPECT_EQ(Value("SITUACAO").ToString(), "S");
}

TEST_F(FlatDBCheckBox, ABooleanFieldTakesTheStateAndGrayedClearsTheField) {
  auto* box = Place<TFlatDBCheckBox>("ATIVO");
  box->SetAllowGrayed(true);
  MouseClick(top, {20, 20});  // checked -> unchecked
  form.Post();
  EXPECT_EQ(Value("ATIVO").ToBool(), false);
  MouseClick(top, {20, 20});  // unchecked -> grayed
  form.Post();
  EXPECT_TRUE(Value("ATIVO").IsNull());
}

// Both expectations matter: the click must neither change the shown state nor leave the record in
// edit mode.
TEST_F(FlatDBCheckBox, AReadOnlyRecordDoesNotToggle) {
  form.ReadOnly = true;
  auto* box = Place<TFlatDBCheckBox>("ATIVO");
  MouseClick(top, {20, 20});
  EXPECT_EQ(box->State(), TCheckBoxState::cbChecked);
  EXPECT_EQ(form.State(), TDataSetState::dsBrowse);
}

}  // namespace
}  // namespace kuv
