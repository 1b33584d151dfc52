/*
 * Shows rich text with field markers on a report page and lets it be edited in place. richText_ is
 * the stored RTF and displayText_ the HTML drawn from it; SetRichText sets both. Editor() makes
 * the editor on first need, a press or a drag shows it, and SaveEditor brings its text back when
 * it is left or the item is saved. The editor's changes run SyncItems, which matches the item list
 * to the fields named in the text.
 */
#include "reports/items/textflow/md_text_flow_layout.h"

#include "client/ui/html/draw_html_text.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/items/textflow/text_fields.h"
#include "reports/model/md_measure_dc.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/model/rtf_to_html.h"

namespace kuv::Reports {

namespace {

// taAuto goes left too, and GetAlignment, which reads the paragraph back, cannot return taAuto.
TParaAlignment ParagraphAlignmentOf(TTextAlignment value) {
  switch (value) {
    case taCenter: return TParaAlignment::paCenter;
    case taRight: return TParaAlignment::paRight;
    default: return TParaAlignment::paLeft;
  }
}

TMD3Bool StyleFlag(bool value) { return value ? vlTrue : vlFalse; }

}  // namespace

TMDTextFlowLayout::TMDTextFlowLayout() : TMDPageFlowLayout(std::make_unique<TMDLayoutList>()) {
  selectionTimer_ = Own(std::make_unique<TTimer>());
  selectionTimer_->SetEnabled(false);
  selectionTimer_->SetInterval(100);
  selectionTimer_->OnTimer = [this](TTimer* timer) {
    // Switched off first, so each start gives one call of SelectFieldAtCaret.
    timer->SetEnabled(false);
    SelectFieldAtCaret();
  };
}

TMDTextFlowLayout::~TMDTextFlowLayout() {
  // The editor goes later, with the owned components: it must not call back.
  if (editor_) {
    editor_->OnChange = nullptr;
    editor_->OnSelectionChange = nullptr;
    editor_->OnRequestResize = nullptr;
    editor_->OnExit = nullptr;
  }
  Destroying();
}

int32_t TMDTextFlowLayout::QueryInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDTextFlowLayout, IMDTextFormat>(this, iid, obj) == S_OK) return S_OK;
  return TMDPageFlowLayout::QueryInterface(iid, obj);
}

TTextAlignment TMDTextFlowLayout::GetAlignment() {
  // Even this query makes the editor when there is none yet.
  switch (Editor().ParagraphAlignment()) {
    case TParaAlignment::paRight: return taRight;
    case TParaAlignment::paCenter: return taCenter;
    default: return taLeft;
  }
}

void TMDTextFlowLayout::SetAlignment(TTextAlignment value) {
  Editor().SetParagraphAlignment(ParagraphAlignmentOf(value));
}

TRichEditFix& TMDTextFlowLayout::Editor() {
  if (!editor_) {
    editor_ = Own(std::make_unique<TRichEditFix>());
    editor_->SetVisible(false);
    editor_->SetParent(this);
    // Needs editor_ to be set already, or it would return at once. The next line then takes the
    // styled attributes as the editor's font.
    StylesChanged();
    editor_->SetFont(editor_->SelAttributes().Format);
    editor_->LoadRtf(richText_);
    // The callbacks are attached after the first LoadRtf, so filling a new editor neither rebuilds
    // the items nor starts the timer.
    editor_->OnChange = [this] { SyncItems(); };
    editor_->OnSelectionChange = [this] {
      // Off and on again restarts the wait, so a quick run of caret moves ends in one selection
      // after the last of them.
      selectionTimer_->SetEnabled(false);
      selectionTimer_->SetEnabled(true);
    };
    editor_->OnRequestResize = [this](int32_t height) { EditorResize(height); };
    editor_->OnExit = [this] { EditorExit(); };
  }
  // Done on each call, so the editor covers the control at its present size whenever it is used.
  editor_->SetBounds(0, 0, Width(), Height());
  return *editor_;
}

// The data style onto the editor's selection: name, size and colour where
// they differ or the selection mixes them; the flags as the style says.
void TMDTextFlowLayout::StylesChanged() {
  if (!editor_) return;
  TMDTextStyle& style = GetStyle(skData);
  editor_->SetSelAttributes([&style](TCanvasFont& font) {
    if (!style.GetFontName().empty()) font.Name = style.GetFontName();
    if (style.GetFontSize() > 0) font.Points = style.GetFontSize();
    if (style.GetFontColor() != clNone) font.Color = style.GetFontColor();
    // Only vlTrue sets a flag: a style that leaves bold open turns it off in the selection, while
    // an open name, size or colour is left alone.
    font.Bold = style.GetFontBold() == vlTrue;
    font.Italic = style.GetFontItalic() == vlTrue;
    font.Underline = style.GetFontUnderline() == vlTrue;
    font.StrikeOut = style.GetFontStrikeOut() == vlTrue;
  });
}

