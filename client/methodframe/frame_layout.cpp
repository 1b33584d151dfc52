/*
 * Turns a field list into pages of rectangles in a single walk. Run goes through the visible
 * fields in order, starts a group where the group name changes and places each field's hint,
 * label, control and buttons, while flow_ holds the current row and column. What one group leaves
 * for the next, such as being collapsed, is kept in members, so a pass object serves one Run.
 * EvaluateFieldConditions belongs before the layout, because it sets the ExprVisible flags read
 * here.
 */
#include "client/methodframe/frame_layout.h"

#include <algorithm>
#include <sstream>

#include "client/methodframe/field_kind.h"
#include "client/methodframe/frame_flow.h"

namespace kuv {

namespace {

constexpr int kHintMarkSize = 8;
constexpr int kLookupButtonSize = 20;
constexpr int kCloseButtonSize = 10;
constexpr int kCloseButtonGap = 12;
constexpr int kStretchMinimum = 100;

struct TGroupMetrics {
  int Count = 0;
  int WidestLabelOfGroup = 0;
  int WidestLabelOfPage = 0;  // of the group and the rest of the page
};

bool ShownByExpression(const TFieldInfo& f) { return f.Visible && f.ExprVisible; }

bool IsStretchKind(const std::string& kind) {
  return kind == "Custom" || kind == "RTFMemo" || kind == "Memo" || kind == "GridView" || kind == "RowsetView" ||
         kind == "SingleRowsetView";
}

// Lines of text greedily wrapped at width, times the text height.
int WrapByWords(const TFrameMetrics& metrics, const std::string& text, int width) {
  if (metrics.TextWidth(text) <= width) return metrics.TextHeight;  // most captions fit on one line
  std::istringstream words(text);
  std::string word;
  std::string line;
  int lines = 1;
  while (words >> word) {
    std::string candidate = line.empty() ? word : line + " " + word;
    // A word wider than width keeps a line to itself, and the test for an empty line stops it from
    // counting a blank one first. At 7 pixels a character and width 70, "Data de nascimento"
    // breaks after "Data de" and gives 2 lines.
    if (!line.empty() && metrics.TextWidth(candidate) > width) {
      ++lines;
      line = word;
    } else {
      line = candidate;
    }
  }
  return lines * metrics.TextHeight;
}

class TFrameLayoutPass {
 public:
  TFrameLayoutPass(const std::vector<TFieldInfo>& fields, const TFrameLayoutInput& in)
      : fields_(fields),
        in_(in),
        flow_(in.Metrics, in.Margins.Left, UsableWidth(in), in.ClientWidth, in.Compact) {}

  // Static because the constructor calls it while flow_ is still being built. With the default
  // margins and scroll bar, 1000 gives 1000 - 17 - 5 - 10 = 968.
  static int UsableWidth(const TFrameLayoutInput& in) {
    return in.ClientWidth - in.Metrics.ScrollBarWidth - in.Margins.Right - in.Margins.Left;
  }

  std::vector<TLaidOutPage> Run() {
    if (flow_.Usable() <= 0) return {};
    std::string previousGroup;
    bool first = true;
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
      const TFieldInfo& f = fields_[i];
      if (!f.Visible) continue;
      // The first flag is needed because previousGroup starts empty: an unnamed first group would
      // look already started, and PlaceField would find no page.
      if (first || f.GroupName != previousGroup) StartGroup(i);
      PlaceField(i);
      previousGroup = f.GroupName;
      first = false;
    }
    if (!pages_.empty()) pages_.back().NextField = {flow_.ColumnLeft(), flow_.RowTop};
    FinishPage();
    return std::move(pages_);
  }

