// The portal page: its grid of columns, placing, closing and maximising
// items, its element, and the viewlets the schedule drives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/controls/popup_menu.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/dash_document_view.h"
#include "reports/dashboards/items/dash_page.h"
#include "reports/dashboards/items/dash_page_geometry.h"
#include "reports/dashboards/items/dash_reference.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/dashboards/items/maximized_item.h"
#include "reports/model/md_rect.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using TCell = std::pair<int32_t, int32_t>;  // column, row

// A page of three columns: the first holds two items, the second one; the
// third column is empty. The column tables' own row shape is not stored.
constexpr const char* kStoredPage =
    R"(<portal><register guid="{5E1A0C3D-0000-4000-8000-0000000000AA}" description="Ana" path="REF:USUARIOS|ana|PORTAL"/>)"
    R"(<bodytable><tr height="0"><td width="33" datacols="1"><bodytable>)"
    R"(<tr height="0"><td width="100" datacols="1"><dash.document caption="Vendas" name="Vendas"/></td></tr>)"
    R"(<tr height="0"><td width="100" datacols="1"><dash.document caption="Metas" name="Metas"/></td></tr>)"
    R"(</bodytable></td><td width="33" datacols="1"><bodytable>)"
    R"(<tr height="0"><td width="100" datacols="1"><dash.document caption="Clientes" name="Clientes"/></td></tr>)"
    R"(</bodytable></td><td width="34" datacols="1"><bodytable><tr height="0"><td width="100" datacols="1"/></tr>)"
    R"(</bodytable></td></tr></bodytable></portal>)";

// The page and the document are members, so each test starts with a new page and an empty
// document. The data universe for views comes from the base fixture.
class DashPageTest : public Testing::DataViewTest {
 protected:
  DashPageTest() { Testing::StartDashboardItemsOnce(); }

  // Makes a document view that the page owns and leaves it to the caller to place in a cell. The
  // returned pointer is uncounted and is good as long as the page keeps the control.
  IMDPageItem* NewItem(const std::string& name) {
    auto* item = page.Own(std::make_unique<TMDODashDocumentView>(&page));
    item->SetName(name);
    return ComponentAs<IMDPageItem>(item).get();
  }
  // Where the item stands: its column and its row in that column.
  TCell CellOf(IMDPageItem* item) {
    // The page's table has one row whose cells are the columns. Each column cell holds a nested
    // table, and each row of that table has the item in its first cell. An item found in no cell
    // gives (-1, -1), which the closing test relies on.
    const IntfPtr<IMDBodyRow> top = page.BodyTable().GetRow(0);
    for (int32_t c = 0; c < top->GetColCount(); ++c) {
      const IntfPtr<IMDBodyTable> column = top->GetCol(c)->GetNestedTable();
      for (int32_t r = 0; column && r < column->GetRowCount(); ++r)
        if (const IntfPtr<IMDPageItem> held = column->GetRow(r)->GetCol(0)->GetItem();
            held && held->GetObject() == item->GetObject())
          return {c, r};
    }
    return {-1, -1};
  }
  // Counts the rows of each column, filled or empty, so tests can see the grid grow and shrink
  // apart from where the items stand.
  std::vector<int32_t> ColumnLengths() {
    std::vector<int32_t> lengths;
    const IntfPtr<IMDBodyRow> top = page.BodyTable().GetRow(0);
    for (int32_t c = 0; c < top->GetColCount(); ++c) lengths.push_back(top->GetCol(c)->GetNestedTable()->GetRowCount());
    return lengths;
  }
  // The document is parsed into the fixture's member, so it outlives the reading of the page.
  void Load(const std::string& text) {
    xml.LoadMemory(text);
    page.LoadFromXML(xml.DocumentElement());
  }

  TMDODashPage page;
  TxpObjModelEx xml;
};

