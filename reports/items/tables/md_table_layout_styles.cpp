// The text and border styles of a table and the style of each cell.
#include "client/ui/draw_helpers.h"
#include "platform/text/cp1252.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"

namespace kuv::Reports {

namespace {

constexpr TColor kNavy = RGB(0, 0, 128);
constexpr TColor kYellow = RGB(255, 255, 0);

// The rows of the table below stand in the order of the style indexes, because CreateStyles reads
// row i for styles_[i]. clNone has its special meaning for FontColor alone; a Background is set as
// it stands.
struct TStyleDefault {
  const char* Name;
  TColor Background;
  TColor FontColor;  // clNone: as the data style
};

// Each starts as a copy of the data style (index 5); the odd rows' style
// is made apart.
const TStyleDefault kStyleDefaults[kTableStyleCount - 1] = {
    {"Cab. Colunas", LightenColor(kNavy, 40), clWhite}, {"Colunas", LightenColor(kNavy, 90), clNone},
    {"Cab. Linhas", LightenColor(kNavy, 40), clWhite},  {"Linhas", clWhite, clNone},
    {"Cab. Dados", LightenColor(kNavy, 60), clNone},    {"Dados", clNone, clNone},
    {"Cab. Totais", LightenColor(kNavy, 40), clNone},   {"Totais", LightenColor(kYellow, 90), clNone},
};

}  // namespace

// Builds the data style first, as the template the others are copied from, and hooks up OnChange
// only after the text styles are complete, so setting them up does not call StyleChanged.
void TMDTableLayout::CreateStyles() {
  const auto changed = [this](TMDBasicStyle&) { StyleChanged(); };
  auto data = std::make_unique<TMDTextStyle>();
  data->SetName("Dados");
  data->SetFontName("Tahoma");
  data->SetFontSize(8);
  data->SetFontColor(clWindowText);
  data->SetBkColor(Color());
  for (int i = 0; i < kTableStyleCount - 1; ++i) {
    // The data style is still the source of the copies here, so it moves into its slot only after
    // the loop.
    if (i == tsData) continue;
    auto& style = styles_[i];
    style = std::make_unique<TMDTextStyle>();
    style->SetName(kStyleDefaults[i].Name);
    style->Assign(*data);
    // Background and font colour must follow Assign, which would otherwise overwrite them with
    // those of the data style.
    style->SetBkColor(kStyleDefaults[i].Background);
    if (kStyleDefaults[i].FontColor != clNone) style->SetFontColor(kStyleDefaults[i].FontColor);
  }
  styles_[tsData] = std::move(data);
  styles_[tsOddRows] = std::make_unique<TMDTextStyle>();
  styles_[tsOddRows]->SetName(std::string("Linhas Ímpares"_w));
  for (auto& style : styles_) style->OnChange = changed;
  const std::string borderNames[3] = {std::string("Cabeçalho"_w), "Linhas", "Totais"};
  for (int band = 0; band < 3; ++band) {
    borderStyles_[band] = std::make_unique<TMDBorderTableStyle>();
    borderStyles_[band]->SetName(borderNames[band]);
    borderStyles_[band]->OnChange = changed;
  }
}

// Picks the one table style behind a cell. In list mode the row kind decides and the area is
// ignored; otherwise part and area decide, and odd has no effect. Null comes back only for acNone
// with a part other than 1.
TMDTextStyle* TMDTableLayout::GetStyleFor(int32_t area, int32_t kind, bool odd, int32_t part) const {
  if (area == acNone) return part == 1 ? &title_->Style() : nullptr;
  if (stylesMode_ == tsmList) {
    switch (kind) {
      case 0:
        return styles_[tsRowsCap].get();
      case 1:
        return styles_[odd ? tsOddRows : tsRows].get();
      case 2:
        return styles_[tsTotal].get();
      // A kind other than 0, 1 or 2 falls back to the data style, so kind 5 gives tsData.
      default:
        return styles_[tsData].get();
    }
  }
  if (part == 6) return styles_[tsTotalCap].get();
  // Parts 3 to 5 are totals. In the cols area they take the caption look of the totals, elsewhere
  // the plain one: acCols part 3 gives tsTotalCap, acRows part 4 tsTotal.
  if (part >= 3 && part <= 5) return styles_[area == acCols ? tsTotalCap : tsTotal].get();
  const bool caption = part == 1;
  switch (area) {
    case acCols:
      return styles_[caption ? tsColsCap : tsCols].get();
    case acRows:
      return styles_[caption ? tsRowsCap : tsRows].get();
    case acData:
    case acDataCols:
      return styles_[caption ? tsDataCap : tsData].get();
    default:
      return styles_[tsData].get();
  }
}

// Merges from the general to the specific: area style, odd rows' style, then the item's own. The
// result lives in mergedStyle_, which the next call fills again, so read it before asking for
// another cell.
TMDTextStyle& TMDTableLayout::GetCellStyle(const TMDConditionEvaluator* evaluator, int32_t area, bool odd,
                                           int32_t index, int32_t part, int32_t kind) {
  TMDStyleMerger merged(*mergedStyle_);
  merged.Add(GetStyleFor(area, kind, false, part));
  // The odd rows' style goes on top of the plain one instead of replacing it, so whatever it
  // leaves unset still shows the plain rows' value.
  if (odd) merged.Add(GetStyleFor(area, kind, true, part));
  if (TMDTableLayoutItem* item = CellItem({area, part, index, kind})) {
    if (part == 1) merged.Add(&item->CaptionStyle());
    if (part == 2) AddItemValueStyles(merged, *item, evaluator);
    if (part >= 3 && part <= 5) merged.Add(&item->TotalStyle());
  }
  if (area == acNone && part == 1) merged.Add(&title_->Style());
  return *mergedStyle_;
}

// Gives a grid cell that stands for an item, worked out from the regions UpdateLayout copied into
// the areas. Data items of a cross table are counted downwards below the rows captions, those of a
// list table along the caption row.
TPoint TMDTableLayout::GetItemReferenceCell(int32_t code, int32_t index) const {
  const auto region = [this](int32_t area, TMDTableRegion part) -> const TGridRect& {
    return GetAreaList(area).Region(part);
  };
  TPoint cell;
  switch (code) {
    case acCols:
      cell = {region(acCols, trCaption).Left + index, region(acCols, trCaption).Top};
      break;
    case acRows:
      cell = {region(acCols, trCaption).Right, region(acRows, trCaption).Top + index};
      break;
    case acData:
      cell = IsCrossTable() ? TPoint{region(acCols, trCells).Right, region(acRows, trCaption).Bottom + index}
                            : TPoint{region(acData, trCaption).Left + index, region(acCols, trCaption).Top};
      break;
    default:
      cell = {region(acDataCols, trCaption).Left + index, region(acCols, trCaption).Top};
      break;
  }
  // A sum of -1, as from a region starting at -1 with index 0, becomes 0, so the lookup gets a
  // cell of the grid's first column or row.
  if (cell.X == -1) cell.X = 0;
  if (cell.Y == -1) cell.Y = 0;
  return cell;
}

// Goes through the reference cell so that the item gets the style its cell would have under the
// current styles mode, odd rows aside.
TMDTextStyle* TMDTableLayout::GetItemAreaStyle(const TMDTableLayoutListEx& area, int32_t index) const {
  const TPoint cell = GetItemReferenceCell(area.Code(), index);
  const TMDCellInfo info = GetCellInfo(cell.X, cell.Y, 0);
  return GetStyleFor(info.Area, info.Kind, false, info.Part);
}

// A selected break answers for itself. Otherwise the item's styles come first and the area style
// last, the reverse of the merging order in GetCellStyle.
IntfPtr<IMDStyleList> TMDTableLayout::GetSelectionStyles() {
  if (selectedBreak_) return selectedBreak_->GetSelectionStyles();
  const TMDCellInfo info = GetCellInfo(Col(), Row(), 0);
  const IntfPtr<IMDStyleList> result = NewStyleList({});
  auto& list = dynamic_cast<TMDStyleList&>(*result);
  if (TMDTableLayoutItem* item = GetSelectedLayoutItem()) {
    if (info.Part == 1) list.Add(&item->CaptionStyle());
    if (info.Part == 2) AddItemValueStyles(list, *item, nullptr);
    if (info.Part >= 3 && info.Part <= 5) list.Add(&item->TotalStyle());
  }
  // Odd is passed as true, so in list mode a data row offers the odd rows' style, not the plain
  // rows' one.
  if (TMDTextStyle* area = GetStyleFor(info.Area, info.Kind, true, info.Part)) list.Add(area);
  return result;
}

IntfPtr<IMDStyleList> TMDTableLayout::GetLayoutStyles() {
  if (selectedBreak_) return selectedBreak_->GetLayoutStyles();
  const int32_t band = GetCellInfo(Col(), Row(), 0).Kind;
  // The row kind doubles as the index of the border style. Clamping sends a negative kind to the
  // header and one above 2 to the totals.
  return NewStyleList({borderStyles_[std::clamp(band, 0, 2)].get()});
}

void TMDTableLayout::DeleteConditionalStyle(const std::string& name) {
  DeleteItemConditionalStyle(GetSelectedLayoutItem(), name);
}

IntfPtr<IMDBasicStyle> TMDTableLayout::GetConditionalStyle(const std::string& name) {
  return FindItemConditionalStyle(GetSelectedLayoutItem(), name);
}

IntfPtr<IMDBasicStyle> TMDTableLayout::AddConditionalStyle(const std::string& name) {
  // The callback makes later edits of the new style reach StyleChanged, just as for the table's
  // own styles.
  return AddItemConditionalStyle(GetSelectedLayoutItem(), name, [this](TMDBasicStyle&) { StyleChanged(); });
}

IntfPtr<IMDStyleList> TMDTableLayout::GetConditionalStyles() { return ItemConditionalStyles(GetSelectedLayoutItem()); }

}  // namespace kuv::Reports
