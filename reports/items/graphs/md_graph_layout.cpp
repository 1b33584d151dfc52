/*
 * Keeps a report's chart item in step with its lists of categories, values and series. A list
 * change runs ListChanged, which adds or removes the measures item; RebuildPreview then makes
 * series of random values, and ApplyStyles puts the theme, the text styles and the drop areas on
 * the result. The flags loading_ and handlingLists_ hold this chain back while items are being
 * read or the chart edits its own lists. The chart lives by its reference count, so steps that may
 * release it hold a reference first.
 */
#include "reports/items/graphs/md_graph_layout.h"

#include <string_view>
#include <utility>

#include "platform/text/cp1252.h"
#include "reports/items/graphs/md_graph_drop_area.h"
#include "reports/items/graphs/md_graph_preview.h"
#include "reports/items/graphs/md_graph_setup.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_drag_bridge.h"
#include "reports/model/md_item_border.h"
#include "reports/model/md_style_list.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

struct TGraphStyleDefault {
  std::string_view Name;
  int32_t Size;
};

// Names and font sizes of the styles, in index order; every one is Tahoma.
const TGraphStyleDefault kGraphStyleDefaults[kGraphStyleCount] = {
    {"Eixo X", 8}, {"Eixo Y", 8}, {"Título"_w, 12}, {"Legenda", 8}, {"Marcas", 7}};

// Category labels of the preview stack their parts on lines of their own.
constexpr const char* kCategoryBreak = "\r\n";

// The style's set values on the font; unset ones leave it as it is.
void ApplyTextStyle(TMDTextStyle& style, TCanvasFont& font) {
  if (!style.GetFontName().empty()) font.Name = style.GetFontName();
  if (style.GetFontSize() != 0) font.Points = style.GetFontSize();
  // vlFalse switches the attribute off, while vlNone keeps what the theme gave.
  const auto flag = [](TMD3Bool value, bool& target) {
    if (value != vlNone) target = value == vlTrue;
  };
  flag(style.GetFontBold(), font.Bold);
  flag(style.GetFontItalic(), font.Italic);
  flag(style.GetFontUnderline(), font.Underline);
  flag(style.GetFontStrikeOut(), font.StrikeOut);
  if (style.GetFontColor() != clNone) font.Color = style.GetFontColor();
}

}  // namespace

TMDGraphLayout::TMDGraphLayout()
    : series_(std::make_unique<TMDGraphValuesItemList>()),
      categories_(std::make_unique<TMDGraphValuesItemList>()),
      values_(std::make_unique<TMDGraphValuesItemList>()) {
  for (TMDGraphValuesItemList* list : {series_.get(), categories_.get(), values_.get()})
    list->OnChange = [this](TMDDataItemList& changed) { ListChanged(changed); };
  margins_->OnChange = [this](TMDRect&) {
    if (TMDPageLayout* page = GetPage()) page->RelayoutPageChain(*page);
  };
  for (int i = 0; i < kGraphStyleCount; ++i) {
    styles_[i] = std::make_unique<TMDTextStyle>();
    styles_[i]->SetName(std::string(kGraphStyleDefaults[i].Name));
    styles_[i]->SetFontName("Tahoma");
    styles_[i]->SetFontSize(kGraphStyleDefaults[i].Size);
    // Attached after the defaults are set, so that filling in a style does not restyle a
    // half-built chart.
    styles_[i]->OnChange = [this](TMDBasicStyle&) {
      if (!IsDestroying()) ApplyStyles();
    };
  }
  // Must come before ApplyStyles, which places the areas.
  CreateDropAreas();
  ApplyStyles();
}

// Marks the chart as being destroyed first, so that handlers and Release running during the
// teardown hold back. List handlers are cleared because they point to this chart, and the areas
// drop their lists because they outlive them.
TMDGraphLayout::~TMDGraphLayout() {
  Destroying();
  page_.Leave(*this);
  for (TMDGraphValuesItemList* list : {series_.get(), categories_.get(), values_.get()}) list->OnChange = nullptr;
  // The areas go with the component tree, after the lists.
  for (TMDGraphDropArea* area : dropAreas_) area->SetList(nullptr);
  selected_.reset();
  containerItem_.reset();
}