TEST_F(DashPageTest, ANewPageHasThreeColumnsOfTwoEmptyCellsWithRowsOf250Pixels) {
  EXPECT_EQ(page.Columns(), 3);
  EXPECT_EQ(page.CacheType, TCacheType::ctUseCache);
  EXPECT_EQ(page.GetGripWidth(), 15);
  ASSERT_EQ(page.BodyTable().GetRowCount(), 1);
  const IntfPtr<IMDBodyRow> top = page.BodyTable().GetRow(0);
  ASSERT_EQ(top->GetColCount(), 3);
  EXPECT_EQ(ColumnLengths(), (std::vector<int32_t>{2, 2, 2}));
  for (int32_t c = 0; c < 3; ++c) {
    // Three equal shares do not divide 100, so the last column takes the remainder: 33 + 33 + 34.
    EXPECT_EQ(top->GetCol(c)->GetWidth(), c < 2 ? 33 : 34);
    const IntfPtr<IMDBodyTable> column = top->GetCol(c)->GetNestedTable();
    EXPECT_EQ(column->GetDefaultRowHeight(), 250);
    // Row heights are pixels and not shares of the page, so 250 stays 250 whatever the page's
    // height; widths, in contrast, are percentages.
    EXPECT_FALSE(column->GetRowHeightsInPercent());
    EXPECT_EQ(column->GetRow(1)->GetCol(0)->GetWidth(), 100);
    EXPECT_FALSE(column->GetRow(1)->GetCol(0)->GetItem());
  }
  EXPECT_FALSE(page.BodyTable().GetRowHeightsInPercent());
  EXPECT_EQ(page.ViewletCount(), 0);
}

TEST_F(DashPageTest, SevenItemsFillAColumnBeforeTheNextAndTheSeventhLengthensEveryColumn) {
  std::vector<IMDPageItem*> items;
  for (int i = 0; i < 7; ++i) {
    items.push_back(NewItem("I" + std::to_string(i)));
    // Each item is placed before the next one is made, so every call sees the cells the earlier
    // ones have taken.
    page.PlaceInFreeCell(items.back());
  }
  // Free cells are taken down a column first: items 0 and 1 fill column 0, 2 and 3 column 1, 4 and
  // 5 column 2. The seventh finds all six cells taken and opens row 2 in column 0.
  const std::vector<TCell> expected = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 2}};
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(CellOf(items[i]), expected[i]) << i;
  // Only one cell was needed, but all three columns get the new row, so they stay equally long.
  EXPECT_EQ(ColumnLengths(), (std::vector<int32_t>{3, 3, 3}));
}

TEST_F(DashPageTest, ClosingOneOfSevenReflowsTheOtherSixRowByRowInListOrder) {
  // With this set, AddItemOfType also puts the new item in a free cell, so no PlaceInFreeCell
  // follows.
  page.AutoPlaceItems = true;
  std::vector<std::string> added, closing;
  page.OnItemAdded = [&](TMDODashPage&, IMDPageItem* item) { added.push_back(item->GetName()); };
  page.OnItemClosing = [&](TMDODashPage&, IMDPageItem* item) { closing.push_back(item->GetName()); };
  std::vector<IntfPtr<IMDPageItem>> items;
  for (int i = 0; i < 7; ++i) items.push_back(page.AddItemOfType("dash.document"));
  ASSERT_EQ(page.ViewletCount(), 7);
  EXPECT_EQ(added.size(), 7u);
  EXPECT_EQ(CellOf(items[6].get()), TCell(0, 2)) << "placed as it is created";
  // The item is hovered before it is closed, to show that closing also clears the page's hover.
  page.SetHoverItem(items[2].get());
  page.CloseItem(items[2].get());
  EXPECT_EQ(closing, std::vector<std::string>{items[2]->GetName()});
  EXPECT_TRUE(page.ClosedReferences.empty()) << "not a reference";
  EXPECT_FALSE(page.HoverItem());
  ASSERT_EQ(page.ViewletCount(), 6);
  EXPECT_EQ(page.Items().IndexOf(items[2].get()), -1);
  EXPECT_EQ(CellOf(items[2].get()), TCell(-1, -1));
  // Unlike first placing, reflow goes across the columns: the item at position i lands in column i
  // % 3, row i / 3. Item 3, which stood at (1, 1), moves up to position 2 in the list and so to
  // (2, 0).
  const std::vector<TCell> expected = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  // The creation numbers of the items that remain, in list order; number 2 is the closed one.
  const int order[] = {0, 1, 3, 4, 5, 6};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(CellOf(items[order[i]].get()), expected[i]) << order[i];
  // Six items need two rows of three, so the row added for the seventh is gone from every column.
  EXPECT_EQ(ColumnLengths(), (std::vector<int32_t>{2, 2, 2}));
  page.RemoveItem(nullptr);  // nothing happens
  EXPECT_EQ(page.ViewletCount(), 6);
}

