/*
 * Pins down the state that render contexts carry through a report: the exact bytes SaveState
 * writes, what LoadState brings back, and what Reset, PageChanged and ColumnChanged clear or keep.
 * Expected bytes are put together from I32 and W16 pieces, so a change of field order or width
 * fails here. The page tests attach a table context to a flow of a real page and watch whether
 * calls on the page's context reach it. The last test needs no context: it moves a view under one
 * group and compares before and after recording.
 */
#include "reports/rendering/md_render_context.h"

#include <gtest/gtest.h>

#include "reports/model/md_page_fixture_for_tests.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv::Reports {
namespace {

using Testing::I32;
using Testing::W16;

// Works through the interface, so table, flow and page contexts share it; the stream starts empty
// and the string holds only what this one call wrote.
std::string SavedState(IMDRenderContext& context) {
  TMemoryStream stream;
  context.SaveState(stream);
  return stream.ToString();
}

void LoadState(IMDRenderContext& context, const std::string& bytes) {
  TMemoryStream stream(bytes);
  context.LoadState(stream);
}

TEST(TableRenderContext, StateWithoutGroupsIsTwentySixBytes) {
  TTableRenderContext context;
  context.TitleDrawn = true;
  context.ChangedLevel = 2;
  context.PendingTotalsLevel = 1;
  context.NavigationLevels = 3;
  context.RedoMark = true;
  // The sizes add up as 2+4+4+4+2+4+2+4 = 26. Flags take a two-byte word, with true written as
  // 0xFFFF, and the closing I32 is the group count.
  const std::string expected = W16(0xFFFF) + I32(2) + I32(1) + I32(3) + W16(0) + I32(0) + W16(0xFFFF) + I32(0);
  ASSERT_EQ(expected.size(), 26u);
  EXPECT_EQ(SavedState(context), expected);
}

TEST(TableRenderContext, GroupsComeBackWithTheirValuesOnly) {
  TTableRenderContext context;
  auto group = std::make_unique<TRenderTableGroup>();
  group->KeyValues = {Variant("Sul")};
  group->CumulativeValues = {Variant(2024), Variant("Sul")};
  context.Groups.push_back(std::move(group));
  context.FirstCrossValue = 4;
  const std::string saved = SavedState(context);

  TMemoryStream values;
  TkuvStream typed(values);
  typed.WriteInteger(1);
  typed.WriteVariant(Variant("Sul"));
  typed.WriteInteger(2);
  typed.WriteVariant(Variant(2024));
  typed.WriteVariant(Variant("Sul"));
  // The fixed part ends at byte 22. After it come the group count, then for the group its key
  // values and its cumulative values, each list led by its own count.
  EXPECT_EQ(saved.substr(22), I32(1) + values.ToString());

  TTableRenderContext read;
  LoadState(read, saved);
  ASSERT_EQ(read.Groups.size(), 1u);
  EXPECT_EQ(read.Groups[0]->CumulativeValues[0].ToString(), "2024");
  // Field pointers are not in the stream, so a loaded group has values to compare with but no
  // fields until someone attaches them.
  EXPECT_TRUE(read.Groups[0]->KeyFields.empty());
  EXPECT_EQ(read.FirstCrossValue, -1) << "the horizontal range is not part of the state";
  EXPECT_THROW(LoadState(read, saved.substr(0, 22) + I32(1000)), Exception) << "a group count beyond the bytes";
}

TEST(TableRenderContext, ResetKeepsPendingTotalsOnlyForARedo) {
  TTableRenderContext context;
  context.TitleDrawn = true;
  context.PendingTotalsLevel = 2;
  context.NavigationLevels = 4;
  context.RedoMark = true;
  context.Reset();
  EXPECT_FALSE(context.TitleDrawn);
  EXPECT_EQ(context.PendingTotalsLevel, 2);
  EXPECT_EQ(context.NavigationLevels, 0);
  // The redo mark has outlived Reset: with the same arguments and the mark off, the call further
  // down drops the level to -1.
  context.PageChanged(true, false);
  EXPECT_EQ(context.PendingTotalsLevel, 2) << "a redo keeps them on a new page too";
  context.RedoMark = false;
  context.TitleDrawn = true;
  context.PageChanged(true, false);
  EXPECT_TRUE(context.TitleDrawn) << "a page after a break keeps the title";
  EXPECT_EQ(context.PendingTotalsLevel, -1);
  context.ChangedLevel = 3;
  // A column change clears the title that the page change just kept, and takes the changed level
  // from 3 back to -1.
  context.ColumnChanged();
  EXPECT_FALSE(context.TitleDrawn);
  EXPECT_EQ(context.ChangedLevel, -1);
}

TEST(FlowRenderContext, StateKeepsResumeIndexAndFlagButNotTheCutRow) {
  TFlowRenderContext context;
  context.ResumeIndex = 7;
  context.Broken = true;
  context.CutTextPositions = {3, 9};
  context.CutPending = true;
  const std::string saved = SavedState(context);
  // Four bytes of index and two of flag are the whole state; the cut positions and the pending cut
  // leave no trace in it.
  EXPECT_EQ(saved, I32(7) + W16(0xFFFF));
  TFlowRenderContext read;
  // The writer emits 0xFFFF for true, while this input carries 1, so the reader has to test for
  // non-zero and not for one fixed word.
  LoadState(read, I32(7) + W16(1));
  EXPECT_EQ(read.ResumeIndex, 7);
  EXPECT_TRUE(read.Broken) << "any word but 0 reads as true";
  EXPECT_FALSE(read.CutPending);
  read.Reset();
  EXPECT_EQ(read.ResumeIndex, 0);
  EXPECT_FALSE(read.Broken);
}

class PageRenderContext : public Testing::PageTest {
 protected:
  // A flow of the page with a table context attached.
  TTableRenderContext& ItemContext() {
    TMDColumnFlowLayout& flow = NewFlow(*page->BodyTable().GetRow(0)->GetCol(0));
    auto context = std::make_unique<TTableRenderContext>();
    // Taken before the move. Moving the unique_ptr leaves the object where it is, so the reference
    // holds for as long as the flow keeps this context.
    TTableRenderContext& held = *context;
    flow.SetRenderContext(std::move(context));
    return held;
  }
};

TEST_F(PageRenderContext, NewPageRedrawsHeadersUnlessTheMasterEndsOnBreaks) {
  TTableRenderContext& item = ItemContext();
  TPageRenderContext context(*page);
  for (bool endOnBreak : {false, true}) {
    page->SetEndOnBreak(endOnBreak);
    // Both values are set again in each round, because the round before may have changed them.
    context.ChangedLevel = 2;
    item.TitleDrawn = true;
    context.PageChanged(true, true);
    // Level 2 falls to 0 when the master does not end on breaks and stays 2 when it does; the item
    // loses its title in both rounds.
    EXPECT_EQ(context.ChangedLevel, endOnBreak ? 2 : 0);
    EXPECT_FALSE(item.TitleDrawn) << "the items are told";
  }
}

TEST_F(PageRenderContext, ResetStartsOverWithItsItems) {
  TTableRenderContext& item = ItemContext();
  TPageRenderContext context(*page);
  context.Groups.push_back(std::make_unique<TRenderTableGroup>());
  context.ChangedLevel = 2;
  context.OpenLevel = 1;
  context.NavigationLevels = 5;
  context.BodyCut = true;
  // Three levels and a flag make 14 bytes. The group pushed above is not among them, unlike in a
  // table context's state.
  EXPECT_EQ(SavedState(context), I32(2) + I32(1) + I32(5) + W16(0xFFFF));
  item.NavigationLevels = 3;
  context.Reset();
  EXPECT_TRUE(context.Groups.empty());
  // A page context starts over at level 0, while a table context's changed level rests at -1.
  EXPECT_EQ(SavedState(context), I32(0) + I32(0) + I32(0) + W16(0));
  EXPECT_EQ(item.NavigationLevels, 0);
  item.ChangedLevel = 4;
  context.ColumnChanged();
  EXPECT_EQ(item.ChangedLevel, -1);
}

TEST(RenderTableGroup, ChangesCompareTextsIgnoringAsciiCase) {
  auto view = Testing::MakeView(Testing::MakeRecordset({{"REGIAO", 'A', 10, 0}, {"ANO", 'N', 4, 0}},
                                                       {{Variant("sul"), Variant(2024)}, {Variant(""), Variant()}}));
  TRenderTableGroup group;
  group.KeyFields = {&view->FieldByName("REGIAO")};
  // The second entry is the same pointer as the group's own key, so both lists read one field.
  // GroupChanged looks at KeyFields only.
  group.CumulativeKeyFields = {&view->FieldByName("ANO"), group.KeyFields[0]};
  EXPECT_TRUE(GroupChanged(group)) << "never recorded, with a key text";
  group.KeyValues = {Variant("SUL")};
  // Set by hand so that the comparison with KeyValues runs: "sul" against "SUL" counts as equal.
  group.Recorded = true;
  EXPECT_FALSE(GroupChanged(group));
  group.KeyValues = {Variant("Norte")};
  EXPECT_TRUE(GroupChanged(group));
  RecordGroupValues(group);
  EXPECT_EQ(group.CumulativeValues[0].ToString(), "2024");
  EXPECT_FALSE(GroupChanged(group));
  // The group holds fields, not copies, so moving the view is enough: the key now reads empty
  // against the recorded "sul".
  view->Next();
  EXPECT_TRUE(GroupChanged(group));
  TRenderTableGroup fresh;
  fresh.KeyFields = group.KeyFields;
  EXPECT_FALSE(GroupChanged(fresh)) << "never recorded, all key texts empty";
}

}  // namespace
}  // namespace kuv::Reports