 private:
  // Counts the shown fields of the group that starts at from and finds the widest labels. After
  // the group's own fields the scan goes on for the page width, until a group of style 1 to 3 ends
  // it.
  TGroupMetrics GroupMetrics(int from) const {
    TGroupMetrics m;
    const std::string& group = fields_[from].GroupName;
    bool inGroup = true;
    for (int i = from; i < static_cast<int>(fields_.size()); ++i) {
      const TFieldInfo& f = fields_[i];
      if (!ShownByExpression(f)) continue;
      if (f.GroupName != group) {
        if (m.Count > 0 && f.GroupStyle >= 1 && f.GroupStyle <= 3) break;
        inGroup = false;
      }
      int label = flow_.LabelWidth(f, flow_.Usable());
      if (inGroup) {
        ++m.Count;
        m.WidestLabelOfGroup = std::max(m.WidestLabelOfGroup, label);
      }
      m.WidestLabelOfPage = std::max(m.WidestLabelOfPage, label);
    }
    return m;
  }

  // Searches the whole list, hidden fields included, since the field that holds the expanded state
  // need not be shown itself.
  int ToggleFieldOf(const std::string& group) const {
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i)
      if (fields_[i].GroupToggle && fields_[i].GroupName == group) return i;
    return -1;
  }

  void StartGroup(int index) {
    const TFieldInfo& f = fields_[index];
    if (pages_.empty() || f.GroupStyle == 1 || f.GroupStyle == 2) {
      // Has to come before the new page is added, because it stretches a control on pages_.back().
      FinishPage();
      TLaidOutPage page;
      page.Caption = f.GroupName.empty() ? "Geral" : f.GroupName;
      page.Style = f.GroupStyle;
      page.Group = f.GroupName;
      pages_.push_back(std::move(page));
      flow_.StartPage(in_.Margins.Top);
      first_group_on_page_ = true;
    }
    metrics_ = GroupMetrics(index);
    if (flow_.Column != 0) flow_.NewRow();
    // After a collapsed group the row gap shrinks to 1 pixel: a gap of 4 moves the row top by 1 -
    // 4 = -3.
    if (previous_collapsed_) flow_.RowTop += 1 - in_.Metrics.RowGap();
    // Groups without a divider cannot be collapsed, so the state of the previous group must not
    // carry over.
    expanded_ = true;
    if (!f.GroupName.empty() && f.GroupStyle == 0) PlaceDivider(f);
    if (metrics_.Count > 0) first_group_on_page_ = false;
    previous_collapsed_ = !expanded_;
    flow_.SetColumns(expanded_);
  }

  // A group whose fields are all hidden by expression still gets a divider entry, marked
  // invisible, but no spacing and no new row.
  void PlaceDivider(const TFieldInfo& f) {
    if (!first_group_on_page_ && metrics_.Count > 0) flow_.RowTop += in_.Compact ? 5 : 20;
    TPlacedDivider divider;
    divider.Group = f.GroupName;
    divider.Caption = " " + f.GroupName;
    const int half = in_.Margins.Left / 2;
    divider.Bounds = {half, flow_.RowTop, half + half + flow_.Usable(), flow_.RowTop + in_.Metrics.DividerHeight()};
    divider.ToggleField = ToggleFieldOf(f.GroupName);
    divider.Expandable = divider.ToggleField >= 0;
    if (divider.Expandable && in_.GroupExpanded) divider.Expanded = in_.GroupExpanded(divider.ToggleField);
    divider.Visible = metrics_.Count > 0;
    expanded_ = divider.Expanded;
    // Lets NewRow step over the divider: top 71, height 16 and a gap of 4 put the next row at 91.
    flow_.ExtraHeight = divider.Bounds.Height();
    if (metrics_.Count > 0) flow_.NewRow();
    pages_.back().Dividers.push_back(std::move(divider));
  }

  int WrappedHeight(const std::string& text, int width) const {
    return in_.WrappedTextHeight ? in_.WrappedTextHeight(text, width) : WrapByWords(in_.Metrics, text, width);
  }