TEST_F(DashPageTest, ClosingAReferenceRecordsItsPreferenceName) {
  const IntfPtr<IMDPageItem> item = page.AddItemOfType("dash.reference");
  page.PlaceInFreeCell(item.get());
  // The name is set before closing, because closing is what records it in ClosedReferences.
  Supports<IMDDashReference>(item.get())->SetPreferenceName("PORTAL.VENDAS_UF");
  page.CloseItem(item.get());
  EXPECT_EQ(page.ClosedReferences, std::vector<std::string>{"PORTAL.VENDAS_UF"});
  EXPECT_EQ(page.ViewletCount(), 0);
}

TEST_F(DashPageTest, SavedAndReadAgainThePageKeepsItsGuidAndItsItemsWhereTheyStood) {
  Load(kStoredPage);
  ASSERT_EQ(page.ViewletCount(), 3);
  std::vector<std::string> names;
  for (int32_t i = 0; i < page.ViewletCount(); ++i) names.push_back(page.GetViewlet(i)->GetName());
  // Items are listed column by column, top to bottom, as the stored text holds them, so Metas
  // comes before Clientes although it stands a row lower.
  EXPECT_EQ(names, (std::vector<std::string>{"Vendas", "Metas", "Clientes"}));
  EXPECT_EQ(CellOf(page.Items().Get(1).get()), TCell(0, 1));
  EXPECT_EQ(CellOf(page.Items().Get(2).get()), TCell(1, 0));
  const std::string saved = SaveToXMLText(page, "portal");
  // Both searches must give the same position: the register element comes directly after the root
  // tag with its three attributes unchanged, and the body table directly after that.
  EXPECT_EQ(saved.find("<portal><register guid=\"{5E1A0C3D-0000-4000-8000-0000000000AA}\" description=\"Ana\" "
                       "path=\"REF:USUARIOS|ana|PORTAL\"/><bodytable>"),
            saved.find("<portal>")) << saved;
  EXPECT_EQ(saved.find("caption=\"\""), std::string::npos) << "the page writes no caption";
  EXPECT_EQ(saved.find("<conditions"), std::string::npos);
  // A second page reads the saved text and must write it again character for character. The
  // comparison is with the first saving, not with kStoredPage, whose row shape differs from what
  // the page writes.
  TMDODashPage again;
  TxpObjModelEx copy;
  copy.LoadMemory(saved);
  again.LoadFromXML(copy.DocumentElement());
  EXPECT_EQ(again.Register().Guid, "{5E1A0C3D-0000-4000-8000-0000000000AA}");
  EXPECT_EQ(SaveToXMLText(again, "portal"), saved);
}

TEST_F(DashPageTest, APageWithoutAGuidGetsOneWhenSaved) {
  // Replacing the generator gives a known guid to look for. Description and path are written even
  // when they are empty.
  page.Register().NewGuid = [] { return std::string("{00000000-1111-4222-8333-444444444444}"); };
  const std::string saved = SaveToXMLText(page, "pagina");
  EXPECT_NE(saved.find(R"(<pagina><register guid="{00000000-1111-4222-8333-444444444444}" description="" path=""/>)"),
            std::string::npos) << saved;
}

// On a form the page lays itself out while it reads, before its columns
// have their shape: the rows must not keep the heights of that layout.
TEST_F(DashPageTest, ReadColumnsKeepRowsOf250PixelsWhenThePageIsLaidOut) {
  TWinControl form;
  form.SetBounds(0, 0, 900, 700);
  // The parent is set before loading, so that layouts really happen while the page reads its
  // columns.
  page.SetParent(&form);
  page.SetBounds(0, 0, 900, 700);
  Load(kStoredPage);
  auto* metas = dynamic_cast<TControl*>(page.Items().Get(1)->GetObject());
  auto* clientes = dynamic_cast<TControl*>(page.Items().Get(2)->GetObject());
  auto* vendas = dynamic_cast<TControl*>(page.Items().Get(0)->GetObject());
  EXPECT_EQ(vendas->Height(), 250);
  // Metas is the second row of the same column, so it starts one row height of 250 below Vendas.
  EXPECT_EQ(metas->Top(), vendas->Top() + 250);
  EXPECT_EQ(clientes->Top(), vendas->Top());
  EXPECT_EQ(clientes->Left(), vendas->Left() + 297) << "33 % of 900";
  // The form is a local and is destroyed before the fixture's page, so the page is taken off it
  // first.
  page.SetParent(nullptr);
}

