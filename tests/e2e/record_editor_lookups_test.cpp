// The lookup fields of the record editor over the quotes of the host in
// this process: PRODUTO as code and name from quillomar.produtos.Lista,
// UNIDADE from a fixed list, SUBSTITUTO looked up per row and by typing
// through quillomar.produtos.Busca, and SUGESTAO, whose view follows the
// item's CATEGORIA (quillomar.produtos.PorCategoria).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "client/grids/record_editor.h"
#include "client/lookups/method_filter.h"
#include "client/ui/drop_shadow.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "platform/controls/form.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/data/data_source.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/debug_output.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

constexpr const char* kSearch = "quillomar.produtos.Busca";
constexpr const char* kByCategory = "quillomar.produtos.PorCategoria";

class RecordEditorLookups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    RegisterStandardFrameControls();
  }
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }
};

// A quote's items (quote 1: products 1, 5, 8; quote 2: product 3).
struct TQuoteLookups {
  TkuvMethodView List;
  TDataSource Source;
  TForm Form;  // the filter drops down from the active form
  TRecordEditor Editor;
  explicit TQuoteLookups(int quote = 1, TRecordEditor::TOnGetRecordFieldInfo onInfo = nullptr) {
    List.Server = test::TSalesHost::Address();
    List.SetTransaction("quillomar.orcamentos.Lista");
    List.Open();
    for (int i = 1; i < quote; ++i) List.Next();
    Source.SetDataSet(&List);
    Form.SetBounds(0, 0, 1200, 500);
    Form.Show();
    Editor.SetParent(&Form);
    Editor.SetAlign(TAlign::alClient);
    Editor.OnGetRecordFieldInfo = std::move(onInfo);
    Editor.SetDataSource(&Source);
    Editor.SetFieldName("ITENS");
    Editor.RecordView().First();  // from the empty row the editor offers to item 1
  }
  TkuvRecordView& Items() { return Editor.RecordView(); }
  TField& Field(const std::string& name) { return Items().FieldByName(name); }
};

TEST_F(RecordEditorLookups, ListsAndTransactionsShowTheirTexts) {
  // A fifth, unpaired item of the list is dropped.
  TQuoteLookups q(2, [](TRecordEditor&, const std::string&, TFieldInfo& info) {
    if (info.Name == "UNIDADE") info.LookupName = "list:'UN','Unidade','CX','Caixa','PC'";
  });
  TField& unit = q.Field("LookupUNIDADE");
  ASSERT_NE(unit.LookupDataSet, nullptr);
  EXPECT_EQ(unit.LookupDataSet->RecordCount(), 2);
  EXPECT_EQ(unit.DisplayWidth(), 7);  // "Unidade"
  EXPECT_EQ(unit.DisplayText(), "Unidade");
  EXPECT_FALSE(q.Field("UNIDADE").Visible);

  // The product as code and name; the key field hides behind it.
  EXPECT_EQ(q.Field("LookupPRODUTO").DisplayText(), "3 - Suco de laranja 1 l");
  EXPECT_FALSE(q.Field("PRODUTO").Visible);
  EXPECT_LE(q.Field("LookupPRODUTO").DisplayWidth(), 30);

  // The picture of the items with their lookup columns.
  std::filesystem::create_directories(KUV_ARTIFACTS_FOLDER);
  const std::string path = std::string(KUV_ARTIFACTS_FOLDER) + "/orcamento-itens-lookups.png";
  q.Form.HandleNeeded();
  TCairoDC dc(q.Form.Width(), q.Form.Height());
  q.Form.PaintTo(dc, 0, 0);
  dc.SavePng(path);
  EXPECT_TRUE(std::filesystem::exists(path));
}

// SUBSTITUTO asks the search per row through its PRODUTO parameter: each
// product once, then from the cache; a product that is not there is asked
// again every time.
TEST_F(RecordEditorLookups, EachParameterSetIsAskedOnce) {
  TQuoteLookups q;
  TkuvRecordView& items = q.Items();
  TkuvRecordset& rows = *items.GetResultRecordset();
  auto append = [&](int count, const std::function<int(int)>& substitute) {
    for (int i = 0; i < count; ++i) {
      rows.Append();
      rows.SetValue("PRODUTO", Variant(1));
      rows.SetValue("SUBSTITUTO", Variant(substitute(i)));
      rows.PostNew();
    }
    items.ResyncRows();
  };
  auto walk = [&] {
    std::set<std::string> names;
    for (items.First(); !items.Eof(); items.Next())
      if (!q.Field("SUBSTITUTO").IsNull()) names.insert(q.Field("LookupSUBSTITUTO").AsString());
    return names;
  };
  size_t before = test::TSalesHost::Calls(kSearch);  // the rows shown on appending ask too
  append(1000, [](int i) { return 1 + i % 10; });
  EXPECT_EQ(walk().size(), 10u);
  EXPECT_EQ(test::TSalesHost::Calls(kSearch) - before, 10u);
  EXPECT_EQ(q.Editor.Lookups().CacheKeys().size(), 10u);

  append(3, [](int) { return 999; });  // no such product
  before = test::TSalesHost::Calls(kSearch);
  EXPECT_EQ(walk().count(""), 1u);
  EXPECT_GE(test::TSalesHost::Calls(kSearch) - before, 3u);
  EXPECT_EQ(q.Editor.Lookups().CacheKeys().size(), 10u);
}