void TMDTextFlowLayout::SetRichText(std::string rich) {
  richText_ = std::move(rich);
  displayText_ = RtfToHtml(richText_);
}

// Only a changed editor is saved: loading into the stand-in keeps text,
// fonts and alignment but not every construct of a foreign RTF.
void TMDTextFlowLayout::SaveEditor() {
  if (!editor_ || !editor_->Modified()) return;
  // An editor without lines is stored as an empty string, not as whatever RTF SaveRtf would give.
  SetRichText(editor_->LineCount() == 0 ? std::string() : editor_->SaveRtf());
  editor_->SetModified(false);
  Invalidate();
}

// Rebuilds the list in the order of the names in the text, reusing items so that their settings
// survive. With items a and b and a text naming b and c, b is put back first, c is made new in the
// last group, and a stays out and loses its group.
void TMDTextFlowLayout::SyncItems() {
  std::vector<std::string> names;
  std::string plain;
  ReplaceTextFields(0, Editor().Text(), plain, names);
  TMDLayoutList& items = Items();
  std::vector<IntfPtr<IMDDataItem>> old;
  // These references keep the items alive once they are extracted from the list.
  for (int i = 0; i < items.Count(); ++i) old.push_back(items.GetItemIntf(i));
  items.BeginUpdate();
  for (const auto& item : old) items.Extract(static_cast<TMDCustomDataItem*>(item.get()));
  for (const std::string& name : names) {
    auto found = std::find_if(old.begin(), old.end(),
                              [&](const IntfPtr<IMDDataItem>& item) { return item && SameTextAscii(item->GetExpression(), name); });
    if (found != old.end()) {
      items.Add(static_cast<TMDCustomDataItem*>(found->get()));
      // Emptying the slot stops a second use of the same item: a name found twice gets a second
      // item. What is still filled after the loop is what the text no longer names.
      found->reset();
      continue;
    }
    TMDLayoutItem* item = items.AddNewLayoutItem();
    item->SetExpression(name);
    // In the last group, as a dropped item of a flow goes.
    TMDGroupLayoutList& groups = Groups();
    item->SetGroup(groups.Count() > 0 ? groups.Group(groups.Count() - 1) : groups.AddNew());
    CheckDataItemExpression(static_cast<IMDDataItem*>(item), Universe());
  }
  bool selectedGone = false;
  for (const auto& item : old) {
    if (!item) continue;
    selectedGone = selectedGone || item.get() == static_cast<IMDDataItem*>(GetSelectedItem());
    static_cast<TMDCustomDataItem*>(item.get())->SetGroup(nullptr);
  }
  items.EndUpdate();
  if (selectedGone) {
    SetSelectedItem(nullptr);
    SelectionMoved();
  }
}

void TMDTextFlowLayout::SelectFieldAtCaret() {
  TRichEditFix& editor = Editor();
  const std::optional<std::string> field = FieldAt(editor.Text(), editor.SelStart());
  TMDLayoutItem* found = nullptr;
  for (int i = 0; field && !found && i < Items().Count(); ++i)
    if (Items().LayoutItem(i)->GetExpression() == *field) found = Items().LayoutItem(i);
  // Clears the selection when the caret is in no field or no item has its expression.
  SetSelectedItem(found);
  const TRichSelFormat selection = editor.SelAttributes();
  // The opposite way to StylesChanged: here the data style takes over the format found at the
  // selection.
  TMDTextStyle& style = GetStyle(skData);
  style.SetFontName(selection.Format.Name);
  style.SetFontSize(selection.Format.Points);
  style.SetFontColor(selection.Format.Color);
  style.SetFontBold(StyleFlag(selection.Format.Bold));
  style.SetFontItalic(StyleFlag(selection.Format.Italic));
  style.SetFontUnderline(StyleFlag(selection.Format.Underline));
  style.SetFontStrikeOut(StyleFlag(selection.Format.StrikeOut));
  if (TMDPageLayout* page = GetPage()) page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(this), 1);
}

int32_t TMDTextFlowLayout::DisplayHeight() {
  TCanvas canvas(&SharedMeasureDC());
  // Only the width is given; the bottom comes back from laying out the HTML. A result of 0 is
  // replaced by kEmptyHeight, so the control does not vanish.
  TRect rect{0, 0, ClientRect().Right, 0};
  DrawHtmlText(canvas, displayText_, Font(), true, rect);
  return rect.Bottom > 0 ? rect.Bottom : kEmptyHeight;
}

void TMDTextFlowLayout::AdjustSize() {
  // Once there is an editor, the height is set by EditorResize and EditorExit instead.
  if (!editor_) TControl::SetBounds(Left(), Top(), Width(), DisplayHeight());
}

void TMDTextFlowLayout::EditorResize(int32_t height) {
  editor_->SetBounds(0, 0, Width(), height > 0 ? height : kEmptyHeight);
  // Takes the height from the editor after it was resized, so the two stay equal.
  TControl::SetBounds(Left(), Top(), Width(), editor_->Height());
}