TEST_F(DashPageTest, AReferencedItemIsDrivenThroughItsReferenceAndIsNoItemOfThePage) {
  // Stands in for the stored preferences: the reference's prefusuario arrives as the key, and the
  // model is filled with the viewlet to show. Any other key leaves the model as it was.
  page.OnLoadReference = [](const std::string& key, TxpObjModelEx& model) {
    if (key == "PORTAL.FICHA")
      model.LoadMemory(R"(<viewlets><viewlet><dash.document caption="Ficha" name="Ficha"/></viewlet></viewlets>)");
  };
  Load(R"(<portal><bodytable><tr><td width="100"><dash.reference name="R1"><reference guid="{G}" )"
       R"(prefusuario="PORTAL.FICHA"/></dash.reference></td></tr></bodytable></portal>)");
  // The reference and the document it brings in count as one viewlet. GetViewlet answers with the
  // document, so the name is Ficha and not R1.
  ASSERT_EQ(page.ViewletCount(), 1);
  EXPECT_EQ(page.GetViewlet(0)->GetName(), "Ficha");
}

TEST_F(DashPageTest, MaximisingMovesTheItemIntoTheHolderAndRestoringGivesItsPlaceBack) {
  Load(kStoredPage);
  page.SetBounds(0, 0, 900, 700);
  IMDPageItem* item = page.Items().Get(2).get();
  auto* control = dynamic_cast<TControl*>(item->GetObject());
  // Taken after the page has its size, so that it holds the laid-out place the item must return
  // to.
  const TRect before = control->BoundsRect();
  std::vector<bool> changes;
  // Records whether an item was passed: true when one is shown large, false when the call comes
  // with null on restoring.
  page.Maximized().OnMaximizeChanged = [&](IMDPageItem* shown) { changes.push_back(shown != nullptr); };
  page.ToggleMaximize(item);
  EXPECT_EQ(control->Parent(), &page.Maximized());
  EXPECT_EQ(control->Align(), TAlign::alClient);
  EXPECT_TRUE(page.Maximized().Visible());
  // Null names no item to enlarge; with one already maximised, the call restores it.
  page.ToggleMaximize(nullptr);
  EXPECT_EQ(control->Parent(), &page);
  EXPECT_EQ(control->BoundsRect(), before);
  EXPECT_FALSE(page.Maximized().Visible());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(DashPageTest, TheItemMenuActsOnTheHoveredItem) {
  std::vector<std::string> captions;
  for (int32_t i = 0; i < page.Menu().Count(); ++i) captions.push_back(page.Menu().Items(i)->Caption);
  // The commands below are clicked by their index here: 1 customises, 3 pins, 5 closes, and 4 is
  // the separator.
  EXPECT_EQ(captions, (std::vector<std::string>{"Maximizar", "Customizar", "Editar",
                                                std::string("Fixar na Página Inicial"_w), "-", "Fechar"}));
  const IntfPtr<IMDPageItem> item = page.AddItemOfType("dash.reference");
  page.PlaceInFreeCell(item.get());
  const IntfPtr<IMDDashReference> reference = Supports<IMDDashReference>(item.get());
  reference->SetGuid("{G}");
  reference->SetPreferenceName("PORTAL.X");
  std::string customized, pinned;
  page.OnCustomizeItem = [&](IMDPageItem* shown) { customized = shown->GetName(); };
  page.OnPinItem = [&](const std::string& guid, const std::string& name) { pinned = guid + " " + name; };
  // Needed before any click, because the commands carry no item of their own and take the hovered
  // one.
  page.SetHoverItem(item.get());
  page.Menu().Items(1)->Click();
  page.Menu().Items(3)->Click();
  EXPECT_EQ(customized, item->GetName());
  EXPECT_EQ(pinned, "{G} PORTAL.X");
  // Closing from the menu has the same effects as CloseItem: the viewlet goes and its preference
  // name is recorded.
  page.Menu().Items(5)->Click();
  EXPECT_EQ(page.ViewletCount(), 0);
  EXPECT_EQ(page.ClosedReferences, std::vector<std::string>{"PORTAL.X"});
}

TEST_F(DashPageTest, AnItemsPartsComeFromItsBoundsAndMargins) {
  auto* item = page.Own(std::make_unique<TMDODashDocumentView>(&page));
  item->SetBounds(20, 30, 200, 250);
  item->Margins().SetLeft(4);
  item->Margins().SetTop(24);
  item->Margins().SetRight(4);
  item->Margins().SetBottom(10);
  const TDashPageItemParts parts = DashPageItemParts(*ComponentAs<IMDPageItem>(item));
  // With its margins the item covers {16, 6, 224, 290}. The frame lies 5 inside at the left and
  // top and 6 inside at the right and bottom, which gives {21, 11, 218, 284}.
  EXPECT_EQ(parts.Frame, (TRect{21, 11, 218, 284}));
  // As high as the top margin: 11 + 24 = 35. The bottom band likewise takes the bottom margin: 284
  // - 10 = 274.
  EXPECT_EQ(parts.Caption, (TRect{21, 11, 218, 35}));
  EXPECT_EQ(parts.Bottom, (TRect{21, 274, 218, 284}));
  // The 16-pixel icon is centred in the 24-pixel caption, (24 - 16) / 2 = 4 below its top; button
  // and help icon share that height.
  EXPECT_EQ(parts.Icon, (TRect{21, 15, 37, 31}));
  // The button ends 8 pixels before the frame's right edge, 218 - 8 = 210, and the help icon ends
  // 3 before the button, 194 - 3 = 191.
  EXPECT_EQ(parts.Button, (TRect{194, 15, 210, 31}));
  EXPECT_EQ(parts.Help, (TRect{175, 15, 191, 31}));
}

TEST_F(DashPageTest, HitTestsFindTheItemByItsFrameAndTheLeafCellByItsBounds) {
  Load(kStoredPage);
  page.SetBounds(0, 0, 900, 700);
  auto* clientes = dynamic_cast<TControl*>(page.Items().Get(2)->GetObject());
  // Ten pixels in is past the frame's inset of 5, so this point is on the card by either test.
  const TPoint inside{clientes->Left() + 10, clientes->Top() + 10};
  EXPECT_EQ(page.ItemAtPoint(inside)->GetName(), "Clientes");
  // Two pixels in is still within the control's bounds but short of the frame, so no item is hit
  // there.
  EXPECT_FALSE(page.ItemAtPoint({clientes->Left() + 2, clientes->Top() + 2})) << "outside the frame's inset";
  const IntfPtr<IMDBodyCol> cell = page.CellAtPoint(inside);
  // The page's table nests a table in each column, so holding an item shows that the search went
  // down to the innermost cell.
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->GetItem()->GetName(), "Clientes");
}