  // The steps pass rect along and move it, so their order matters: the inline hint pushes the
  // label down, the label pushes the control down, and the buttons are measured from the finished
  // control.
  void PlaceField(int index) {
    const TFieldInfo& f = fields_[index];
    TLaidOutPage& page = pages_.back();
    TRect rect = flow_.FieldRect(f);
    if (f.ExprVisible) ++page.VisibleCount;
    TPlacedField placed;
    placed.Index = index;
    placed.KindName = FieldKindName(f, in_.ScreenWidth);
    if (f.InlineHint) PlaceInlineHint(f, rect, placed);
    if (f.HasLabel) PlaceLabel(f, rect, placed);
    if (!f.Hint.empty()) {
      const int left = rect.Left - (f.HasLabel ? 9 : 0);
      const int top = rect.Top + (in_.Metrics.RowHeight() - kHintMarkSize) / 2;
      placed.HintMark = TRect{left, top, left + kHintMarkSize, top + kHintMarkSize};
      if (!f.HasLabel) rect.Left += 9;
    }
    placed.ControlVisible = expanded_ && f.ExprVisible;
    placed.Control = ControlBounds(f, placed.KindName, rect, index);
    if (f.CustomLookup) {
      const int left = placed.Control.Right + 2;
      placed.LookupButton = TRect{left, placed.Control.Top, left + kLookupButtonSize,
                                  placed.Control.Top + kLookupButtonSize};
    }
    if (in_.FieldButtons) {
      const int left = placed.Control.Right + kCloseButtonGap;
      const int top = placed.Control.Top + (in_.Metrics.RowHeight() - kCloseButtonSize) / 2;
      placed.CloseButton = TRect{left, top, left + kCloseButtonSize, top + kCloseButtonSize};
    }
    // A field that is hidden by expression or collapsed gets its rectangles but does not move the
    // flow on, so the next field takes the same place.
    const bool advances = placed.ControlVisible;
    if (advances) stretch_ = StretchesOnPage(placed.KindName);
    // Read before placed is moved into the page.
    const int bottom = placed.Control.Bottom;
    page.Fields.push_back(std::move(placed));
    if (advances) flow_.Advance(f, rect, bottom);
  }

  // A check list stretches only when the flow has a single column; with more columns ControlBounds
  // fixes it at 150.
  bool StretchesOnPage(const std::string& kind) const {
    if (IsStretchKind(kind)) return true;
    return kind == "CheckList" && flow_.Stops().size() == 1;
  }

  // The hint may run past its field by the widest label, at most 70 pixels, but not past the
  // flow's limit.
  void PlaceInlineHint(const TFieldInfo& f, TRect& rect, TPlacedField& placed) {
    int right = rect.Right;
    if (f.HasLabel) right += std::min(70, flow_.Column == 0 ? metrics_.WidestLabelOfPage : metrics_.WidestLabelOfGroup);
    right = std::min(right, flow_.Limit());
    const int height = WrappedHeight(f.Hint, right - rect.Left);
    placed.InlineHint = TRect{rect.Left, rect.Top, right, rect.Top + height};
    rect = rect.Offset(0, height);
  }

  void PlaceLabel(const TFieldInfo& f, TRect& rect, TPlacedField& placed) {
    const std::string text = CaptionText(f.Caption);
    int width = rect.Width();
    int height = WrappedHeight(text, width);
    if (in_.Compact) {  // no wrap, sized to its text
      width = in_.Metrics.TextWidth(text);
      height = in_.Metrics.TextHeight;
    }
    int top = rect.Top + 2;
    // A caption of two 13-pixel lines is 26 high, more than a 21-pixel row, and starts at the row
    // top instead of 2 pixels below the field's top.
    if (height > in_.Metrics.RowHeight()) top = flow_.RowTop;
    placed.Label = TRect{rect.Left, top, rect.Left + width, top + height};
    // The maximum keeps the lowest label bottom in the row, measured from the row top.
    flow_.ExtraHeight = std::max(flow_.ExtraHeight, placed.Label->Bottom - flow_.RowTop);
    rect = rect.Offset(0, height + 3);
  }

