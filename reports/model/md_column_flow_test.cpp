#include <gtest/gtest.h>

#include "reports/model/md_page_fixture_for_tests.h"
#include "reports/model/md_page_header.h"

namespace kuv::Reports {
namespace {

using Testing::AddFlowItem;

// A flow on no page, measured with the recording canvas's metrics:
// "A" and "0" are 6 pixels wide, a line 13 high.
class ColumnFlowTest : public ::testing::Test {
 protected:
  ColumnFlowTest() : flow(new TMDColumnFlowLayout), hold(static_cast<IMDDataArea*>(flow)) {}
  TRect Arrange(int32_t width, int32_t height = 100) {
    flow->SetBounds(0, 0, width, height);
    TRect rect{0, 0, width, height};
    flow->ArrangeItems(nullptr, rect);
    return rect;
  }
  static TRect Box(const TMDLayoutItem& item) {
    return {item.Position[0], item.Position[1], item.Position[0] + item.Position[2], item.Position[1] + item.Position[3]};
  }

  TRecordingDC measure;
  TMeasureDCOverride measuring{measure};
  TMDColumnFlowLayout* flow;
  IntfPtr<IMDDataArea> hold;  // the creator's reference
};

TEST_F(ColumnFlowTest, ValueWidthsByType) {
  struct TCase {
    int32_t Type;
    int32_t Size;
    int32_t WidthPercent;
    int32_t Width;
  } cases[] = {
      {ftString, 10, 0, 60},   {ftInteger, 0, 0, 78},  {ftFloat, 0, 0, 90},
      {ftCurrency, 0, 0, 90},  // money measures as a float (15 digits)
      {ftBCD, 0, 0, 90},       {ftFMTBcd, 0, 0, 90},   {ftDate, 0, 0, 60},  // "dd/mm/yyyy"
      {ftDateTime, 0, 0, 60},  {ftBlob, 0, 0, 400},    {ftMemo, 0, 0, 400},
      {ftBoolean, 0, 0, 0},    {ftString, 10, 50, 31},  // 60 x 51 / 100 = 30.6
      {ftInteger, 0, 49, 39},  // 78 x 50 / 100 = 39
      {ftString, 1, 49, 3},    // 6 x 50 / 100 = 3
  };
  for (const TCase& c : cases) {
    TMDColumnFlowLayoutItem& item = AddFlowItem(*flow, "campo", c.Type, c.Size);
    item.SetWidthPercent(c.WidthPercent);
    const TPoint value = flow->MeasureItem(item, false, nullptr);
    EXPECT_EQ(value.X, c.Width) << "type " << c.Type << " percent " << c.WidthPercent;
    EXPECT_EQ(value.Y, TRecordingDC::kLineHeight + 4);
  }
  const TPoint caption = flow->MeasureItem(*flow->FlowItems().FlowItem(0), true, nullptr);
  EXPECT_EQ(caption, (TPoint{5 * 6 + 10, TRecordingDC::kLineHeight}));
}

TEST_F(ColumnFlowTest, HalvesOfPercentWidthsRoundToEven) {
  // 7 characters of 6 pixels with 24 percent: 42 x 25 / 100 = 10.5, to the even 10.
  TMDColumnFlowLayoutItem& item = AddFlowItem(*flow, "campo", ftString, 7);
  item.SetWidthPercent(24);
  EXPECT_EQ(flow->MeasureItem(item, false, nullptr).X, 10);
  item.SetWidthPercent(26);  // 42 x 27 / 100 = 11.34
  EXPECT_EQ(flow->MeasureItem(item, false, nullptr).X, 11);
}

TEST_F(ColumnFlowTest, ItemsGoIntoColumnsOfTwoHundredPixelsAndWrap) {
  // Captions "um" (2 characters: 22 wide) and "tres" (34); integer values 78 wide, 17 high.
  TMDColumnFlowLayoutItem& a = AddFlowItem(*flow, "um", ftInteger);
  TMDColumnFlowLayoutItem& b = AddFlowItem(*flow, "tres", ftInteger);
  TMDColumnFlowLayoutItem& c = AddFlowItem(*flow, "um", ftInteger);
  const TRect rect = Arrange(650);
  // Stops at 34, 234 and 650; the first column starts at 3, limit 647.
  EXPECT_EQ(Box(a), (TRect{3, 0, 3 + 78 + 34, 17}));  // lined up at the widest caption
  EXPECT_EQ(a.LabelSize[0], 34);
  EXPECT_EQ(Box(b), (TRect{234, 0, 234 + 78 + 34, 17}));
  EXPECT_EQ(Box(c), (TRect{3, 18, 3 + 78 + 34, 35}));  // a new line, 1 pixel of line spacing
  EXPECT_EQ(flow->ContentHeight(), 35);
  EXPECT_EQ(rect.Bottom, 38);
  EXPECT_FALSE(flow->ScrollFlag());
}

TEST_F(ColumnFlowTest, FourHundredFiftyPixelsAndNarrowFlows) {
  TMDColumnFlowLayoutItem& a = AddFlowItem(*flow, "um", ftInteger);
  TMDColumnFlowLayoutItem& b = AddFlowItem(*flow, "um", ftInteger);
  // Two stops, at the widest caption and at the right edge: the second item wraps.
  Arrange(450);
  EXPECT_EQ(Box(b).Top, 18);
  // Narrower than a column: one stop; every item starts a new line.
  Arrange(150);
  EXPECT_EQ(Box(a).Left, 3);
  EXPECT_EQ(Box(b).Left, 3);
  EXPECT_EQ(Box(b).Top, 18);
}

TEST_F(ColumnFlowTest, WideItemsAreCutInTheFirstColumnAndWrapInLaterOnes) {
  TMDColumnFlowLayoutItem& small = AddFlowItem(*flow, "um", ftInteger);
  TMDColumnFlowLayoutItem& wide = AddFlowItem(*flow, "um", ftString, 200);  // 1200 pixels
  Arrange(650);
  EXPECT_EQ(Box(small).Top, 0);
  EXPECT_EQ(Box(wide), (TRect{3, 18, 647, 35}));  // moved to a new line, then cut at the limit
}

TEST_F(ColumnFlowTest, BordersShiftTheGridAndGroupCaptionsTakeTheirBands) {
  flow->BorderStyle().SetBorderLeft(vlTrue);
  flow->BorderStyle().SetBorderTop(vlTrue);
  flow->BorderStyle().SetBorderBottom(vlTrue);
  TMDGroupDataItem* first = flow->Groups().AddNew();
  first->Caption = "Cliente";
  TMDColumnFlowLayoutItem& a = AddFlowItem(*flow, "um", ftInteger);
  TMDGroupDataItem* second = flow->Groups().AddNew();
  second->Caption = "Valores";
  TMDColumnFlowLayoutItem& b = AddFlowItem(*flow, "um", ftInteger);
  const TRect rect = Arrange(650);
  EXPECT_EQ(Box(a).Left, 5);
  EXPECT_EQ(Box(a).Top, 1 + 17);
  auto& g1 = static_cast<TMDLayoutGroupItem&>(*first);
  auto& g2 = static_cast<TMDLayoutGroupItem&>(*second);
  EXPECT_EQ(g1.Top, 1);
  EXPECT_EQ(g1.Height, 17 + 17);  // band and item: closing a line adds no spacing
  EXPECT_EQ(g2.Top, 35);
  EXPECT_EQ(Box(b).Top, 35 + 25);
  EXPECT_EQ(rect.Bottom, Box(b).Bottom + 3 + 1);
  // Each band's line runs on the band's last pixel row, just above the group's first item.
  TRecordingDC dc;
  flow->PaintTo(dc, 0, 0);
  auto drawn = [&dc](const std::string& line) {
    for (const std::string& call : dc.Calls())
      if (call.rfind(line + " pen", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(drawn("Line 0,17 650,17"));
  EXPECT_TRUE(drawn("Line 0,59 650,59"));
}

TEST_F(ColumnFlowTest, CaptionsAboveStackTheCaptionOverTheValue) {
  TMDColumnFlowLayoutItem& a = AddFlowItem(*flow, "nome", ftString, 2);
  flow->SetCaptionAbove(true);
  Arrange(650);
  EXPECT_EQ(Box(a), (TRect{3, 0, 3 + 34, 13 + 17}));  // as wide as its caption
}

TEST_F(ColumnFlowTest, AnEmptyFlowLeavesTheRectangleAndPaintsItsHint) {
  TRect rect{0, 0, 300, 50};
  flow->ArrangeItems(nullptr, rect);
  EXPECT_EQ(rect, (TRect{0, 0, 300, 50}));
  flow->SetBounds(0, 0, 300, 50);
  TRecordingDC dc;
  flow->PaintTo(dc, 0, 0);
  bool hint = false;
  for (const std::string& call : dc.Calls()) hint = hint || call.find("Arraste e solte aqui") != std::string::npos;
  EXPECT_TRUE(hint);
}

TEST_F(ColumnFlowTest, HeadersFollowTheirContentOtherFlowsRaiseTheScrollFlag) {
  for (int i = 0; i < 4; ++i) AddFlowItem(*flow, "um", ftInteger).SetLineBreakAfter(true);
  flow->SetBounds(0, 0, 650, 60);
  EXPECT_EQ(flow->Height(), 60);
  EXPECT_EQ(flow->ContentHeight(), 4 * 18 - 1);
  EXPECT_TRUE(flow->ScrollFlag());

  auto* header = new TMDPageHeader;
  const IntfPtr<IMDDataArea> holdHeader(static_cast<IMDDataArea*>(header));
  for (int i = 0; i < 4; ++i) AddFlowItem(*header, "um", ftInteger).SetLineBreakAfter(true);
  header->SetBounds(0, 0, 650, 60);
  EXPECT_EQ(header->Height(), 4 * 18 - 1 + 3);
  EXPECT_FALSE(header->ScrollFlag());
  EXPECT_TRUE(Supports<IMDPageHeaderMarker>(static_cast<IMDDataArea*>(header)));
}

class TMemoFlow : public TMDColumnFlowLayout {
 public:
  std::string GetItemText(TMDColumnFlowLayoutItem&) override { return "linha 1\r\nlinha 2"; }
};

TEST_F(ColumnFlowTest, LongValuesShowInAHintWithLineBreaks) {
  auto* memo = new TMemoFlow;
  const IntfPtr<IMDDataArea> holdMemo(static_cast<IMDDataArea*>(memo));
  memo->SetViewMode(true);
  TMDColumnFlowLayoutItem& item = AddFlowItem(*memo, "obs", ftMemo);
  memo->SetBounds(0, 0, 650, 40);
  memo->ShowValueHint(&item, {10, 10});
  EXPECT_EQ(memo->HintWindow().Text(), "linha 1<BR>\nlinha 2");
  EXPECT_TRUE(memo->HintTimer().Enabled());
  EXPECT_EQ(memo->HintTimer().Interval(), 500u);
  memo->HideValueHint();  // the mouse is nowhere near the item
  EXPECT_FALSE(memo->HintTimer().Enabled());
}

TEST_F(ColumnFlowTest, DesignPaintingShowsTypeIconsAndFramesTheFoto) {
  AddFlowItem(*flow, "foto", ftBlob);
  flow->SetBounds(0, 0, 650, 40);
  TRecordingDC dc;
  flow->PaintTo(dc, 0, 0);
  bool foto = false;
  for (const std::string& call : dc.Calls()) foto = foto || call.find("FOTO") != std::string::npos;
  EXPECT_TRUE(foto);
}

}  // namespace
}  // namespace kuv::Reports