// The sample portal pages of two users: every item kind of the page is
// read, the notebook's pages wait, and the page writes what it read.
TEST_F(DashPageTest, TheSamplePortalPagesLoadAndWriteTheSameAgain) {
  const char* source = std::getenv("KUV_SOURCE_DIR");
  const struct {
    const char* file;
    std::vector<std::string> names;
  } samples[] = {
      {"portal_ana.xml", {"VendasUF", "FichaCliente", "Resumo", "RefMinhasVendas", "RefCatalogo"}},
      {"portal_admin.xml", {"FichaProduto", "VendasUF", "RefCatalogo"}},
      {"portal_mapas.xml", {"MapaCidades", "CalorCidades", "GradienteCidades"}},
  };
  for (const auto& sample : samples) {
    // Read in binary, so the bytes reach the parser as they are stored. Without KUV_SOURCE_DIR the
    // samples are looked for under the current folder.
    std::ifstream file(std::string(source ? source : ".") + "/samples/portal/" + sample.file, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // A file that cannot be opened gives empty text; stopping here names the file instead of
    // reporting missing items later.
    ASSERT_FALSE(text.str().empty()) << sample.file;
    TMDODashPage loaded;
    // Set before loading, on this page and on the second one, so both read their items under the
    // same conditions.
    loaded.SetUniverse(&universe);
    TxpObjModelEx stored;
    stored.LoadMemory(text.str());
    loaded.LoadFromXML(stored.DocumentElement());
    std::vector<std::string> names;
    // Asked through Items() and not GetViewlet, so a reference gives its own name, such as
    // RefCatalogo, and not that of the item it refers to.
    for (int32_t i = 0; i < loaded.ViewletCount(); ++i) names.push_back(loaded.Items().Get(i)->GetName());
    EXPECT_EQ(names, sample.names) << sample.file;
    const std::string saved = SaveToXMLText(loaded, "portal");
    TMDODashPage again;
    again.SetUniverse(&universe);
    TxpObjModelEx copy;
    copy.LoadMemory(saved);
    again.LoadFromXML(copy.DocumentElement());
    // Compares the second saving with the first, not with the sample file, so the page may write
    // the same content in its own form.
    EXPECT_EQ(SaveToXMLText(again, "portal"), saved) << sample.file;
  }
}

}  // namespace
}  // namespace kuv::Reports
