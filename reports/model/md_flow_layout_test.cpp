/*
 * Checks the drag information records, the shared image module and, for the most part, the column
 * flow layout: its defaults, its XML form, the merging of item styles, and dragging items within
 * and between flows. The flows sit in cells of a page's body table, so the page decides where
 * items lie, and the tests work out their mouse and drop points from an item's Position: left, top
 * and width in its first three entries. A drag needs a selected item, so the drag tests press on
 * one before they take the flow as a source or move the mouse.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "reports/model/md_images.h"
#include "reports/model/md_object_info.h"
#include "reports/model/md_page_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

using Testing::AddFlowItem;
using Testing::ElementText;
using Testing::ErrorOf;
using Testing::PageTest;

TEST(MDObjectInfoTest, RecordsKeepTheirValuesAndGoWithTheLastReference) {
  const IntfPtr<IMDOInfo> info = NewMDOInfo(2, "vendas.valor", "Valor");
  EXPECT_EQ(info->GetKind(), 2);
  EXPECT_EQ(info->GetName(), "vendas.valor");
  EXPECT_EQ(info->GetCaption(), "Valor");
  const IntfPtr<IMDOGroupInfo> group = NewMDOGroupInfo("Totais", "Totais gerais");
  EXPECT_EQ(group->GetName(), "Totais");
  EXPECT_EQ(group->GetCaption(), "Totais gerais");
  // The creating call hands over one reference and the pointer holds it without adding another; a
  // count of 2 here would keep the record alive after the pointer is gone.
  EXPECT_EQ(dynamic_cast<TMDOGroupInfo*>(group.get())->RefCount(), 1);
}

TEST(MDImagesTest, OneModuleForEveryThreadWithItsFourLists) {
  // Sized before the threads start, so each thread writes an element of its own without a lock,
  // and the results are read after the joins.
  std::vector<TdmMDOImages*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &GetMDOImages(); });
  for (std::thread& t : threads) t.join();
  // A set folds equal pointers into one, so a size of 1 means that the eight threads got the same
  // module.
  EXPECT_EQ(std::set<TdmMDOImages*>(seen.begin(), seen.end()).size(), 1u);
  TdmMDOImages& images = GetMDOImages();
  EXPECT_EQ(images.Name(), "dmMDOImages");
  EXPECT_EQ(images.MDOImageList.Count(), 18);
  EXPECT_EQ(images.DropImages.Count(), 4);
  EXPECT_EQ(images.imgFilters.Count(), 3);
  EXPECT_EQ(images.imgGrayBrush.Count(), 0);
  // Drop areas build on this size: a chip is its caption + 16 + 6 wide, and the height serves to
  // centre the image in the chip.
  EXPECT_EQ(images.MDOImageList.Width(), 16);
  EXPECT_EQ(images.MDOImageList.Height(), 16);
}

TEST(MDImagesTest, SelectorPicturesAreACheckerboardAndAFramedGrip) {
  // The first colour falls where x + y is even, the second where it is odd, as the four pixels
  // show.
  const auto hatch = MakeHatch(2, 2, clBlack, clWhite);
  EXPECT_EQ(hatch->GetPixel(0, 0), clBlack);
  EXPECT_EQ(hatch->GetPixel(1, 0), clWhite);
  EXPECT_EQ(hatch->GetPixel(0, 1), clWhite);
  EXPECT_EQ(hatch->GetPixel(1, 1), clBlack);
  const auto grip = MakeSelectorGrip();
  EXPECT_EQ(grip->Width(), 13);
  EXPECT_EQ(grip->GetPixel(0, 0), clBlack);    // the frame
  // Column and row 6 are the middle of a picture 13 pixels wide, counted from 0 to 12.
  EXPECT_EQ(grip->GetPixel(6, 6), clBlack);    // the cross
  EXPECT_EQ(grip->GetPixel(2, 10), clWhite);   // the ground
}

class FlowLayoutTest : public PageTest {
 protected:
  // Each call makes another flow in the first body cell, so a test that needs the same flow twice
  // has to keep the reference.
  TMDColumnFlowLayout& Flow() { return NewFlow(*page->BodyTable().GetRow(0)->GetCol(0)); }
};

TEST_F(FlowLayoutTest, NewFlowHasTheStylesAndDefaultsOfARecordLayout) {
  TMDColumnFlowLayout& flow = Flow();
  EXPECT_EQ(flow.GetStyle(skData).GetFontName(), "Segoe UI");
  EXPECT_EQ(flow.GetStyle(skData).GetBkColor(), clWhite);
  EXPECT_EQ(flow.GetStyle(skData).GetName(), "Todos Itens");
  EXPECT_EQ(flow.GetStyle(skCaption).GetFontBold(), vlTrue);
  EXPECT_EQ(flow.GetStyle(skCaption).GetFontName(), "Segoe UI");
  EXPECT_EQ(flow.GetStyle(skCaption).GetName(), std::string("Todos Cabeçalhos"_w));
  EXPECT_EQ(flow.BorderStyle().GetName(), "Ficha");
  EXPECT_EQ(flow.EmptyText(), "Arraste e solte aqui para criar uma ficha");
  // The same value a flow gets when the attribute is absent from its XML.
  EXPECT_TRUE(flow.GetDistinctValues());
  EXPECT_TRUE(flow.IsEmpty());
  EXPECT_EQ(flow.GetTypeCaption(), "ficha");
  EXPECT_EQ(flow.GetTypeName(), "flow");
  EXPECT_EQ(flow.GetName(), "Item1");
  EXPECT_EQ(flow.GetDataItemListCount(), 1);
  // One item is enough to end the empty state.
  AddFlowItem(flow, "valor", ftFloat);
  EXPECT_FALSE(flow.IsEmpty());
}

TEST_F(FlowLayoutTest, TheCreatorsReferenceAndTheCellsAreTheOnlyOnes) {
  TMDColumnFlowLayout& flow = Flow();
  EXPECT_EQ(flow.RefCount(), 1);  // the cell's
  bool gone = false;
  // A watcher is needed because the flow cannot be asked once it is destroyed: it hears of the
  // removal through Notification and sets a flag that outlives the flow.
  struct TWatch : TComponent {
    bool* Gone;
    explicit TWatch(bool* gone) : Gone(gone) {}
    void Notification(TComponent*, TOperation operation) override {
      if (operation == TOperation::opRemove) *Gone = true;
    }
  } watch(&gone);
  watch.FreeNotification(&flow);
  // Clearing the cell drops the one reference, so flow dangles from here on and must not be used;
  // the checks look at the flag and the page instead.
  page->BodyTable().GetRow(0)->GetCol(0)->Clear();
  EXPECT_TRUE(gone);
  EXPECT_EQ(page->GetItemCount(), 0);
}

// A missing DistinctValues reads as true and a non-zero number such as 7 does too. The break flag
// is lenient: "abc" reads as false and raises nothing, unlike a DistinctValues that is not a
// number.
TEST_F(FlowLayoutTest, DistinctValuesAndTheFlagsAsRead) {
  struct TCase {
    const char* Attributes;
    bool Distinct;
    bool BreakBefore;
  } cases[] = {
      {"", true, false},
      {"DistinctValues=\"0\" breakbefore=\"1\"", false, true},
      {"DistinctValues=\"7\" breakbefore=\"abc\"", true, false},
  };
  for (const TCase& c : cases) {
    // A new flow for each case, so that no value read in one case carries over into the next.
    TMDColumnFlowLayout& flow = Flow();
    MDModel::TxpObjModelEx xml;
    flow.LoadFromXML(Testing::ParseElement(xml, std::string("<flow ") + c.Attributes + "/>"));
    EXPECT_EQ(flow.GetDistinctValues(), c.Distinct) << c.Attributes;
    EXPECT_EQ(flow.BreakBefore(), c.BreakBefore) << c.Attributes;
    EXPECT_FALSE(flow.Loading());
  }
}

TEST_F(FlowLayoutTest, ANonIntegerDistinctValuesIsNamedAndEndsLoading) {
  TMDColumnFlowLayout& flow = Flow();
  MDModel::TxpObjModelEx xml;
  const TXmlElement element = Testing::ParseElement(xml, "<flow DistinctValues=\"sim\"/>");
  // The message names the attribute, the element and the offending text, so a reader of a broken
  // document can find the place.
  EXPECT_EQ(ErrorOf([&] { flow.LoadFromXML(element); }), std::string("O atributo DistinctValues do elemento flow não tem um valor inteiro válido: sim"_w));
  // The loading state has to end on the error path as well, or the flow would go on behaving as if
  // it were still being read.
  EXPECT_FALSE(flow.Loading());
}

TEST_F(FlowLayoutTest, WrittenAndReadBackAFlowKeepsEverything) {
  TMDColumnFlowLayout& flow = Flow();
  flow.SetBreakAfter(true);
  flow.SetKeepTogether(true);
  // Set to false because true is the default: a flow that lost the value on the way would
  // otherwise pass.
  flow.SetDistinctValues(false);
  flow.Margins().SetLeft(4);
  flow.BorderStyle().SetBorderTop(vlTrue);
  flow.GetStyle(skCaption).SetFontSize(11);
  TMDGroupDataItem* group = flow.Groups().AddNew();
  group->Name = "Cliente";
  group->Caption = "Dados do cliente";
  // Untyped: a read item's type comes from a universe, which there is none of here.
  AddFlowItem(flow, "nome", 0).SetLineBreakAfter(true);
  AddFlowItem(flow, "limite", ftCurrency).SetWidthPercent(40);
  flow.GetConditions()->AddCondition().SetAttribute("clientes.uf");
  const std::string written = ElementText("flow", [&](TXmlElement e) { flow.SaveToXML(e); });
  // The search is for one unbroken string, so the order of the attributes is checked along with
  // their values.
  EXPECT_NE(written.find("breakbefore=\"0\" breakafter=\"1\" keeptogether=\"1\" DistinctValues=\"0\""), std::string::npos);

  TMDColumnFlowLayout& copy = Flow();  // in the same cell: the boxes come out alike
  MDModel::TxpObjModelEx xml;
  copy.LoadFromXML(Testing::ParseElement(xml, "<?xml version=\"1.0\"?>\n" + written));
  // Comparing the two texts covers whatever is written, without naming each property.
  EXPECT_EQ(ElementText("flow", [&](TXmlElement e) { copy.SaveToXML(e); }), written);
  // A value that was written wrongly and read back the same way would still give equal texts, so
  // two are checked on the item itself.
  EXPECT_TRUE(copy.FlowItems().FlowItem(0)->LineBreakAfter());
  EXPECT_EQ(copy.FlowItems().FlowItem(1)->WidthPercent(), 40);
}

TEST_F(FlowLayoutTest, ItemsReadShowTheirCaptionUnlessToldOtherwise) {
  TMDColumnFlowLayout& flow = Flow();
  MDModel::TxpObjModelEx xml;
  // The group's empty name matches the items' empty group attribute. The first item lacks
  // showcaption and the second has one that is no number; both count as shown, and "0" alone hides
  // the caption.
  flow.LoadFromXML(Testing::ParseElement(
      xml, "<flow><groups><group name=\"\"/></groups><items><item expression=\"a\" group=\"\"/>"
           "<item expression=\"b\" group=\"\" showcaption=\"x\"/><item expression=\"c\" group=\"\" showcaption=\"0\" "
           "widthpercent=\"z\" height=\"30\" linebreakafter=\"1\"/></items></flow>"));
  ASSERT_EQ(flow.FlowItems().Count(), 3);
  EXPECT_TRUE(flow.FlowItems().FlowItem(0)->ShowCaption());
  EXPECT_TRUE(flow.FlowItems().FlowItem(1)->ShowCaption());
  TMDColumnFlowLayoutItem& third = *flow.FlowItems().FlowItem(2);
  EXPECT_FALSE(third.ShowCaption());
  // The unreadable "z" gives 0 instead of an error.
  EXPECT_EQ(third.WidthPercent(), 0);
  EXPECT_EQ(third.HeightItem(), 30);
  EXPECT_TRUE(third.LineBreakAfter());
}

TEST_F(FlowLayoutTest, ItemStyleMergesConditionalStylesAsTheEvaluatorDecides) {
  TMDColumnFlowLayout& flow = Flow();
  TMDColumnFlowLayoutItem& item = AddFlowItem(flow, "valor", ftFloat);
  item.ResultFieldName = "F1";
  item.Style().SetFontSize(12);
  auto* negative = new TMDConditionalStyleAdapter(new TMDTextStyle(), true);
  negative->SetCondition("valor < 0");
  negative->ResultFieldName = "C1";
  negative->Style().SetFontColor(clRed);
  item.ConditionalStyles().Add(negative);

  // Without an evaluator the conditional style is applied unasked. The result shows three layers:
  // red from the conditional style, size 12 from the item's own, and the font name from the flow's
  // data style.
  TMDTextStyle& all = flow.GetItemStyle(nullptr, item, skData);
  EXPECT_EQ(all.GetFontColor(), clRed);
  EXPECT_EQ(all.GetFontSize(), 12);
  EXPECT_EQ(all.GetFontName(), "Segoe UI");

  std::vector<std::string> asked;
  // The evaluator gets the condition with the result fields of the item and of the style. Joining
  // them into one string lets a single comparison check their order and the number of calls.
  const TMDConditionEvaluator never = [&asked](const std::string& condition, const std::string& itemField,
                                               const std::string& styleField) {
    asked.push_back(condition + "|" + itemField + "|" + styleField);
    return Variant(false);
  };
  // This call overwrites the style that all refers to, so the checks on all had to come before it.
  TMDTextStyle& none = flow.GetItemStyle(&never, item, skData);
  EXPECT_EQ(&none, &all);  // the work style is reused
  EXPECT_NE(none.GetFontColor(), clRed);
  EXPECT_EQ(none.GetFontSize(), 12);
  EXPECT_EQ(asked, std::vector<std::string>{"valor < 0|F1|C1"});
  const TMDConditionEvaluator always = [](const std::string&, const std::string&, const std::string&) {
    // The string "1" counts as true, so an evaluator need not answer with a boolean.
    return Variant(std::string("1"));
  };
  EXPECT_EQ(flow.GetItemStyle(&always, item, skData).GetFontColor(), clRed);
  EXPECT_EQ(flow.GetItemStyle(nullptr, item, skCaption).GetFontBold(), vlTrue);
}

TEST_F(FlowLayoutTest, ConditionalStylesNeedASelectedItem) {
  TMDColumnFlowLayout& flow = Flow();
  // With nothing selected, adding raises, while the getter below just returns an empty result.
  EXPECT_EQ(ErrorOf([&] { flow.AddConditionalStyle("Alto"); }), "No selected item in AddConditionalStyle()");
  EXPECT_FALSE(flow.GetConditionalStyles());
  TMDColumnFlowLayoutItem& item = AddFlowItem(flow, "valor", ftFloat);
  // Two pixels in from the item's corner, so the press lands on the item and selects it.
  Press(flow, item.Position[0] + 2, item.Position[1] + 2);
  Release(flow, item.Position[0] + 2, item.Position[1] + 2);
  ASSERT_EQ(flow.GetSelectedItem(), &item);
  flow.AddConditionalStyle("Alto");
  // Added as "Alto", found as "alto" and deleted as "ALTO": style names are matched without regard
  // to case.
  EXPECT_TRUE(flow.GetConditionalStyle("alto"));
  EXPECT_EQ(flow.GetSelectionStyles()->GetCount(), 5);
  flow.DeleteConditionalStyle("ALTO");
  EXPECT_EQ(item.ConditionalStyles().Count(), 0);
}

TEST_F(FlowLayoutTest, ADataItemDraggedFromOneFlowToAnotherMoves) {
  TMDColumnFlowLayout& a = Flow();
  TMDColumnFlowLayout& b = NewFlow(*page->BodyTable().InsertCol(1));
  TMDColumnFlowLayoutItem& nome = AddFlowItem(a, "nome", ftString, 10);
  AddFlowItem(a, "cidade", ftString, 10);
  AddFlowItem(b, "valor", ftFloat);
  // Select "nome" in A with a press, then drop it on B's only item, left half.
  Press(a, nome.Position[0] + 1, nome.Position[1] + 1);
  Release(a, nome.Position[0] + 1, nome.Position[1] + 1);
  // Taken after the click, since the flow offers its selected item as the one being dragged.
  IntfPtr<IInterface> source = Testing::DragSourceOf(a);
  TMDColumnFlowLayoutItem& valor = *b.FlowItems().FlowItem(0);
  // One pixel in from the left edge lies in the left half, which makes the drop go before the
  // item.
  const TPoint at = b.ClientToScreen({valor.Position[0] + 1, valor.Position[1] + 1});
  bool accept = false;
  b.DragOver(source.get(), at.X, at.Y, TDragState::dsDragEnter, accept);
  EXPECT_TRUE(accept);
  EXPECT_EQ(b.DropTargetItem(), &valor);
  EXPECT_TRUE(b.DropBefore());
  b.DragDrop(source.get(), at.X, at.Y);
  ASSERT_EQ(b.FlowItems().Count(), 2);
  EXPECT_EQ(b.FlowItems().Item(0)->GetExpression(), "vendas.nome");
  EXPECT_EQ(b.FlowItems().Item(0)->GetCaption(), "nome");
  // The flow's list and its group's list both hold the item and have to stay in step, so each is
  // checked on the target and on the source.
  EXPECT_EQ(b.Groups().Group(0)->DataItems().Item(0)->GetExpression(), "vendas.nome");
  ASSERT_EQ(a.FlowItems().Count(), 1);
  EXPECT_EQ(a.FlowItems().Item(0)->GetExpression(), "vendas.cidade");
  EXPECT_EQ(a.Groups().Group(0)->DataItems().Count(), 1);
}

TEST_F(FlowLayoutTest, AMouseDragCarriesAnItemFromOneFlowToAnother) {
  TMDColumnFlowLayout& a = Flow();
  TMDColumnFlowLayout& b = NewFlow(*page->BodyTable().InsertCol(1));
  TMDColumnFlowLayoutItem& nome = AddFlowItem(a, "nome", ftString, 10);
  AddFlowItem(b, "valor", ftFloat);
  // Both flows have to be laid out before their positions are read, or the mouse points below
  // would miss the items.
  page->RelayoutPageChain(*page);
  TMDColumnFlowLayoutItem& valor = *b.FlowItems().FlowItem(0);
  // Press on the item in A, move past the threshold, release on B's item (right half).
  const TPoint onB = a.ScreenToClient(b.ClientToScreen({valor.Position[0] + valor.Position[2] - 2, valor.Position[1] + 2}));
  Press(a, nome.Position[0] + 2, nome.Position[1] + 2);
  // Six pixels sideways are enough to turn the press into a drag; the next move carries it over to
  // B.
  Move(a, nome.Position[0] + 8, nome.Position[1] + 2);
  Move(a, onB.X, onB.Y);
  Release(a, onB.X, onB.Y);
  ASSERT_EQ(b.FlowItems().Count(), 2);
  EXPECT_EQ(b.FlowItems().Item(1)->GetExpression(), "vendas.nome");
  EXPECT_EQ(a.FlowItems().Count(), 0);
}

TEST_F(FlowLayoutTest, APressNearASideEdgeGoesToThePage) {
  // Without margins the flow's edge lies at the column border, and the second column gives that
  // border a neighbour.
  page->Margins().AssignRect({0, 0, 0, 0});
  page->BodyTable().InsertCol(1);
  TMDColumnFlowLayout& a = Flow();
  page->RelayoutPageChain(*page);
  // The flow covers the first cell: its right edge is the column border.
  Press(a, a.Width() - 2, 5);
  // A press two pixels from the edge starts a column resize on the page instead of selecting in
  // the flow, so the release goes to the page too.
  EXPECT_TRUE(page->Resizing());
  EXPECT_EQ(page->ResizeMode(), rmColumnWidth);
  Release(*page, a.Width() - 2, 5);
}

TEST_F(FlowLayoutTest, ADataItemDraggedInsideItsFlowOnlyMoves) {
  TMDColumnFlowLayout& a = Flow();
  TMDColumnFlowLayoutItem& first = AddFlowItem(a, "um", ftInteger);
  TMDColumnFlowLayoutItem& second = AddFlowItem(a, "dois", ftInteger);
  Press(a, first.Position[0] + 1, first.Position[1] + 1);
  Release(a, first.Position[0] + 1, first.Position[1] + 1);
  const IntfPtr<IInterface> source = Testing::DragSourceOf(a);
  // The right half of the second item: after it.
  const TPoint at = a.ClientToScreen({second.Position[0] + second.Position[2] - 2, second.Position[1] + 1});
  bool accept = false;
  a.DragOver(source.get(), at.X, at.Y, TDragState::dsDragMove, accept);
  a.DragDrop(source.get(), at.X, at.Y);
  ASSERT_EQ(a.FlowItems().Count(), 2);
  // Addresses are compared, not expressions: the move keeps the item objects, and references to
  // them stay valid. From um, dois the order becomes dois, um, in the flow and in its group.
  EXPECT_EQ(a.FlowItems().Item(0), &second);
  EXPECT_EQ(a.FlowItems().Item(1), &first);
  EXPECT_EQ(a.Groups().Group(0)->DataItems().Item(1), &first);
}

TEST_F(FlowLayoutTest, AFlowsDataContextFollowsThePagesHeaders) {
  TMDColumnFlowLayout& flow = Flow();
  AddFlowItem(flow, "valor", ftFloat);
  const IntfPtr<IMDDataArea> header = page->AddHeader();
  // A new header comes with a flow layout of its own, which the cast relies on.
  AddFlowItem(*dynamic_cast<TMDColumnFlowLayout*>(header->GetObject()), "regiao", ftString, 20);
  const IntfPtr<IMDDataItemList> context = flow.GetDataContext();
  ASSERT_EQ(context->GetCount(), 2);
  // The header's item comes first although it was added last: the context lists the page header
  // before the flow's own items.
  EXPECT_EQ(context->GetItem(0)->GetExpression(), "vendas.regiao");
  EXPECT_EQ(context->GetItem(1)->GetExpression(), "vendas.valor");
}

}  // namespace
}  // namespace kuv::Reports
