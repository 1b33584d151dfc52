/*
 * Checks that the name of a control kind leads to a control named after frame and field, bound to
 * its field, placed on the page and enabled unless the field is read-only. The tests fill a
 * TFieldInfo, wrap it in a TFrameControlContext and pass that to CreateFrameControl. Tests of the
 * standard kinds call RegisterStandardFrameControls first, as creating an unregistered kind
 * raises. The last test adds a kind of its own to the same registry.
 */
#include "client/methodframe/frame_control_factory.h"

#include <gtest/gtest.h>

#include "client/checklists/db_flat_check_list_box.h"
#include "client/grids/record_editor.h"
#include "client/ui/db_date_edit.h"
#include "client/ui/hl_db_image.h"
#include "platform/controls/win_control.h"

namespace kuv {
namespace {

TEST(FrameControlFactoryTest, ControlNamesReplaceDotsAndSlashes) {
  EXPECT_EQ("Analise_ctl_DATA_INI", ControlName("Analise", "DATA_INI"));
  EXPECT_EQ("Analise_ctl_ITENS_PRODUTO_X", ControlName("Analise", "ITENS.PRODUTO/X"));
}

TEST(FrameControlFactoryTest, StandardKindsAreMadeNamedAndPlacedOnThePage) {
  RegisterStandardFrameControls();
  TWinControl page;
  TFieldInfo f;
  f.Name = "DATA_INI";
  f.ReadOnly = 1;
  // The context follows f instead of taking a snapshot: the later changes to Name, ReadOnly and
  // Options reach the next controls through this same object.
  TFrameControlContext context{f, nullptr, false, 0, ""};
  auto date = CreateFrameControl("DateEdit", "Analise", &page, context);
  auto* edit = dynamic_cast<TDBDateEdit*>(date.get());
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ("Analise_ctl_DATA_INI", edit->Name());
  EXPECT_EQ("DATA_INI", edit->DataField());
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_FALSE(edit->Enabled());  // a read-only field is not editable
  EXPECT_EQ(&page, edit->Parent());

  f.Name = "FOTO";
  f.ReadOnly = 0;
  auto image = CreateFrameControl("Image", "Analise", &page, context);
  ASSERT_NE(nullptr, dynamic_cast<ThlDBImage*>(image.get()));
  EXPECT_TRUE(image->Enabled());

  f.Name = "ITENS";
  f.Options = "editonly";
  // A grid starts hidden with a height of 150, and "editonly" in the field's options reaches the
  // editor as EditOnly.
  auto grid = CreateFrameControl("GridView", "Analise", &page, context);
  auto* editor = dynamic_cast<TRecordEditor*>(grid.get());
  ASSERT_NE(nullptr, editor);
  EXPECT_TRUE(editor->EditOnly());
  EXPECT_EQ(150, editor->Height());
  EXPECT_FALSE(editor->Visible());
}

// The data-aware editors of the frame's own kinds, each bound to its field.
TEST(FrameControlFactoryTest, EditorKindsMakeTheFrameEditors) {
  RegisterStandardFrameControls();
  const struct {
    const char* Kind;
    const char* ClassName;
  } kinds[] = {{"Edit", "TFrameDBEdit"},         {"Memo", "TFlatDBMemo"},
               {"RTFMemo", "TFlatRichEdit"},     {"CheckBox", "TFlatDBCheckBox"},
               {"CheckList", "TDBFlatCheckListBox"}, {"CheckListPopup", "TDBPopupCheckListBox"},
               {"Custom", "TCustomEditorContainter"}};
  TWinControl page;
  TFieldInfo f;
  f.Name = "UF";
  f.ReadOnly = 1;
  TFrameControlContext context{f, nullptr, false, 0, "quillomar"};
  for (const auto& k : kinds) {
    auto control = CreateFrameControl(k.Kind, "Analise", &page, context);
    EXPECT_EQ(k.ClassName, control->ClassName()) << k.Kind;
    EXPECT_EQ("Analise_ctl_UF", control->Name()) << k.Kind;
    EXPECT_FALSE(control->Enabled()) << k.Kind;  // a read-only field is not editable
  }
}

TEST(FrameControlFactoryTest, CheckListLookupsAreQualifiedByTheViewsLibrary) {
  RegisterStandardFrameControls();
  TFieldInfo f;
  f.Name = "UF";
  f.LookupName = "estados";
  TFrameControlContext context{f, nullptr, false, 0, "quillomar"};
  // A control can be made without a page. The cast to a reference below throws std::bad_cast for
  // another class, so it needs no null check.
  auto control = CreateFrameControl("CheckList", "F", nullptr, context);
  EXPECT_EQ("quillomar.estados", dynamic_cast<TDBFlatCheckListBox&>(*control).LookupTrans);
}

TEST(FrameControlFactoryTest, UnregisteredKindRaisesAndRegistrationReplaces) {
  TFieldInfo f;
  f.Name = "UF";
  TFrameControlContext context{f, nullptr, false, 0, ""};
  // The kind must still be unknown here, so no other test in the program may register it.
  EXPECT_FALSE(FrameControlRegistered("ControlDeTeste"));
  EXPECT_THROW(CreateFrameControl("ControlDeTeste", "F", nullptr, context), std::exception);
  RegisterFrameControl("ControlDeTeste", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
  // The temporary control lives until the end of the statement, long enough for its name to be
  // compared.
  EXPECT_EQ("F_ctl_UF", CreateFrameControl("ControlDeTeste", "F", nullptr, context)->Name());
}

}  // namespace
}  // namespace kuv
