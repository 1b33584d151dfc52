#include "client/grids/db_grid_ex.h"

#include "client/grids/db_grid_panels.h"
#include "client/methodviews/async_lookup_resolver.h"
#include "client/methodviews/custom_method_view.h"
#include "client/ui/draw_helpers.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/popup_menu.h"
#include "platform/values/stored_value.h"

namespace kuv {

// The TColor $00D9F9FB.
TColor DBGridExFooterColor() { return BlendColors(RGB(251, 249, 217), clBtnFace, 80); }

TDBGridEx::TDBGridEx(TAsyncLookupResolver* resolver)
    : resolver_(resolver ? *resolver : AsyncLookupResolver()), popupMenu_(std::make_unique<TPopupMenu>()) {
  SetColor(clWhite);
  SetFooterColor(DBGridExFooterColor());
  saveItem_ = popupMenu_->Add(std::make_unique<TMenuItem>());
  saveItem_->Caption = "Salvar a ordem das colunas";
  revertItem_ = popupMenu_->Add(std::make_unique<TMenuItem>());
  revertItem_->Caption = "Restaurar a ordem das colunas";
  saveItem_->Visible = revertItem_->Visible = false;
  selectionEffect_.OnChange = rowsEffect_.OnChange = [this] { Invalidate(); };
  resolver_.AddUser();
}

TDBGridEx::~TDBGridEx() {
  SetGrouppingPanel(nullptr);
  resolver_.RemoveUser();
}

void TDBGridEx::SetOptions(TDBGridExOptions options) {
  exOptions_ = options;
  if (ComponentState() & csLoading) return;
  struct TMap {
    TDBGridExOption From;
    THLGridOptions To;
  };
  static constexpr TMap kMap[] = {
      // Multi-select also selects: the selected rows and their panel need it.
      {TDBGridExOption::dgeMultiSelect, dgIndicator | dgMultiSelect},  {TDBGridExOption::dgeEditing, dgEditing | dgTabs},
      {TDBGridExOption::dgeTitles, dgTitles},          {TDBGridExOption::dgeRowSelect, dgRowSelect},
      {TDBGridExOption::dgeColSizing, dgColumnResize}, {TDBGridExOption::dgeAlwaysShowEditor, dgAlwaysShowEditor},
      {TDBGridExOption::dgeFooter, dgFooter},
  };
  THLGridOptions base = TCustomHLGrid::Options();
  for (const TMap& m : kMap) base = (options & Opt(m.From)) ? base | m.To : base & ~m.To;
  TCustomHLGrid::SetOptions(base);
  Invalidate();
}

void TDBGridEx::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  SetBorderWidth(style == TBorderStyle::bsSingle ? 1 : 0);
}

void TDBGridEx::SetCanSaveColumnsOrder(bool value) {
  canSaveColumnsOrder_ = value;
  saveItem_->Visible = revertItem_->Visible = value;
}

void TDBGridEx::SetSelectionEffect(const palgrid::TSelectionEffect& effect) {
  selectionEffect_.SetColor(effect.Color());
  selectionEffect_.SetFontColor(effect.FontColor());
  selectionEffect_.SetBeveled(effect.Beveled());
}

void TDBGridEx::SetRowsEffect(const palgrid::TRowsEffect& effect) {
  rowsEffect_.SetActive(effect.Active());
  rowsEffect_.SetOddColor(effect.OddColor());
  rowsEffect_.SetEvenColor(effect.EvenColor());
}

void TDBGridEx::DataCellLook(TColumn& column, int32_t dataRow, bool highlighted, TCellLook& look) {
  if (highlighted) {
    look = {selectionEffect_.Color(), selectionEffect_.FontColor(), selectionEffect_.Beveled()};
    return;
  }
  if (!rowsEffect_.Active() || column.Has(cvColor)) return;
  // Records count from 1 where the dataset numbers them, else the shown rows do.
  int32_t recNo = DataLink().DataSet()->RecNo();
  int32_t number = recNo > 0 ? recNo : dataRow + 1;
  look.Back = number % 2 ? rowsEffect_.OddColor() : rowsEffect_.EvenColor();
}

void TDBGridEx::SetGrouppingPanel(TDBGridGrouppingPanel* panel) {
  if (panel == grouppingPanel_) return;
  if (grouppingPanel_) grouppingPanel_->grid_ = nullptr;
  grouppingPanel_ = panel;
  if (panel) {
    panel->grid_ = this;
    panel->SetGroupFields(panel->GroupFields());
  }
}

void TDBGridEx::VirtualHook() {
  if (SelectionPanel) SelectionPanel->Refresh();
}

std::string TDBGridEx::LookupTransaction(TField& field) {
  auto* view = dynamic_cast<TkuvCustomMethodView*>(&field.DataSet());
  if (!view || field.FieldKind() != TFieldKind::fkData || field.FieldNo() < 1 ||
      field.FieldNo() > view->ResultFieldCount())
    return {};
  const std::string& source = view->ResultSymbolDef(field.FieldNo() - 1).LookupSource;
  return source.rfind("list:", 0) == 0 ? std::string() : source;  // a fixed list names no transaction
}

std::string TDBGridEx::CellText(TColumn& column, TField* field) {
  if (!field) return {};
  if (field->DataType() == TFieldType::ftMemo)
    return DrawMemo == TgedmMemo::gedmYes ? field->AsString() : std::string("(MEMO)");
  std::string transaction = LookupTransaction(*field);
  if (transaction.empty() || field->IsNull()) return TCustomHLGrid::CellText(column, field);
  std::vector<Variant> key{field->AsVariant()};
  Variant value;
  if (!resolver_.TryGetValue(transaction, key, value)) {
    resolver_.RequestValue(transaction, key);
    requested_.insert(transaction);
    return field->DisplayText();
  }
  std::string text = ValueText(value);  // the display field's stored bytes
  return text.substr(0, text.find('\0'));  // a text's end with its terminator
}

void TDBGridEx::Paint() {
  requested_.clear();
  TCustomHLGrid::Paint();
  if (!requested_.empty() && HandleAllocated()) SetTimer(Handle(), kLookupTimer, kLookupPollMs);
}

void TDBGridEx::WndProc(TMessage& message) {
  if (message.Msg == WM_TIMER && message.WParam == kLookupTimer) {
    for (const std::string& transaction : requested_)
      if (resolver_.IsPending(transaction)) return;
    KillTimer(Handle(), kLookupTimer);
    Invalidate();  // the values have come: the repaint finds them in the cache
    return;
  }
  TCustomHLGrid::WndProc(message);
}

}  // namespace kuv
