#pragma once
// Render contexts: what a page, flow or table remembers while a report
// renders, so that the renderer can stop inside an item, go on where it
// stopped on the next page and roll back work that did not fit. The item
// owns its context (SetRenderContext); the renderer saves and restores the
// contexts of a page as a whole.
//
// State forms: integers int32 little-endian, flags uint16 0xFFFF or 0
// (read as true when not 0).
//   page    changed level, deepest open level, navigation levels
//   table   title drawn (flag), changed level, pending totals level,
//           navigation levels, grand totals pending (flag), reserved 0,
//           redo mark (flag), group count, then per group: key value
//           count and values, cumulative value count and values, each
//           value in the typed stream's variant form
//   flow    resume index, broken (flag)
//   text flow  nothing
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/html/simple_html_renderer.h"
#include "platform/core/interface.h"
#include "platform/core/stream.h"
#include "reports/model/md_interfaces.h"
#include "reports/model/persistent.h"
#include "reports/rendering/md_render_table_group.h"

namespace kuv::Reports {

class TMDPageLayout;

struct IMDRenderContext : virtual IInterface {
  static constexpr TGUID IID{0x6025AB46, 0x971B, 0x4743, {0xB2, 0xBD, 0x7B, 0x8E, 0x3F, 0x18, 0x6D, 0x05}};
  // The item goes on in the next column of a multi-column cell.
  virtual void ColumnChanged() = 0;
  // A page was started; more while data remains, normal unless the master
  // page ends on breaks.
  virtual void PageChanged(bool more, bool normal) = 0;
  virtual void SaveState(TStream& stream) = 0;
  virtual void LoadState(TStream& stream) = 0;
  virtual void Reset() = 0;
};

// The context attached to an item, or nullptr.
IMDRenderContext* RenderContextOf(TPersistent* attached);

// The area's context of that class, made from the arguments when it has none.
template <class T, class... Args>
T& EnsureRenderContext(IMDDataArea& area, Args&... args) {
  if (auto* context = dynamic_cast<T*>(area.GetRenderContext())) return *context;
  auto context = std::make_unique<T>(args...);
  T& made = *context;
  area.SetRenderContext(std::move(context));
  return made;
}

// The base of the four: owned by its item, so references are not counted.
class TMDRenderContext : public TPersistent, public IMDRenderContext {
 public:
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDRenderContext, IMDRenderContext>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  void ColumnChanged() override {}
  void PageChanged(bool, bool) override {}
  void SaveState(TStream&) override {}
  void LoadState(TStream&) override {}
};

class TPageRenderContext : public TMDRenderContext {
 public:
  explicit TPageRenderContext(TMDPageLayout& page) : page_(page) {}
  std::string ClassName() const override { return "TPageRenderContext"; }

  void ColumnChanged() override;
  // Outside a master page that ends on breaks every header band is drawn
  // again at the top of the new page.
  void PageChanged(bool more, bool normal) override;
  void SaveState(TStream& stream) override;
  void LoadState(TStream& stream) override;
  void Reset() override;
  // Resets the contexts of the page's items, not the page's own.
  void ResetItems();

  TRenderTableGroups Groups;
  int32_t ChangedLevel = 0;
  int32_t OpenLevel = 0;
  int32_t NavigationLevels = 0;
  // The body stopped at the page's bottom part-way through its record.
  bool BodyCut = false;

 private:
  // Each item context of the page.
  template <class F>
  void ForItemContexts(F&& action);

  TMDPageLayout& page_;
};

class TTableRenderContext : public TMDRenderContext {
 public:
  TTableRenderContext() { Reset(); }
  std::string ClassName() const override { return "TTableRenderContext"; }

  void ColumnChanged() override;
  void PageChanged(bool more, bool normal) override;
  void SaveState(TStream& stream) override;
  // The groups come back with their values only (no fields, no band).
  void LoadState(TStream& stream) override;
  void Reset() override;

  TRenderTableGroups Groups;
  bool GrandTotalsPending = false;
  bool EndTotalsDone = false;
  bool TitleDrawn = false;
  bool RedoMark = false;
  int32_t ChangedLevel = -1;
  int32_t PendingTotalsLevel = -1;
  int32_t NavigationLevels = 0;
  // How many of the groups come from the page's header flows; not part
  // of the state.
  int32_t PageHeaderGroups = 0;
  // The cross values of the horizontal page; not part of the state.
  int32_t FirstCrossValue = -1;
  int32_t LastCrossValue = -1;
  // The record whose row, first on its page, found no room there (0: none):
  // failing again first on the next page, it is cut, as no page has more
  // room. Not part of the state.
  int32_t FullRecord = 0;
  // Kept in the state, always 0 here.
  int32_t Reserved = 0;
};

class TFlowRenderContext : public TMDRenderContext {
 public:
  std::string ClassName() const override { return "TFlowRenderContext"; }

  // The cut row's text positions are not part of the state.
  void SaveState(TStream& stream) override;
  void LoadState(TStream& stream) override;
  void Reset() override;

  int32_t ResumeIndex = 0;
  bool Broken = false;
  // Where each cell's text stopped in a row cut at the page bottom.
  std::vector<int32_t> CutTextPositions;
  bool CutPending = false;
  // A flow kept together has been moved to a new page once; not part of the state.
  bool Retried = false;
};

class TTextFlowRenderContext : public TMDRenderContext {
 public:
  std::string ClassName() const override { return "TTextFlowRenderContext"; }
  // Clears Values, so that the text is built again from the current record.
  void Reset() override {
    Values.clear();
    TextSet = false;
  }

  TSimpleHtmlRenderer HtmlRenderer;
  std::vector<std::string> Values;
  // The renderer holds the text, laid out up to where the last page ended.
  bool TextSet = false;
};

}  // namespace kuv::Reports
