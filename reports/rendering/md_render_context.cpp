/*
 * Carries out what page, table and flow contexts do when a column or page starts, when their state
 * is saved or restored, and when they are reset. The page context passes column, page and reset
 * events on to the contexts of its items, but saves and loads just its own fields. States hold no
 * field tags, so a LoadState must read in exactly the order its SaveState writes. Fields outside
 * the state, such as FullRecord, keep their present values through a load.
 */
#include "reports/rendering/md_render_context.h"

#include "reports/model/md_interfaces.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_page_layout.h"
#include "reports/rendering/md_index_stream.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv::Reports {

namespace {

constexpr uint16_t kTrue = 0xFFFF;
// A variant's least form: its type.
constexpr int64_t kMinVariantSize = 4;

void WriteFlag(TkuvStream& out, bool flag) { out.WriteWord(flag ? kTrue : 0); }
bool ReadFlag(TkuvStream& in) { return in.ReadWord() != 0; }

void WriteValues(TkuvStream& out, const std::vector<Variant>& values) {
  out.WriteInteger(int32_t(values.size()));
  for (const Variant& value : values) out.WriteVariant(value);
}

std::vector<Variant> ReadValues(TkuvStream& in) {
  // The reader gets the least size of a value along with the count, before the vector is sized by
  // that count.
  TMDCheckedReader counts(in, "Invalid render state");
  std::vector<Variant> values(size_t(counts.ReadCount(kMinVariantSize)));
  for (Variant& value : values) in.ReadVariant(value);
  return values;
}

}  // namespace

IMDRenderContext* RenderContextOf(TPersistent* attached) { return dynamic_cast<IMDRenderContext*>(attached); }

// ---- page ----------------------------------------------------------------------

template <class F>
void TPageRenderContext::ForItemContexts(F&& action) {
  for (int32_t i = 0; i < page_.GetItemCount(); ++i) {
    // Items that are not data areas, or have no render context attached yet, are passed over.
    IntfPtr<IMDDataArea> area = Supports<IMDDataArea>(page_.GetItem(i).get());
    if (IMDRenderContext* context = area ? RenderContextOf(area->GetRenderContext()) : nullptr) action(*context);
  }
}

void TPageRenderContext::ColumnChanged() {
  ForItemContexts([](IMDRenderContext& context) { context.ColumnChanged(); });
}

void TPageRenderContext::PageChanged(bool more, bool normal) {
  TMDPageLayout* page = &page_;
  while (page && !dynamic_cast<TMDMasterPageLayout*>(page)) page = page->GetParentPage();
  // The loop stops at null or at a page that passed the dynamic_cast, so this cast holds in both
  // cases.
  auto* master = static_cast<TMDMasterPageLayout*>(page);
  // With no master page above, or with one that ends on breaks, ChangedLevel is kept. The item
  // contexts are told of the new page either way.
  if (master && !master->EndOnBreak()) ChangedLevel = 0;
  ForItemContexts([&](IMDRenderContext& context) { context.PageChanged(more, normal); });
}

void TPageRenderContext::SaveState(TStream& stream) {
  TkuvStream out(stream);
  out.WriteInteger(ChangedLevel);
  out.WriteInteger(OpenLevel);
  out.WriteInteger(NavigationLevels);
  WriteFlag(out, BodyCut);
}

void TPageRenderContext::LoadState(TStream& stream) {
  TkuvStream in(stream);
  ChangedLevel = in.ReadInteger();
  OpenLevel = in.ReadInteger();
  NavigationLevels = in.ReadInteger();
  BodyCut = ReadFlag(in);
}

void TPageRenderContext::Reset() {
  Groups.clear();
  ChangedLevel = OpenLevel = NavigationLevels = 0;
  BodyCut = false;
  ResetItems();
}

void TPageRenderContext::ResetItems() {
  ForItemContexts([](IMDRenderContext& context) { context.Reset(); });
}

// ---- table ---------------------------------------------------------------------

void TTableRenderContext::ColumnChanged() {
  TitleDrawn = false;
  ChangedLevel = -1;
  // Dropped here whatever RedoMark says, unlike at a page change.
  PendingTotalsLevel = -1;
}

void TTableRenderContext::PageChanged(bool more, bool normal) {
  if (normal) TitleDrawn = false;
  ChangedLevel = -1;
  // A pending level of 2 becomes -1 when data remains and no redo is marked. It stays 2 when the
  // data has ended or RedoMark is set, so those totals can still be drawn.
  if (more && !RedoMark) PendingTotalsLevel = -1;
}

void TTableRenderContext::SaveState(TStream& stream) {
  TkuvStream out(stream);
  WriteFlag(out, TitleDrawn);
  out.WriteInteger(ChangedLevel);
  out.WriteInteger(PendingTotalsLevel);
  out.WriteInteger(NavigationLevels);
  WriteFlag(out, GrandTotalsPending);
  out.WriteInteger(Reserved);
  WriteFlag(out, RedoMark);
  out.WriteInteger(int32_t(Groups.size()));
  for (const auto& group : Groups) {
    WriteValues(out, group->KeyValues);
    WriteValues(out, group->CumulativeValues);
  }
}

void TTableRenderContext::LoadState(TStream& stream) {
  TkuvStream in(stream);
  TitleDrawn = ReadFlag(in);
  ChangedLevel = in.ReadInteger();
  PendingTotalsLevel = in.ReadInteger();
  NavigationLevels = in.ReadInteger();
  GrandTotalsPending = ReadFlag(in);
  Reserved = in.ReadInteger();
  RedoMark = ReadFlag(in);
  TMDCheckedReader counts(in, "Invalid render state");
  Groups.clear();
  // Even a group with two empty lists takes its two counts, 2 * 4 = 8 bytes.
  for (int32_t i = counts.ReadCount(2 * sizeof(int32_t)); i > 0; --i) {
    auto group = std::make_unique<TRenderTableGroup>();
    group->KeyValues = ReadValues(in);
    group->CumulativeValues = ReadValues(in);
    group->Recorded = true;
    Groups.push_back(std::move(group));
  }
}

void TTableRenderContext::Reset() {
  Groups.clear();
  TitleDrawn = false;
  ChangedLevel = -1;
  // RedoMark itself survives a reset and keeps the pending totals level with it. The constructor
  // also calls Reset, when RedoMark is still false, so a new table starts at -1.
  if (!RedoMark) PendingTotalsLevel = -1;
  NavigationLevels = 0;
  // A page restarted from before the table began has no totals pending.
  GrandTotalsPending = false;
  EndTotalsDone = false;
  FullRecord = 0;
}

// ---- flow ----------------------------------------------------------------------

void TFlowRenderContext::SaveState(TStream& stream) {
  TkuvStream out(stream);
  out.WriteInteger(ResumeIndex);
  WriteFlag(out, Broken);
}

// Retried and CutPending are not read back: they stay as they were before the load, whereas Reset
// clears both.
void TFlowRenderContext::LoadState(TStream& stream) {
  TkuvStream in(stream);
  ResumeIndex = in.ReadInteger();
  Broken = ReadFlag(in);
}

void TFlowRenderContext::Reset() {
  ResumeIndex = 0;
  Broken = false;
  Retried = false;
  CutPending = false;
}

}  // namespace kuv::Reports