  // Takes rect by value, so the changes here do not reach the rectangle that PlaceField later
  // hands to Advance. The height from OwnHeight survives only for kinds that keep their own height
  // and for a check list in a single column.
  TRect ControlBounds(const TFieldInfo& f, const std::string& kind, TRect rect, int index) const {
    int ownHeight = in_.OwnHeight ? in_.OwnHeight(index, kind) : DefaultOwnHeight(kind, in_.Metrics);
    if (kind == "GridView" && metrics_.Count == 1) rect.Right = flow_.Limit();
    if (kind == "CheckList") {
      if (flow_.Stops().size() != 1) ownHeight = 150;
    } else if (kind == "Image") {
      ownHeight = 200;
    } else if (kind == "CheckBox") {
      ownHeight = rect.Height();
    } else if (!KeepsOwnHeight(kind)) {
      ownHeight = in_.Metrics.RowHeight();
    }
    rect.Right = std::min(rect.Right, flow_.Limit());
    // Room for the lookup button: a gap of 2 and a width of 20, with 4 pixels to spare.
    if (f.CustomLookup) rect.Right -= 26;
    rect.Bottom = rect.Top + ownHeight;
    if (kind == "SingleRowsetView") rect = rect.Offset(-kSingleRowsetLeftMargin, 0);
    return rect;
  }

  // The last placed control of a finished page stretches down the page.
  void FinishPage() {
    if (pages_.empty() || !stretch_) return;
    TPlacedField* last = nullptr;
    for (auto& placed : pages_.back().Fields)
      if (placed.ControlVisible) last = &placed;
    // Cleared so that the next page does not inherit it.
    stretch_ = false;
    if (last == nullptr) return;
    last->Stretched = true;
    // Ends the control at PageHeight less the top margin: with 600, 10 and a top of 26 it becomes
    // 564 high. The minimum of 100 wins even if the control then runs past the page.
    last->Control.Bottom =
        last->Control.Top + std::max(kStretchMinimum, in_.PageHeight - in_.Margins.Top - last->Control.Top);
  }

  const std::vector<TFieldInfo>& fields_;
  const TFrameLayoutInput& in_;
  TFrameFlow flow_;
  std::vector<TLaidOutPage> pages_;
  TGroupMetrics metrics_;
  bool expanded_ = true;
  bool first_group_on_page_ = true;
  bool previous_collapsed_ = false;
  // Whether the last field that moved the flow is of a kind that stretches.
  bool stretch_ = false;
};

}  // namespace

// CheckListPopup keeps its height but is no stretch kind, so it does not grow down the page.
bool KeepsOwnHeight(const std::string& kindName) { return IsStretchKind(kindName) || kindName == "CheckListPopup"; }

int DefaultOwnHeight(const std::string& kindName, const TFrameMetrics& metrics) {
  if (kindName == "Memo" || kindName == "RTFMemo") return 64;
  if (kindName == "GridView" || kindName == "CheckList") return 150;
  if (kindName == "Image") return 200;
  return metrics.RowHeight();
}

std::vector<TLaidOutPage> ComputeFrameLayout(const std::vector<TFieldInfo>& fields, const TFrameLayoutInput& input) {
  return TFrameLayoutPass(fields, input).Run();
}

// Stores the results as 1 or 0 in ExprVisible and Enabled. A field with Visible 0 does not have
// its visible expression run or counted; its ExprVisible becomes 1, yet the layout still skips it.
bool EvaluateFieldConditions(std::vector<TFieldInfo>& fields,
                             const std::function<bool(const std::string& expression)>& evaluate) {
  bool hasConditions = false;
  for (TFieldInfo& f : fields) {
    if (f.Visible == f.DefinedVisible && f.Visible && !f.VisibleExpression.empty()) {
      hasConditions = true;
      try {
        f.ExprVisible = evaluate(f.VisibleExpression) ? 1 : 0;
      } catch (const std::exception&) {
        f.ExprVisible = 0;  // a raising expression hides the field for this layout
      }
      f.Visible = 1;
    } else {
      f.ExprVisible = 1;
    }
    if (f.EnabledExpression.empty()) {
      f.Enabled = 1;
    } else {
      hasConditions = true;
      f.Enabled = evaluate(f.EnabledExpression) ? 1 : 0;
    }
  }
  return hasConditions;
}

}  // namespace kuv