int32_t TMDGraphLayout::QueryInterface(const TGUID& iid, void** obj) {
  return QueryFor<TMDGraphLayout, IMDDataArea, IMDPageItem, IMDDragable, IMDSerializable, IMDSelectionStyles,
                  IMDDataItemDragSource>(this, iid, obj);
}

// The destructor lets go of references itself; without the test for destruction, a count reaching
// zero there would delete the chart twice.
int32_t TMDGraphLayout::Release() {
  const int32_t count = --refCount_;
  if (count == 0 && !IsDestroying()) delete this;
  return count;
}

MDModel::TMDUniverse* TMDGraphLayout::Universe() {
  TMDPageLayout* page = GetPage();
  return page ? page->GetUniverse() : nullptr;
}

void TMDGraphLayout::SetEffect3D(bool value) {
  effect3D_ = value;
  View3D = value;
  Invalidate();
}

void TMDGraphLayout::SetStyleName(const std::string& value) {
  styleName_ = value;
  ApplyStyles();
}

void TMDGraphLayout::SetShowLegends(bool value) {
  showLegends_ = value;
  Legend.Visible = value;
  Invalidate();
}

void TMDGraphLayout::SetLegendPos(TMDGraphLegendPos value) {
  legendPos_ = value;
  AlignChartLegend(*this, value);
  Invalidate();
}

// A series is made for its kind, so a new kind means making the series anew.
void TMDGraphLayout::SetSeriesType(TMDGraphLayoutSerieType value) {
  seriesType_ = value;
  RebuildPreview();
}


std::string TMDGraphLayout::GetTypeCaption() { return std::string("gráfico"_w); }

// The items come as copies in a new list: the page headers' first, then categories, values and
// series.
IntfPtr<IMDDataItemList> TMDGraphLayout::GetDataContext() {
  auto* context = new TMDDataItemList(false, true);
  const IntfPtr<IMDDataItemList> result(context);
  CopyHeaderItems(GetPage(), *context);
  for (TMDGraphValuesItemList* list : {categories_.get(), values_.get(), series_.get()}) CopyItems(*context, *list);
  return result;
}

IntfPtr<IMDDataItemList> TMDGraphLayout::GetDataItemList(int32_t index) {
  switch (index) {
    case 0:
      return IntfPtr<IMDDataItemList>(categories_.get());
    case 1:
      return IntfPtr<IMDDataItemList>(values_.get());
    case 2:
      return IntfPtr<IMDDataItemList>(series_.get());
    default:
      return {};
  }
}

// The selection is cleared before the removal, so handlers run by it find no selected item, and
// the local reference keeps the item alive until the end.
void TMDGraphLayout::DeleteSelected() {
  auto* item = dynamic_cast<TMDCustomDataItem*>(selected_.get());
  if (!item) return;
  const IntfPtr<IMDDataItem> keep = std::move(selected_);
  selected_.reset();
  for (TMDGraphValuesItemList* list : {categories_.get(), values_.get(), series_.get()})
    if (list->IndexOf(item) >= 0) list->Remove(item);
}

IntfPtr<IMDStyleList> TMDGraphLayout::GetSelectionStyles() {
  TMDStyleList* list = TMDStyleList::NewCounted();
  const IntfPtr<IMDStyleList> result(list);
  for (const auto& style : styles_) list->Add(style.get());
  return result;
}

IntfPtr<IMDOInfo> TMDGraphLayout::GetDragInfo(int32_t) {
  if (!selected_) return {};
  return NewMDOInfo(selected_->GetExprInfo().Kind, selected_->GetExpression(), selected_->GetCaption());
}

void TMDGraphLayout::DragOver(IInterface* source, int32_t, int32_t, TDragState state, bool& accept) {
  // The areas are shown once, on entry, while acceptance is answered for each drag message.
  if (state == TDragState::dsDragEnter) ShowDropAreas();
  IntfPtr<IMDDataItemDragSource> dragSource;
  accept = HasDataItemDragInfo(source, dragSource, true);
}

