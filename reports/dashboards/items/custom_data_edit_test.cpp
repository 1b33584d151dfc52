// The settings editor: declared fields and lists, the record of their
// values, the form over it, and the values handed back by "OK".
#include "reports/dashboards/items/custom_data_edit.h"

#include <gtest/gtest.h>

#include "client/methodframe/method_frame.h"
#include "client/methodviews/method_view.h"
#include "client/ui/link.h"
#include "client/ui/link_list.h"
#include "platform/data/field.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

// The filler runs inside AddListField, on an empty list and for the owner handed in. Its entries
// are joined in order, so ("-1", "") and ("3", "Este Mês") become list:'-1','';'3','Este Mês';
// with the empty caption still written as a pair of quotes.
TEST(CustomDataEditTest, AListFieldWritesItsEntriesAsALookupList) {
  TMDOCustomDataEdit editor;
  TComponent owner;
  TComponent* filledFor = nullptr;
  const TKUVSymbolDef& period = editor.AddListField(
      "PERIOD", std::string("Período"_w), "Geral", 500, false, &owner, [&](TComponent* forOwner, TSettingEntries& list) {
        filledFor = forOwner;
        EXPECT_TRUE(list.empty());
        list = {{"-1", ""}, {"3", std::string("Este Mês"_w)}};
      });
  EXPECT_EQ(filledFor, &owner);
  EXPECT_EQ(period.LookupSource, "list:'-1','';'3','" + std::string("Este Mês"_w) + "';");
  EXPECT_EQ(period.DataType(), 'A');
  EXPECT_EQ(period.Size(), 500);
  EXPECT_EQ(period.GetGroupName(), "Geral");
  EXPECT_EQ(period.EditorKind, 0);
  // A null filler is an empty std::function and must not be called. PERIOD took position 0, so
  // this field is number 1.
  const TKUVSymbolDef& dims = editor.AddListField("DIMENSIONS", std::string("Dimensões"_w), "", 500, true, &owner, nullptr);
  EXPECT_EQ(dims.LookupSource, "") << "no filler, no list";
  EXPECT_EQ(dims.EditorKind, 4) << "several entries: a check list";
  EXPECT_EQ(dims.Order, 1) << "numbered by position";
  EXPECT_TRUE(dims.Flags & kSymbolVisible);
}

class CustomDataEditFormTest : public ::testing::Test {
 protected:
  CustomDataEditFormTest() {
    form.SetBounds(0, 0, 600, 400);
    editor.SetParent(&form);
    editor.SetBounds(0, 0, 600, 400);
    form.HandleNeeded();
    editor.OnDefineFields = [](TMDOCustomDataEdit& e) {
      e.AddField("CAPTION", "Titulo", "", 'A', 60);
      e.AddField("INTERVAL_UPDATE", "Intervalo", "", 'A', 10);
    };
    // OTHER has no declared field: the record must come out with two fields although three values
    // are loaded.
    editor.OnLoadValues = [](TMDOCustomDataEdit& e) {
      e.Values = {{"CAPTION", "Vendas"}, {"INTERVAL_UPDATE", "5"}, {"OTHER", "x"}};
    };
  }
  // Declared before the editor and so destroyed after it; the editor goes while its parent still
  // exists.
  TWinControl form;
  TMDOCustomDataEdit editor;
};

TEST_F(CustomDataEditFormTest, TheEditorShowsTheValuesAndOKHandsTheEditedTextsBack) {
  EXPECT_FALSE(editor.Visible());
  editor.ShowEditor();
  EXPECT_TRUE(editor.Visible());
  TkuvRecordset* record = editor.Record();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->FieldCount(), 2);
  EXPECT_EQ(record->RecordCount(), 1);
  TDataSet* data = editor.Frame().DataSet();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->FieldByName("CAPTION").AsString(), "Vendas");
  EXPECT_EQ(data->FieldByName("INTERVAL_UPDATE").AsString(), "5");
  EXPECT_EQ(editor.Frame().VisibleFieldCount(), 2);

  std::vector<std::string> events;
  editor.OnOK = [&](TLink* link) { events.push_back("ok " + link->Caption()); };
  editor.OnCancel = [&](TLink* link) { events.push_back("cancel " + link->Caption()); };
  // The edit lives in the data set only. Values keeps "Vendas" until OKClick posts the form.
  data->FieldByName("CAPTION").SetAsString("Vendas do mes");
  TLink* ok = editor.Links().Links().GetLink(0);
  TLink* cancel = editor.Links().Links().GetLink(1);
  // Cancelar comes first on purpose: it neither changes Values nor drops the pending edit, so the
  // OK that follows still delivers "Vendas do mes".
  cancel->OnClick(cancel);
  EXPECT_EQ(editor.Values.at("CAPTION"), "Vendas") << "Cancelar hands nothing back";
  ok->OnClick(ok);
  EXPECT_EQ(events, (std::vector<std::string>{"cancel Cancelar", "ok OK"}));
  // OK replaces the whole map with the declared fields' texts instead of merging them in, which is
  // why OTHER is gone.
  EXPECT_EQ(editor.Values, (std::map<std::string, std::string>{{"CAPTION", "Vendas do mes"}, {"INTERVAL_UPDATE", "5"}}));
}

TEST_F(CustomDataEditFormTest, TheVisibilityOfFieldsIsTheOwnersChoice) {
  // Set before BuildEditor, since the form asks while it is built. One of the two fields is
  // refused, which leaves a count of 1.
  editor.OnGetVisible = [](TCustomMethodFrame&, const std::string& name, bool& visible) {
    visible = name != "INTERVAL_UPDATE";
  };
  editor.BuildEditor();
  EXPECT_EQ(editor.Frame().VisibleFieldCount(), 1);
}

}  // namespace
}  // namespace kuv::Reports