TEST_F(RecordEditorLookups, TypingTakesTheOneMatchAndOpensTheFilterOnNone) {
  TQuoteLookups q;
  TkuvRecordView& items = q.Items();
  items.First();
  items.Edit();
  q.Field("LookupSUBSTITUTO").SetText("Bolo");  // Bolo de fubá, product 6
  EXPECT_EQ(q.Field("SUBSTITUTO").AsInteger(), 6);
  EXPECT_EQ(q.Field("LookupSUBSTITUTO").AsString(), "Bolo de fubá"_w);

  // Nothing starts with it: the filter drops down over the search (the
  // test's modal loop ends with nothing chosen), and the row stays as it was.
  std::string debug;
  TDebugOutputSink saved = SetDebugOutputSink([&](std::string_view text) { debug += std::string(text) + "\n"; });
  q.Field("LookupSUBSTITUTO").SetText("Zzz");
  SetDebugOutputSink(saved);
  while (ProcessMessages()) {
  }
  EXPECT_NE(debug.find("FilterModal "), std::string::npos) << debug;
  EXPECT_EQ(q.Field("SUBSTITUTO").AsInteger(), 6);
}

// Type-ahead over a search that asks nothing visible: the first name that
// starts with the typed text, case and all.
TEST_F(RecordEditorLookups, TypeAheadCompletesANameCaseSensitively) {
  TQuoteLookups q(1, [](TRecordEditor&, const std::string&, TFieldInfo& info) {
    if (info.Name == "SUBSTITUTO") info.LookupName = "produtos.BuscaNome";
  });
  TkuvRecordView& items = q.Items();
  items.First();
  items.Edit();
  q.Field("SUBSTITUTO").SetAsInteger(3);  // its row asks the search for product 3 alone
  items.Post();
  struct TCase {
    const char* Typed;
    std::vector<std::string> Offered;
  } cases[] = {{"Bol", {std::string("Bolo de fubá"_w)}}, {"bol", {}}, {"Suco", {"Suco de laranja 1 l"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    std::vector<std::string> offered;
    q.Editor.Lookups().EditLookupValue(q.Field("LookupSUBSTITUTO"), c.Typed, offered);
    EXPECT_EQ(offered, c.Offered);
  }
}

// The ellipsis of SUBSTITUTO drops its filter down beside the mouse, as wide
// as the editor but at least 300.
TEST_F(RecordEditorLookups, TheEllipsisDropsTheFilterDownAtLeast300Wide) {
  TManualClock clock;  // the drop-down fades in on the window clock
  SetWindowClock(&clock);
  for (const auto& [editorWidth, filterWidth] : {std::pair{250, 300}, {700, 700}}) {
    SCOPED_TRACE(editorWidth);
    TQuoteLookups q;
    q.Form.SetBounds(0, 0, editorWidth, 500);
    TDBGridEx& grid = q.Editor.Grid();
    for (int32_t i = 0; i < grid.Columns().Count(); ++i)
      if (grid.Columns().Items(i).FieldName() == "LookupSUBSTITUTO") grid.SetSelectedIndex(i);
    ASSERT_EQ(grid.SelectedColumn()->FieldName(), "LookupSUBSTITUTO");
    grid.OnEditButtonClick(grid);
    for (int i = 0; i < 4; ++i) {
      clock.Advance(TDropShadow::kFadeInterval);
      ProcessMessages();
    }
    TMethodFilter* filter = nullptr;
    for (TWinControl* window : TopLevelWindows())
      if (auto* found = dynamic_cast<TMethodFilter*>(window)) filter = found;
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->Visible());
    EXPECT_EQ(filter->Width(), filterWidth);
    filter->Close();
    while (ProcessMessages()) {
    }
  }
  SetWindowClock(nullptr);
}

TEST_F(RecordEditorLookups, ALinkChangeRunsTheLinkedViewOnce) {
  TQuoteLookups q;
  TkuvRecordView& items = q.Items();
  TDataSet* suggestions = q.Field("LookupSUGESTAO").LookupDataSet;
  ASSERT_NE(suggestions, nullptr);
  items.First();
  const size_t before = test::TSalesHost::Calls(kByCategory);
  items.Edit();
  q.Field("CATEGORIA").SetAsString("Padaria");
  EXPECT_EQ(test::TSalesHost::Calls(kByCategory), before + 1);
  EXPECT_EQ(suggestions->RecordCount(), 3);
  q.Field("CATEGORIA").SetAsString("Padaria");  // the same value: nothing runs
  EXPECT_EQ(test::TSalesHost::Calls(kByCategory), before + 1);
  items.Post();
  // Refreshing finds the links as they are: the view is not reloaded.
  q.Editor.RefreshLookups();
  EXPECT_EQ(test::TSalesHost::Calls(kByCategory), before + 1);
}

}  // namespace
}  // namespace kuv