void TMDGraphLayout::DragDrop(IInterface* source, int32_t, int32_t) {
  IntfPtr<IMDDataItemDragSource> dragSource;
  if (!HasDataItemDragInfo(source, dragSource, true)) return;
  const IntfPtr<IMDDataArea> guard(static_cast<IMDDataArea*>(this));
  const IntfPtr<IMDOInfo> info = dragSource->GetDragInfo(0);
  // Kind 2 goes to the values. Other items go first to the categories, the second to the series,
  // and later ones to the categories again, because the series list is then no longer empty.
  TMDGraphValuesItemList& list = info->GetKind() == 2                                   ? *values_
                                 : categories_->Count() == 0 || series_->Count() > 0 ? *categories_
                                                                                     : *series_;
  // The item is completed inside one update, which is also closed on failure so that the list is
  // not left waiting.
  list.BeginUpdate();
  try {
    TMDCustomDataItem& item = *list.AddNew();
    item.SetExpression(info->GetName());
    item.SetExprType(mtUnknown);
    CheckDataItemExpression(static_cast<IMDDataItem*>(&item), Universe());
    // Set after the check, so a caption that came with the drag has the last word; an empty one
    // changes nothing.
    if (!info->GetCaption().empty()) item.SetCaption(info->GetCaption());
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
  if (TMDPageLayout* page = GetPage()) page->NotifyItemChange(*page, this);
}

void TMDGraphLayout::ListChanged(TMDDataItemList& list) {
  if (loading_ || handlingLists_ || IsDestroying()) return;
  // KeepMeasuresItem edits the lists and so comes back here; the flag stops that from recursing.
  handlingLists_ = true;
  try {
    KeepMeasuresItem(&list == values_.get());
  } catch (...) {
    handlingLists_ = false;
    throw;
  }
  handlingLists_ = false;
  RebuildPreview();
}

// Two or more values need an item standing for the measures. Going from one value to two adds it
// to the categories, and going back to one removes it. If it is deleted while two values remain,
// it returns only at the next change of the values.
void TMDGraphLayout::KeepMeasuresItem(bool valuesChanged) {
  if (values_->Count() < 2) {
    for (TMDGraphValuesItemList* list : {series_.get(), categories_.get()})
      for (int index; (index = IndexOfMeasuresItem(*list)) >= 0;) list->Delete(index);
  } else if (valuesChanged && IndexOfMeasuresItem(*series_) < 0 && IndexOfMeasuresItem(*categories_) < 0) {
    TMDCustomDataItem& item = *categories_->AddNew();
    item.SetExpression("measures");
    TExprInfo measure;
    measure.Kind = 2;
    item.SetExprInfo(measure);
    item.SetCaption("valores");
  }
}

void TMDGraphLayout::RebuildPreview() {
  if (loading_ || IsDestroying()) return;
  RemoveAllSeries();
  std::vector<std::string> names = PreviewLabels(*series_, *values_, " - ");
  const std::vector<std::string> labels = PreviewLabels(*categories_, *values_, kCategoryBreak);
  // With nothing to name a series by, one untitled series still shows the categories.
  if (names.empty()) names.emplace_back();
  std::uniform_int_distribution<int> value(0, 99);
  for (const std::string& name : names) {
    Charts::TChartSeries* series = CreateChartSeries(*this, seriesType_);
    // A kind outside the named ones makes no series, and the chart stays empty.
    if (!series) break;
    series->Marks.Visible = false;
    series->BeginUpdate();
    for (size_t k = 0; k < labels.size(); ++k) series->AddValue(static_cast<double>(k), value(random_), labels[k]);
    series->EndUpdate();
    series->Title = name;
  }
  SetupChartFromGraphLayout(*this, *this);
  ApplyStyles();
}

// The theme goes first and the styles' set values over it, so calling this again starts from the
// theme. It must follow any rebuilding of the series, since their marks are styled one by one.
void TMDGraphLayout::ApplyStyles() {
  ApplyChartTheme(*this, styleName_);
  ApplyTextStyle(Style(gsXAxis), BottomAxis.LabelsFont);
  ApplyTextStyle(Style(gsXAxis), TopAxis.LabelsFont);
  ApplyTextStyle(Style(gsYAxis), LeftAxis.LabelsFont);
  ApplyTextStyle(Style(gsYAxis), RightAxis.LabelsFont);
  ApplyTextStyle(Style(gsTitle), Title.Font);
  ApplyTextStyle(Style(gsLegend), Legend.Font);
  if (Style(gsLegend).GetBkColor() != clNone) Legend.Color = Style(gsLegend).GetBkColor();
  for (int i = 0; i < SeriesCount(); ++i) {
    Charts::TChartSeries& series = Series(i);
    ApplyTextStyle(Style(gsMarks), series.Marks.Font);
    if (Style(gsMarks).GetBkColor() != clNone) series.SeriesColor = Style(gsMarks).GetBkColor();
  }
  // Font sizes change the plot and the legend, so the areas have to be placed again.
  PlaceDropAreas();
  Invalidate();
}

// Calls may be nested: an inner call puts the flag back to true and its rebuild returns at once,
// so the preview is rebuilt only when the outermost call ends, also after a failure.
void TMDGraphLayout::WhileLoading(const std::function<void()>& read) {
  const IntfPtr<IMDDataArea> guard(static_cast<IMDDataArea*>(this));
  const bool outer = loading_;
  loading_ = true;
  try {
    read();
  } catch (...) {
    loading_ = outer;
    RebuildPreview();
    throw;
  }
  loading_ = outer;
  RebuildPreview();
}

void TMDGraphLayout::CheckExpressions() {
  // Checking may change items in all three lists; run as loading, it costs one rebuild.
  WhileLoading([this] {
    for (TMDGraphValuesItemList* list : {series_.get(), categories_.get(), values_.get()})
      CheckDataItemExpressions(list, Universe());
  });
}

void TMDGraphLayout::ParentChanged() {
  TChart::ParentChanged();
  page_.Follow(*this, GetPage());
  // The areas are siblings of the chart, so they move to the new parent with it, hidden until
  // focus or a drag shows them.
  for (TMDGraphDropArea* area : dropAreas_) {
    area->SetVisible(false);
    area->SetParent(Parent());
  }
  PlaceDropAreas();
  if (TMDPageLayout* page = GetPage()) {
    page->AddItem(this);
    CheckExpressions();
  }
}

void TMDGraphLayout::Notification(TComponent* component, TOperation operation) {
  TChart::Notification(component, operation);
  page_.Notified(component, operation);
}

void TMDGraphLayout::SelectInPage() {
  if (TMDPageLayout* page = GetPage()) page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(this), 0);
}

// A press on the border goes to the page and gives the chart no focus; elsewhere the chart takes
// the focus, which shows the areas. Both ways end with the chart selected, and the guard keeps it
// alive until then.
void TMDGraphLayout::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const IntfPtr<IMDDataArea> guard(static_cast<IMDDataArea*>(this));
  if (OnItemBorder(*this, x)) {
    PassMouseToPage(*this, GetPage(), WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  } else {
    if (CanFocus() && !Focused()) SetFocus();
    TChart::MouseDown(button, shift, x, y);
  }
  SelectInPage();
}

void TMDGraphLayout::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  SetCursor(OnItemBorder(*this, x) ? crHSplit : crDefault);
  TChart::MouseMove(shift, x, y);
}

void TMDGraphLayout::KeyDown(uint16_t& key, TShiftState shift) {
  // The page sees the key first, and one it sets to zero does not reach the chart.
  if (TMDPageLayout* page = GetPage()) page->PageKeyDown(key, shift);
  if (key) TChart::KeyDown(key, shift);
}

void TMDGraphLayout::WndProc(TMessage& message) {
  // A message handled as part of a drag ends here.
  if (DispatchDragMessage(*this, *this, message)) return;
  TChart::WndProc(message);
}

}  // namespace kuv::Reports