bool TMDTextFlowLayout::Selected() {
  TMDPageLayout* page = GetPage();
  // Both casts are needed to reach the IMDPageItem base by way of IMDDataArea, the pointer that
  // the page's selected item is compared with.
  return page && page->GetSelectedItem().get() == static_cast<IMDPageItem*>(static_cast<IMDDataArea*>(this));
}

void TMDTextFlowLayout::EditorExit() {
  // Saved first, so that DisplayHeight below measures the new text. While the item is still
  // selected the editor stays open.
  SaveEditor();
  if (Selected()) return;
  editor_->SetVisible(false);
  TControl::SetBounds(Left(), Top(), Width(), DisplayHeight());
}

void TMDTextFlowLayout::SaveToXML(TXmlElement element) {
  TMDPageFlowLayout::SaveToXML(element);
  // Must come before the content is written, or edits still in the editor would be missing from
  // it.
  SaveEditor();
  element.AppendElement("content").AppendCData(richText_);
}

void TMDTextFlowLayout::LoadFromXML(TXmlElement element) {
  TMDPageFlowLayout::LoadFromXML(element);
  std::string rich;
  // No content element means an empty text; one that does not lead with CDATA raises, with the
  // base part already read and the old text still in place.
  if (const TXmlElement content = FindChildElement(element, "content")) {
    std::optional<std::string> text = content.LeadingCData();
    if (!text) throw Exception("Invalid class typecast: the content of a text flow is not a CDATA section");
    rich = std::move(*text);
  }
  SetRichText(std::move(rich));
  // Without an editor nothing is lost, since Editor() loads richText_ when it makes one.
  if (editor_) editor_->LoadRtf(richText_);
  AdjustSize();
}

void TMDTextFlowLayout::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.Brush.Color = clWhite;
  canvas.FillRect(client);
  if (displayText_.empty()) {
    canvas.Font = Font();
    canvas.Font.Color = clBtnFace;
    TRect rect = client;
    canvas.DrawText("Arraste e solte aqui ou clique para inserir um texto", rect,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    TRect rect{client.Left + 1, client.Top, client.Right, client.Bottom};
    DrawHtmlText(canvas, displayText_, Font(), false, rect);
  }
  canvas.Pen.Color = clBtnFace;
  canvas.Pen.Style = TPenStyle::psDot;
  // With a solid brush Rectangle would fill the area and cover the text just drawn.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Rectangle(client);
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Pen.Style = TPenStyle::psSolid;
}

// The press goes on to the editor, loaded with the rich text.
void TMDTextFlowLayout::MouseDown(TMouseButton button, TShiftState, int32_t x, int32_t y) {
  if (viewMode_) return;
  // Holds a reference to this control until the handler is done.
  const IntfPtr<IMDDataArea> guard = Guard();
  TRichEditFix& editor = Editor();
  // A modified editor holds edits not yet saved, which a reload would drop.
  if (!editor.Modified()) editor.LoadRtf(richText_);
  editor.SetVisible(true);
  // x and y are passed unchanged, because Editor() has placed the editor at 0, 0 of this control.
  editor.Perform(button == TMouseButton::mbLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
}

void TMDTextFlowLayout::DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  // Refused until the end, so each early return, the drag leaving included, declines the drop.
  accept = false;
  if (viewMode_) return;
  std::string expression, caption;
  if (!GetDraggedItem(source, expression, caption)) return;
  TRichEditFix& editor = Editor();
  if (state == TDragState::dsDragLeave) return editor.SetVisible(false);
  editor.SetVisible(true);
  // Moves the caret along with the mouse; DragDrop ignores its own coordinates and inserts at this
  // place.
  editor.SetSelStart(editor.CharIndexAt(editor.ScreenToClient({x, y})));
  accept = true;
}

void TMDTextFlowLayout::DragDrop(IInterface* source, int32_t, int32_t) {
  const IntfPtr<IMDDataArea> guard = Guard();
  std::string expression, caption;
  if (!GetDraggedItem(source, expression, caption)) return;
  TRichEditFix& editor = Editor();
  editor.SetSelText(FieldMarker(expression));
  const IntfPtr<IMDPageItem> sourceItem = Supports<IMDPageItem>(source);
  // A drag that began in this same control skips the page notice and EndDrag. A source that is no
  // page item counts as coming from elsewhere.
  if (!sourceItem || sourceItem->GetObject() != this) {
    if (TMDPageLayout* page = GetPage()) page->NotifyItemChange(*page, this);
    if (const IntfPtr<IMDDataItemDragSource> dragSource = Supports<IMDDataItemDragSource>(source))
      dragSource->EndDrag(expression, true);
  }
  editor.SetVisible(true);
  if (editor.CanFocus()) editor.SetFocus();
}

}  // namespace kuv::Reports
