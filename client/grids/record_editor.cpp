/*
 * Edits the rows of a record field through a row grid, with a cross-table, nested editors and a
 * detail frame where the fields call for them. SetDataSource and SetFieldName both lead to Bind,
 * which rebuilds these parts in a fixed order. When the roles name group fields, the grid edits
 * the rows of groups_ in place of the record view, and Edited() tells which of the two applies.
 * WriteBack carries the rows into the master record. The flags binding_, exiting_, renumbering_,
 * autoFilling_ and inResize_ keep the editor's own changes from starting its handlers again.
 */
#include "client/grids/record_editor.h"

#include <algorithm>
#include <cmath>

#include "client/frameeditors/frame_unit.h"
#include "client/grids/cross_tab_roles.h"
#include "client/grids/record_editor_glyphs.h"
#include "client/methodframe/field_info_reader.h"
#include "client/methodframe/frame_customization.h"
#include "client/methodinput/method_input.h"
#include "client/methodframe/frame_conditions.h"
#include "client/methodframe/method_frame.h"
#include "client/methodframe/extensions/field_notifications.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/ui/button_inplace_edit.h"
#include "client/ui/document_interfaces.h"
#include "client/ui/enclosing_document.h"
#include "client/ui/fit_rect.h"
#include "client/ui/image_file.h"
#include "platform/controls/open_dialog.h"
#include "platform/controls/input_events.h"
#include "platform/controls/splitter.h"
#include "platform/core/flag_scope.h"
#include "platform/data/data_source.h"
#include "platform/data/database_error.h"
#include "platform/core/stream.h"
#include "platform/graphics/picture_kinds.h"
#include "platform/graphics/screen.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/runtime/macro_caption.h"
#include "server/system/method_view_customizer.h"

namespace kuv {

namespace {
constexpr TColor kRequiredTitleColor = RGB(128, 0, 0);  // maroon
constexpr const char* kMainTab = "Principal";
constexpr const char* kPictureText = "(Imagem)";
// Bind shows the two check buttons when the edited rows have this field.
constexpr const char* kCheckedField = "sys_checked";
constexpr int kMaxDisplayWidth = 30;
// Comes to 0.6 of the editor's client height: an editor 500 high offers the detail frame up to
// 300.
constexpr double kDetailShare = 2 * 0.3;

bool HasField(TDataSet& dataSet, const std::string& name) { return dataSet.FindField(name) != nullptr; }

// A data link whose client's pending value update writes when the dataset
// asks for it (deUpdateRecord, as the dataset posts).
class TPendingLink : public TDataLink {
 public:
  explicit TPendingLink(std::function<void()> update) : update_(std::move(update)) {}

 protected:
  void UpdateData() override { update_(); }

 private:
  std::function<void()> update_;
};

// A data link that reports each change of the current row: another row, or
// a value of its fields.
class TRowChangeLink : public TDataLink {
 public:
  explicit TRowChangeLink(std::function<void()> changed) : changed_(std::move(changed)) {}

 protected:
  // The changed field is not passed on, because ApplyRowRules goes through all columns anyway.
  void RecordChanged(TField*) override { changed_(); }

 private:
  std::function<void()> changed_;
};

}  // namespace

TRecordEditor::TRecordEditor()
    : view_(std::make_unique<TkuvRecordView>()),
      viewSource_(std::make_unique<TDataSource>()),
      masterLink_(std::make_unique<TPendingLink>([this] {
        // The master is asking for pending values. An embedded editor first moves the open cell's
        // text into its row and then writes the rows back; while exiting_ is set a write is
        // already under way and must not start another.
        if (!Embedded || exiting_ || !view_->Active()) return;
        CommitEdits();
        GridExit();
      })),
      rowLink_(std::make_unique<TRowChangeLink>([this] { ApplyRowRules(); })),
      lookups_(std::make_unique<TRecordLookups>(*view_, *view_, [this] { return dataSource_ ? dataSource_->DataSet() : nullptr; })) {
  // Starts on the record view, as there are no groups yet; Bind points the source at Edited() once
  // the roles are known.
  viewSource_->SetDataSet(view_.get());
  rowLink_->SetDataSource(viewSource_.get());
  tabs_.SetParent(this);
  tabs_.SetAlign(TAlign::alTop);
  tabs_.SetVisible(false);
  panel2_.SetParent(this);
  panel2_.SetAlign(TAlign::alClient);
  panel2_.OnResize = [this](TControl*) { Panel2Resize(); };
  CreateToolBar();
  grid_.SetParent(&panel2_);
  grid_.SetAlign(TAlign::alClient);
  using O = TDBGridExOption;
  // With dgeEditing set the editor starts out editable, since ReadOnly() reads this very option.
  grid_.SetOptions((grid_.Options() & ~Opt(O::dgeProportionalColResize)) | Opt(O::dgeColSizing) | Opt(O::dgeEditing));
  grid_.OnEditButtonClick = [this](TCustomHLGrid&) { EditButtonClick(); };
  grid_.OnCustomDrawCell = [this](TDBGridEx&, const TRect& rect, int32_t, TColumn& column, TGridDrawState state,
                                  bool& doDefault) {
    // Title and other fixed cells keep the grid's own drawing.
    if (!(state & gdFixed)) DrawPictureCell(rect, column, doDefault);
  };
  grid_.OnEditLookupValue = [this](TCustomHLGrid& grid, const std::string& text, std::vector<std::string>& values) {
    if (TField* field = grid.SelectedField()) lookups_->EditLookupValue(*field, text, values);
  };
  grid_.OnExit = [this](TCustomHLGrid&) { GridExit(); };
  savedRowHeight_ = grid_.DefaultRowHeight();
  // The cross-table gets functions instead of pointers, because the edited data set and lookups_
  // are replaced at each binding and the master may change.
  TCrossTab::TEditorLinks links;
  links.Edited = [this] { return &Edited(); };
  links.Master = [this] { return dataSource_ ? dataSource_->DataSet() : nullptr; };
  links.QualifiedTransaction = [this](const std::string& lookup) { return lookups_->QualifiedTransaction(lookup); };
  links.Evaluate = [this](const std::string& expression) { return EvaluateExpression(expression); };
  links.Resize = [this] { Panel2Resize(); };
  links.Exited = [this] { GridExit(); };
  // The three fill buttons start hidden and appear when the cross-table asks for them; the bar
  // must then be arranged again.
  links.ShowFillItems = [this] {
    for (TToolButton item : {tbFillColumn, tbFillRow, tbFillAll}) buttons_[item]->SetVisible(true);
    toolBar_.Arrange();
  };
  crossTab_ = std::make_unique<TCrossTab>(*view_, panel2_, std::move(links));
  // Hooked once crossTab_ exists, since the handlers for posting and scrolling call into it.
  HookView();
}

TRecordEditor::~TRecordEditor() {
  // The links go first, so that taking the rest apart neither writes to the master nor applies row
  // rules.
  masterLink_->SetDataSource(nullptr);
  rowLink_->SetDataSource(nullptr);
  panel2_.OnResize = nullptr;  // the panel outlives the controls it resizes
  grid_.OnExit = nullptr;      // and the record view goes before the grid
  // The detail frame and the cross-table both work on view_, so they go before it is closed.
  detail_.reset();
  crossTab_.reset();
  // The grid may be showing the rows that groups_ owns, so it lets go of them before groups_ is
  // dropped.
  grid_.SetDataSource(nullptr);
  groups_.reset();
  view_->Close();
  Destroying();
}

void TRecordEditor::CreateToolBar() {
  toolBar_.SetParent(&panel2_);
  toolBar_.SetAlign(TAlign::alLeft);
  // Indexed by the button number, like buttons_ and the glyphs: a new button needs its hint at the
  // same place as its enumerator.
  constexpr std::string_view hints[kToolButtonCount] = {
      "Inserir",         "Apagar",         "Anterior",      "Próximo"_w,   "Buscar Dados",
      "Preenche Coluna", "Preenche Linha", "Preenche Tudo", "Marcar Todos", "Desmarcar Todos"};
  for (int b = 0; b < kToolButtonCount; ++b) {
    // Sets the fill buttons and the check buttons apart as groups of their own.
    if (b == tbFillColumn || b == tbCheckAll) toolBar_.AddSeparator();
    buttons_[b] = &toolBar_.AddButton(std::string(hints[b]));
    buttons_[b]->SetGlyph(RecordEditorGlyph(b));
  }
  // These wait for what makes them useful: fill methods for the fetch button, the cross-table for
  // the three fill buttons and the sys_checked field for the last two.
  for (TToolButton hidden : {tbFetch, tbFillColumn, tbFillRow, tbFillAll, tbCheckAll, tbUncheckAll})
    buttons_[hidden]->SetVisible(false);
  buttons_[tbInsert]->OnClick = [this](TControl*) { InsertRow(); };
  buttons_[tbDelete]->OnClick = [this](TControl*) { DeleteRow(); };
  buttons_[tbPrior]->OnClick = [this](TControl*) { view_->Prior(); };
  buttons_[tbNext]->OnClick = [this](TControl*) { view_->Next(); };
  buttons_[tbFetch]->OnClick = [this](TControl*) { Fetch(); };
  buttons_[tbFillColumn]->OnClick = [this](TControl*) { crossTab_->FillColumn(); };
  buttons_[tbFillRow]->OnClick = [this](TControl*) { crossTab_->FillRow(); };
  buttons_[tbFillAll]->OnClick = [this](TControl*) { crossTab_->FillAll(); };
  buttons_[tbCheckAll]->OnClick = [this](TControl*) { SetAllChecked(true); };
  buttons_[tbUncheckAll]->OnClick = [this](TControl*) { SetAllChecked(false); };
  toolBar_.Arrange();
}

// These two handlers belong to the record view itself and stay there even when groups exist; those
// for the user's editing are set apart in HookEdited, which can be pointed at another data set.
void TRecordEditor::HookView() {
  view_->AfterPost = [this](TDataSet&) {
    crossTab_->RecordPosted();
    if (OnRecordDataChange) OnRecordDataChange(*viewSource_, FieldName(), nullptr);
  };
  view_->AfterLoadRecordset = [this](TDataSet&) {
    // While binding, BindRoles loads the groups itself, and while exiting the load is the echo of
    // the editor's own write.
    if (groups_ && !binding_ && !exiting_) ReloadGroupRows();
  };
  HookEdited(*view_);
}

// Hooks the data set that the user edits, at first the record view and later perhaps the group
// rows. The handlers hold the editor and reach the rows through Edited(), so the same set serves
// both.
void TRecordEditor::HookEdited(TkuvCustomMethodView& edited) {
  edited.BeforeEdit = [this](TDataSet&) { CheckEdit(); };
  edited.BeforeInsert = [this](TDataSet&) { CheckInsert(); };
  edited.BeforeDelete = [this](TDataSet&) { BeforeDelete(); };
  // The check comes first: a row refused for a missing value raises here and is not numbered.
  edited.BeforePost = [this](TDataSet&) {
    CheckRequired();
    NumberRow();
  };
  edited.OnCalcFields = [this](TDataSet&) { lookups_->CalcFields(); };
  edited.AfterDelete = [this](TDataSet&) { RenumberRows(); };
  edited.AfterScroll = [this](TDataSet& dataSet) {
    // Another group row: its nested rows fill the matrix.
    if (groups_ && !binding_ && !crossTab_->Building()) {
      crossTab_->Build();
      crossTab_->Fill();
    }
    if (OnRecordDataAfterScroll) OnRecordDataAfterScroll(*this, dataSet, FieldName());
  };
}

// The answer changes when BindRoles makes or drops groups_, so ask again after a binding instead
// of keeping the reference.
TkuvCustomMethodView& TRecordEditor::Edited() const {
  if (groups_) return groups_->Rows();
  return *view_;
}

// ---- properties ------------------------------------------------------------------------

void TRecordEditor::SetDataSource(TDataSource* source) {
  // The source is stored even when no field name is known yet; Bind then returns and the later
  // SetFieldName does the work.
  dataSource_ = source;
  masterLink_->SetDataSource(source);
  Bind();
}

void TRecordEditor::SetFieldName(const std::string& name) {
  fieldName_ = name;
  Bind();
}

// The grid's editing option is the one place where the read-only state is kept.
bool TRecordEditor::ReadOnly() const { return (grid_.Options() & Opt(TDBGridExOption::dgeEditing)) == 0; }

void TRecordEditor::SetReadOnly(bool value) {
  // An edit-only editor ignores this call, so a caller that wants both must set read-only first,
  // as BuildTabs does.
  if (editOnly_) return;
  const TDBGridExOptions editing = Opt(TDBGridExOption::dgeEditing);
  grid_.SetOptions(value ? grid_.Options() & ~editing : grid_.Options() | editing);
  view_->ReadOnly = value;
  UpdateButtons();
}

void TRecordEditor::SetEditOnly(bool value) {
  editOnly_ = value;
  UpdateButtons();
}

// Read-only and edit-only each rule out adding and deleting rows, so either one disables both
// buttons.
void TRecordEditor::UpdateButtons() {
  const bool rows = !ReadOnly() && !editOnly_;
  buttons_[tbInsert]->SetEnabled(rows);
  buttons_[tbDelete]->SetEnabled(rows);
}

bool TRecordEditor::Changed() const { return view_->Dirty(); }

namespace {
// A cell editor's drop-down list is open: Enter and Escape close it.
bool ListOpen(TCustomGrid* grid) {
  auto* cell = grid ? dynamic_cast<TButtonInplaceEdit*>(grid->InplaceEditor()) : nullptr;
  return cell && cell->ListVisible();
}
}  // namespace

// Text typed into either grid counts, and so does an open drop-down list with nothing typed, since
// Enter and Escape belong to that list first.
bool TRecordEditor::EditPending() {
  return (grid_.EditorMode() && grid_.DataLink().Modified()) || crossTab_->CellEdited() || ListOpen(&grid_) ||
         ListOpen(crossTab_->Grid());
}

// Both grids may hold a cell not yet taken over; the row grid is asked while its link is active,
// the cross-table in each case. Neither step here posts the row.
void TRecordEditor::CommitEdits() {
  if (grid_.DataLink().Active()) grid_.DataLink().UpdateRecord();
  crossTab_->CommitCell();
}

// ---- binding ------------------------------------------------------------------------------

void TRecordEditor::Bind() {
  // Returns quietly until source, data set and field name are all there, so the setters may come
  // in either order. binding_ turns away a nested call while the parts are half built.
  if (binding_ || !dataSource_ || !dataSource_->DataSet() || FieldName().empty()) return;
  binding_ = true;
  try {
    // The grid lets go of its rows first, so that it does not follow the view through closing and
    // rebuilding.
    grid_.SetDataSource(nullptr);
    // The detail frame shows the record view as well, so it goes before the view is closed;
    // BuildDetailFrame makes a new one at the end.
    detail_.reset();
    splitter_.reset();
    view_->Close();
    view_->SetFieldName(fieldName_);
    view_->SetDataSource(dataSource_);
    if (dataSource_->DataSet()->Active()) view_->Open();
    // The order of the next steps matters. The roles come from the open view's schema and decide
    // what Edited() is; the customisation collects the entry widths that LoadFieldInfo applies;
    // and CreateLookupFields works from the field infos.
    BindRoles();
    LoadModules();
    ApplyCustomization();
    LoadFieldInfo();
    CreateLookupFields();
    // BindRoles left the source empty. It is set again after the lookup fields exist, because
    // creating them closes and reopens the data set.
    viewSource_->SetDataSet(&Edited());
    // An editable record offers an empty row to type into; left untouched it is never posted.
    if (view_->Active() && !ReadOnly() && !editOnly_) view_->AppendOffered();
    grid_.SetDataSource(viewSource_.get());
    BuildColumns();
    LoadFillMethods();
    // Built after the grid's columns, from an open view; a closed one has no rows to spread over a
    // matrix.
    if (view_->Active()) {
      crossTab_->Build();
      crossTab_->Fill();
    }
    BuildDetailFrame();
    // Asked of Edited(), because with groups the check field has to be in the group rows to be of
    // use in the grid.
    const bool checks = HasField(Edited(), kCheckedField);
    buttons_[tbCheckAll]->SetVisible(checks);
    buttons_[tbUncheckAll]->SetVisible(checks);
    toolBar_.Arrange();
  } catch (...) {
    // Cleared on failure too, or each later Bind would return at its first line.
    binding_ = false;
    throw;
  }
  binding_ = false;
}

void TRecordEditor::BindRoles() {
  // The source may still point at the rows of the old groups_, which the next line destroys.
  viewSource_->SetDataSet(nullptr);
  groups_.reset();
  // Gives the record view its handlers back, which an earlier binding with groups had emptied.
  HookEdited(*view_);
  // A closed view has no schema to read, so it gets empty roles and therefore no groups.
  TkuvRecordset* rows = view_->Active() ? view_->GetResultRecordset() : nullptr;
  crossTab_->SetRoles(rows && rows->Schema() ? ReadCrossTabRoles(*rows->Schema()) : TCrossTabRoles{});
  crossTab_->MaxImageSize = MaxImageSize;
  if (!crossTab_->Roles().GroupFields.empty()) {
    groups_ = std::make_unique<TRecordGroups>(*view_, crossTab_->Roles().GroupFields);
    groups_->Reload();
    // The row grid edits the group rows; the matrix edits the nested rows itself.
    for (TDataSet::TDataSetNotifyEvent* event : {&view_->BeforeEdit, &view_->BeforeInsert, &view_->BeforeDelete,
                                                  &view_->BeforePost, &view_->AfterDelete, &view_->AfterScroll,
                                                  &view_->OnCalcFields})
      *event = nullptr;
    // From here on the group rows ask for permission, check required values and number themselves,
    // as the record view does without groups.
    HookEdited(groups_->Rows());
  }
  // The lookups keep the data set they are made with, so they are made anew now that Edited() may
  // mean another one.
  lookups_ = std::make_unique<TRecordLookups>(Edited(), *view_, [this] { return dataSource_ ? dataSource_->DataSet() : nullptr; });
}

void TRecordEditor::ReloadGroupRows() {
  // Without groups there is nothing to reload, so callers need not ask first.
  if (!groups_) return;
  RefreshLookups();
  groups_->Reload();
  crossTab_->Fill();
}

void TRecordEditor::LoadModules() {
  // The host is handed over after loading, so that the modules just loaded get it too.
  modules_.LoadForTransaction(view_->GetTransaction());
  modules_.SetHost(this);
}

// ---- fill methods ------------------------------------------------------------------------------

void TRecordEditor::LoadFillMethods() {
  // The button follows the names given, while fills_ is rebuilt from nothing, so that a second
  // binding does not double the methods.
  buttons_[tbFetch]->SetVisible(!FillMethods.empty());
  fills_.clear();
  for (const std::string& name : FillMethods) {
    std::string key, code, display, data;
    std::unique_ptr<TkuvCustomMethodView> view = view_->CreateLookupView(name, key, code, display, data);
    // The record view is asked first for a view of its own kind; a plain method view on the same
    // transaction takes over when it has none.
    if (!view) {
      view = std::make_unique<TkuvMethodView>();
      view->SetTransaction(name);
    }
    view->ExecMode = 0;  // a fill uses its rows as soon as the call returns
    auto fill = std::make_unique<TFillMethod>(std::move(view));
    ApplyCustomization(fill->View());
    // Asked after the customisation, so that the answer takes in what that did to the parameters.
    fill->NoVisibleParams = TFillMethod::HasNoVisibleParams(fill->View());
    fills_.push_back(std::move(fill));
  }
}

// A fill's modules join the record's own: those keep refusing edits and
// deletes however many fill methods exist. A module file already loaded is
// not loaded twice.
void TRecordEditor::ApplyCustomization(TkuvCustomMethodView& fillView) {
  modules_.JoinForTransaction(fillView.GetTransaction(), view_->GetTransaction());
  modules_.SetHost(this);
  TFrameCustomization customization;
  customization.Registry = grid_.GetLayoutRegistry();
  // Without a registry there is no stored layout to apply, but the modules have been joined by
  // now.
  if (!customization.Registry) return;
  customization.Transaction = fillView.GetTransaction();
  customization.Params = true;
  ApplyFrameCustomization(customization, ViewDefinitions(fillView, true), nullptr, true);
}

// The record's own customisation over its fields. A field the record type
// hides stays hidden, and only an entry's own display width lifts a field
// over the editor's 30 characters.
void TRecordEditor::ApplyCustomization() {
  // Emptied before the early return, so that widths of a former binding do not live on.
  entryWidths_.clear();
  TFrameCustomization customization;
  customization.Registry = grid_.GetLayoutRegistry();
  if (!customization.Registry || !view_->Active()) return;
  customization.Transaction = view_->GetTransaction();
  const TkuvRecordset* rows = view_->GetResultRecordset();
  customization.Params = rows && rows->Schema() && rows->Schema()->GetKind() == 1;
  customization.KeepHidden = true;
  customization.OnFieldCustomized = [this](const TKUVCItem& entry, TField& field) {
    field.ReadOnly = entry.ReadOnly;
    // Keyed by the name in capitals, the form in which ApplyFieldInfo looks it up. A width of 0
    // makes no entry, and the field stays under the common limit.
    if (entry.DisplayWidth > 0) entryWidths_[AnsiUpperCase(field.FieldName())] = entry.DisplayWidth;
  };
  ApplyFrameCustomization(customization, ViewDefinitions(*view_, false), view_.get(), true);
}

void TRecordEditor::Fetch() {
  // Uses the first fill method alone, however many are loaded.
  if (fills_.empty() || !dataSource_ || !dataSource_->DataSet()) return;
  TFillMethod& fill = *fills_.front();
  TDataSet& master = *dataSource_->DataSet();
  // A fill without visible parameters runs once. One that asks for input asks again as long as its
  // view holds exactly one record, so rows can be added one after another; two records, or none,
  // end the loop.
  do {
    // The master is put into edit state before its rows are replaced or added to.
    master.Edit();
    // The parameters are posted when a link field was found in the record view or the master.
    if (TFillMethod::CopyLinkParams(fill.View(), {view_.get(), &master})) TFillMethod::PostParams(fill.View());
    if (fill.NoVisibleParams) {
      fill.View().RefreshView();
    } else {
      auto* asked = dynamic_cast<TkuvMethodView*>(&fill.View());
      // A cancelled input ends the fetch; rows of earlier rounds have been written back already. A
      // view that is no method view cannot ask for input and ends it as well.
      if (!asked || !ShowMethodInput(*asked, true, nullptr, false, false, true, EnclosingDocument(*this), nullptr))
        return;
    }
    Invalidate();
    try {
      fill.Fill(*view_);
    } catch (...) {
      // Rows added before the failure are still shown and written back, and then the error goes
      // on.
      FinishFetch();
      throw;
    }
    FinishFetch();
  } while (!fill.NoVisibleParams && fill.View().RecordCount() == 1);
}

// The rows an embedded editor shows go into the master record as soon as
// the focus leaves its grids; the master's change that this makes is the
// editor's own and loads nothing back.
void TRecordEditor::GridExit() {
  if (!Embedded || !view_->Active()) return;
  // Raised for the length of the write. MF_FIELDCHANGED, AfterLoadRecordset and the master link
  // all test it, and so leave the rows alone.
  TFlagScope exiting(exiting_);
  view_->WriteBack();
}

void TRecordEditor::FinishFetch() {
  // The groups and the matrix take up the fetched rows first; the write follows, and the new row
  // is appended last so that it comes after what was written.
  ReloadGroupRows();
  view_->WriteBack();
  if (!editOnly_) view_->Append();
}

void TRecordEditor::AutoFetch() {
  // Runs when there is exactly one fill and it needs no input: with two there would be a choice to
  // make, and with visible parameters a dialog would open unasked.
  if (fills_.size() != 1 || !fills_.front()->NoVisibleParams) return;
  // Only an empty record fetches: the message comes whenever the frame
  // shows its lists, and the fetch replaces the rows a record holds.
  if (!view_->Active() || view_->GetResultRecordset()->RecordCount() > 0) return;
  view_->ClearRows();
  Fetch();
}

void TRecordEditor::AutoFill() {
  // Filling changes fields, and each change may lead back here through DataChange or
  // MF_FIELDCHANGED; the flag stops that circle.
  if (autoFilling_ || !dataSource_ || !dataSource_->DataSet()) return;
  TFlagScope running(autoFilling_);
  TDataSet* master = dataSource_->DataSet();
  // The first fill that needs no input and finds its link parameters is taken, in the order of
  // FillMethods. With groups, the current group row is a source of parameters beside the master.
  TFillMethod* chosen = nullptr;
  for (const auto& fill : fills_)
    if (fill->NoVisibleParams &&
        (groups_ ? TFillMethod::CopyLinkParams(fill->View(), {master, &groups_->Rows()})
                 : TFillMethod::CopyLinkParams(fill->View(), {master}))) {
      chosen = fill.get();
      break;
    }
  // Without a suitable fill the rows stay as they are.
  if (!chosen) return;
  TFillMethod::PostParams(chosen->View());
  chosen->View().RefreshView();
  Invalidate();
  // Shared by success and failure: the view catches up with its changed rows and goes to the first
  // before the groups and the matrix are read from it.
  auto finish = [this] {
    view_->ResyncRows();
    view_->First();
    ReloadGroupRows();
  };
  try {
    chosen->Fill(*view_);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TRecordEditor::LoadFieldInfo() {
  infos_.clear();
  TFieldInfoReader reader;
  // The reader is given the record's name, the owner's event and the modules, so both can change
  // an info before it is stored.
  reader.RecordName = FieldName();
  if (OnGetRecordFieldInfo)
    reader.OnGetRecordFieldInfo = [this](std::string& record, TFieldInfo& info) {
      OnGetRecordFieldInfo(*this, record, info);
    };
  reader.PrepareFieldInfo = [this](TFieldInfo& info) {
    // An info without a field in the edited rows is not shown to the modules, as they are told of
    // the field along with it.
    if (TField* field = Edited().FindField(info.Name)) NotifyFieldInfo(modules_, info, *field);
  };
  reader.ViewTransaction = Edited().GetTransaction();
  for (int32_t i = 0; i < Edited().ResultFieldCount(); ++i) {
    TFieldInfo info = reader.Read(Edited().ResultSymbolDef(i));
    reader.Prepare(info);
    infos_.push_back(std::move(info));
  }
  // Stable, so that fields of equal order stay as the result has them. It must come before the
  // search below, which takes the first match as the lowest order.
  std::stable_sort(infos_.begin(), infos_.end(), [](const TFieldInfo& a, const TFieldInfo& b) { return a.Order < b.Order; });
  // With orders 1, 2, 5 and 7 and the style on 5, splitOrder_ becomes 5: fields 1 and 2 go into
  // grid columns, 5 and 7 into the detail frame. Without such a field it is -1 and there is no
  // detail frame.
  auto split = std::find_if(infos_.begin(), infos_.end(), [](const TFieldInfo& info) { return info.GroupStyle == 4; });
  splitOrder_ = split == infos_.end() ? -1 : split->Order;
  ApplyFieldInfo();
}

// Carries the infos over to the live fields. It runs again after the fields are recreated, so it
// must give the same result each time.
void TRecordEditor::ApplyFieldInfo() {
  for (const TFieldInfo& info : infos_)
    if (TField* field = Edited().FindField(info.Name)) {
      field->Visible = info.Visible != 0;
      field->ReadOnly = info.ReadOnly != 0;
      field->Required = info.Required != 0;
      field->SetDisplayLabel(info.Caption);
      const auto entry = entryWidths_.find(AnsiUpperCase(field->FieldName()));
      // A field 50 wide is cut to 30, one of 12 stays at 12; a customisation entry of 45 replaces
      // either.
      const int32_t own = std::min(field->DisplayWidth(), kMaxDisplayWidth);
      field->SetDisplayWidth(entry != entryWidths_.end() ? entry->second : own);
    }
}

// ---- lookups -------------------------------------------------------------------------------------

void TRecordEditor::CreateLookupFields() {
  TkuvCustomMethodView& edited = Edited();
  const bool any = std::any_of(infos_.begin(), infos_.end(), [](const TFieldInfo& info) { return info.HasLookup; });
  // The fields stay over reopening: their change handlers drive the lookups and the cross-table.
  if ((!any && !crossTab_->HasAxes()) || !edited.Active()) return;
  // The data set is closed while its fields are replaced and lookup fields are added, and opened
  // again at the end.
  edited.Close();
  edited.RecreatePersistentFields();
  // The recreated fields are new objects, so visibility, captions and widths have to be set once
  // more.
  ApplyFieldInfo();
  lookups_->CreateFields(infos_, groups_ ? groups_->Fields() : std::vector<std::string>{});
  // Set on data fields alone: lookup fields follow their keys, and their typed text goes through
  // OnSetText below.
  for (int32_t i = 0; i < edited.FieldCount(); ++i)
    if (edited.Fields(i).FieldKind() == TFieldKind::fkData)
      edited.Fields(i).OnChange = [this](TField& field) { DataChange(field); };
  // A lookup field is named "Lookup" plus the name of its key field; BuildColumns and
  // EditButtonClick find it by the same rule.
  for (const TFieldInfo& info : infos_)
    if (TField* lookup = edited.FindField("Lookup" + info.Name))
      lookup->OnSetText = [this](TField& field, const std::string& text) { lookups_->SetLookupText(field, text); };
  edited.Open();
  RefreshLookups();
}

void TRecordEditor::RefreshLookups() {
  // Stays empty when the owner has no handler, so Refresh is not given a function that would call
  // nothing.
  TRecordLookups::TOnGetLookupData ask;
  if (OnGetLookupData)
    ask = [this](const std::string& fieldName, TkuvCustomMethodView& data) { return OnGetLookupData(*this, fieldName, data); };
  lookups_->Refresh(ask);
}

void TRecordEditor::DataChange(TField& field) {
  // The lookups follow the new value first, as the matrix built further down may show them.
  lookups_->FieldChanged(field);
  if (groups_) crossTab_->CopyToGroup(field);
  // The matrix's own edits of the nested rows do not rebuild it under the user's hands.
  if (binding_ || !crossTab_->HasAxes() || crossTab_->Busy() || field.FieldKind() != TFieldKind::fkData) return;
  crossTab_->Build();
  // Build may leave no grid, and then there is neither a matrix to fill nor a reason to fetch
  // rows.
  if (!crossTab_->Grid()) return;
  crossTab_->Fill();
  // The changed field may be a link parameter of a fill method, so the rows are looked for again.
  AutoFill();
}

const TFieldInfo* TRecordEditor::InfoOfField(const std::string& fieldName) const {
  TField* field = Edited().FindField(fieldName);
  // A grid column may stand on the lookup field: "LookupCITY" with the key field CITY leads to the
  // info of CITY.
  if (field && field->LookupDataSet && !field->KeyFields.empty()) return InfoOf(field->KeyFields);
  return InfoOf(fieldName);
}

// The answer points into infos_ and is void once LoadFieldInfo runs again; null means that no info
// has the name.
const TFieldInfo* TRecordEditor::InfoOf(const std::string& name) const {
  for (const TFieldInfo& info : infos_)
    if (AnsiSameText(info.Name, name)) return &info;
  return nullptr;
}

// A name is looked up in the current edited row or in the master, depending on how the expression
// refers to it. A missing field or a closed data set counts as null and raises nothing.
bool TRecordEditor::EvaluateExpression(const std::string& expression) {
  TFrameConditions conditions;
  conditions.FieldValue = [this](const std::string& name) {
    TField* field = Edited().Active() ? Edited().FindField(name) : nullptr;
    return field ? field->AsVariant() : Variant::Null();
  };
  conditions.ParentFieldValue = [this](const std::string& name) {
    TDataSet* master = dataSource_ ? dataSource_->DataSet() : nullptr;
    TField* field = master && master->Active() ? master->FindField(name) : nullptr;
    return field ? field->AsVariant() : Variant::Null();
  };
  return conditions.Evaluate(expression);
}

void TRecordEditor::BuildColumns() {
  THLGridColumns& columns = grid_.Columns();
  columns.BeginUpdate();
  columns.Clear();
  bool pictures = false;
  // A column takes at most the editor's width less 10, so 290 in an editor 300 wide. Before the
  // editor has a size this is not positive, and no limit applies.
  const int maxWidth = ClientRect().Width() - 10;
  for (TFieldInfo& info : infos_) {
    // Record fields get a tab and an editor of their own in BuildTabs.
    if (info.DataType == kTypeRecord) continue;
    bool visible = info.Visible != 0;
    // An expression replaces the fixed flag, so it can show a field that is marked hidden as well
    // as hide a visible one.
    if (!info.VisibleExpression.empty()) visible = EvaluateExpression(info.VisibleExpression);
    // Fields from the split on belong to the detail frame.
    if (!visible || (splitOrder_ >= 0 && info.Order >= splitOrder_)) continue;
    if (groups_ && std::none_of(groups_->Fields().begin(), groups_->Fields().end(),
                                [&](const std::string& name) { return AnsiSameText(name, info.Name); }))
      continue;  // the row grid of groups shows the group fields alone
    // Where there is a lookup field the column shows it in place of the key, so the user sees the
    // text and not the stored value.
    TField* lookup = Edited().FindField("Lookup" + info.Name);
    TField* field = lookup ? lookup : Edited().FindField(info.Name);
    TColumn& column = columns.Add();
    column.SetFieldName(field ? field->FieldName() : info.Name);
    column.ColumnCode = info.LookupCodeField;
    if (lookup && lookups_->IsFiltered(*lookup)) column.SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    const int width = column.DefaultWidth() + 4;
    column.SetWidth(maxWidth > 0 ? std::min(width, maxWidth) : width);
    column.SetReadOnly(ColumnReadOnly(info));
    TCanvasFont title = column.Title().Font();
    title.Color = info.Required ? kRequiredTitleColor : clBlack;
    column.Title().SetFont(title);
    column.Title().SetCaption(ExpandMacroCaption(info.Caption));
    if (info.DataType == kTypeBlob) {
      pictures = true;
      column.SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
      // The raw bytes of a picture must not appear as cell text; DrawPictureCell paints the
      // picture itself.
      if (field) field->OnGetText = [](TField&, std::string& text, bool) { text = kPictureText; };
    }
  }
  columns.EndUpdate();
  // After the batch: placing the sub-editors realigns the grid, which must
  // not meet the columns half rebuilt.
  BuildTabs();
  // Doubled from the height saved in the constructor, not from the present one, so that building
  // the columns again does not double it again.
  grid_.SetDefaultRowHeight(pictures ? savedRowHeight_ * 2 : savedRowHeight_);
}

bool TRecordEditor::ColumnReadOnly(const TFieldInfo& info) {
  // The flag counts when there is no expression; otherwise the expression alone decides, even for
  // a field marked read-only.
  if (info.EnabledExpression.empty()) return info.ReadOnly != 0;
  return !EvaluateExpression(info.EnabledExpression);
}

void TRecordEditor::ApplyRowRules() {
  // During binding the columns and infos do not match yet, and a closed data set has no row to
  // judge by.
  if (binding_ || !Edited().Active()) return;
  THLGridColumns& columns = grid_.Columns();
  for (int32_t c = 0; c < columns.Count(); ++c) {
    TColumn& column = columns.Items(c);
    const TFieldInfo* info = InfoOfField(column.FieldName());
    // Columns without an expression keep what BuildColumns gave them, as their state does not
    // depend on the row.
    if (!info || info->EnabledExpression.empty()) continue;
    const bool readOnly = ColumnReadOnly(*info);
    // Set on a real change alone, since this runs with each change of the row or of a value.
    if (column.ReadOnly() != readOnly) column.SetReadOnly(readOnly);
  }
}

// ---- nested records ------------------------------------------------------------------------

void TRecordEditor::BuildTabs() {
  // shown_ and nested_ hold plain pointers to the editors that subEditors_ owns, so they are
  // emptied before it.
  shown_ = nullptr;
  nested_.clear();
  subEditors_.clear();
  tabs_.Links().Clear();
  for (const TFieldInfo& info : infos_) {
    if (info.DataType != kTypeRecord) continue;
    if (!info.VisibleExpression.empty() && !EvaluateExpression(info.VisibleExpression)) continue;
    const bool readOnly = !info.EnabledExpression.empty() && !EvaluateExpression(info.EnabledExpression);
    // The main tab comes with the first record field; a record without such fields has no links at
    // all.
    if (tabs_.Links().Count() == 0) {
      TLink* main = tabs_.Links().Add();
      main->SetCaption(kMainTab);
      main->OnClick = [this](TLink*) { ShowTab({}); };
    }
    const std::string name = info.Name;
    TLink* link = tabs_.Links().Add();
    link->SetCaption(ExpandMacroCaption(info.Caption));
    link->OnClick = [this, name](TLink*) { ShowTab(name); };
    // The nested editor shows this field, so it is hidden among the edited fields.
    if (TField* field = Edited().FindField(name)) field->Visible = false;
    auto sub = std::make_unique<TRecordEditor>();
    sub->SetVisible(false);
    sub->SetParent(&panel2_);
    sub->SetAlign(TAlign::alClient);
    // This call just stores the source, as the field name is still empty; the next one binds. The
    // nested editor then builds tabs for its own record fields in the same way.
    sub->SetDataSource(viewSource_.get());
    sub->SetFieldName(name);
    sub->OnRecordDataChange = OnRecordDataChange;
    // Read-only has to come before edit-only, because SetReadOnly does nothing once the latter is
    // set.
    sub->SetReadOnly(readOnly);
    if (AnsiUpperCase(info.Options).find("EDITONLY") != std::string::npos) sub->SetEditOnly(true);
    nested_.push_back({name, link->Caption(), sub.get()});
    subEditors_.push_back(std::move(sub));
  }
  // One record field makes two links and shows no tabs here: Panel2Resize decides whether it fits
  // beside the grid. From two record fields on the tabs are shown.
  tabs_.SetVisible(tabs_.Links().Count() > 2);
}

TRecordEditor* TRecordEditor::SubEditor(const std::string& fieldName) const {
  for (const TNestedTab& tab : nested_)
    if (AnsiSameText(tab.FieldName, fieldName)) return tab.Editor;
  return nullptr;
}

// The first link with this caption is clicked; an unknown caption does nothing.
void TRecordEditor::ClickTab(const std::string& caption) {
  for (int i = 0; i < tabs_.Links().Count(); ++i)
    if (tabs_.Links().GetLink(i)->Caption() == caption) return tabs_.Links().GetLink(i)->Click();
}

void TRecordEditor::ShowTab(const std::string& fieldName) {
  if (shown_) shown_->SetVisible(false);
  // An empty name means the main tab. A name without an editor gives null too and so leads back to
  // the grid.
  shown_ = fieldName.empty() ? nullptr : SubEditor(fieldName);
  grid_.SetVisible(!shown_);
  if (detail_) detail_->SetVisible(!shown_);
  if (shown_) shown_->SetVisible(true);
}

namespace {
// The grid's height for its titles, one data row, its footer and a scroll bar.
int OneRowHeight(TDBGridEx& grid) {
  // With a frame of 4, a scroll bar of 17, one footer, rows of 20 and a title of 22 this gives 21,
  // then 61, then 83.
  int height = grid.Height() - grid.ClientRect().Height() + Screen().ScrollBarWidth;
  height += (grid.FooterRows() + 1) * grid.DefaultRowHeight();
  for (int32_t r = 0; r < grid.TitleOffset(); ++r) height += grid.RowHeights(r);
  return height;
}

int ColumnsWidth(TDBGridEx& grid) {
  int sum = 0;
  for (int c = 0; c < grid.Columns().Count(); ++c) sum += grid.Columns().Items(c).Width();
  return sum;
}
}  // namespace

// The tool bar, the row grid's columns and its scroll bar.
int32_t TRecordEditor::RowsWidth() {
  int32_t width = toolBar_.Width() + Screen().ScrollBarWidth;  // the tool bar stands left of the grid
  for (int32_t c = 0; c < grid_.ColCount(); ++c) width += grid_.ColWidths(c);
  return width;
}

int32_t TRecordEditor::ShownWidth() {
  const bool crossTab = crossTab_->Container() && crossTab_->Container()->Visible();
  // What the editor and the panel lose to their borders, added because the other parts are
  // measured inside them.
  const int32_t borders = Width() - ClientRect().Width() + panel2_.Width() - panel2_.ClientRect().Width();
  return RowsWidth() + (crossTab ? crossTab_->ShownWidth() : 0) + borders;
}

void TRecordEditor::ResizeCrossTab() {
  TWinControl* container = crossTab_->Container();
  if (!container) return;
  const int client = panel2_.ClientRect().Width(), rows = RowsWidth();
  // With 1000 to share, 300 for the rows and 500 for the matrix, the matrix gets the remaining
  // 700. With 700 the two do not fit, and each gets half.
  const int width = client >= rows + crossTab_->ShownWidth() ? client - rows : client / 2;
  container->SetBounds(client - width, 0, width, panel2_.ClientRect().Height());
}

// Two lines of fields and a scroll bar.
int32_t TRecordEditor::DetailLeastHeight() const { return 2 * savedRowHeight_ + Screen().ScrollBarWidth; }

int32_t TRecordEditor::LeastHeight() {
  // The first difference is what stands outside the panel, such as the tabs and borders;
  // grid_.Top() adds what lies above the grid inside it.
  int32_t least = Height() - panel2_.ClientRect().Height() + grid_.Top() + OneRowHeight(grid_);
  if (detail_) least += splitter_->Height() + DetailLeastHeight();
  return least;
}

// The detail frame takes its share of the height, no more than its fields
// need, leaving the grid a data row; short of room it keeps two lines and
// scrolls its fields, so that no part is left without a pixel.
void TRecordEditor::FitDetailFrame() {
  if (!detail_) return;
  const int client = panel2_.ClientRect().Height(), width = panel2_.ClientRect().Width(), bar = splitter_->Height();
  const int share = static_cast<int>(std::lround(ClientRect().Height() * kDetailShare));
  const int least = DetailLeastHeight();
  const int fields = detail_->ContentHeight() + detail_->Margins.Top;
  // In a height of 600, with fields of 200, a bar of 7 and 83 for the grid, the share is 360 and
  // the room 510, so the frame takes the 200 it needs. In 120 the room is 30, and the least
  // height, 57 for rows of 20 and a scroll bar of 17, wins.
  const int height = std::max(least, std::min({share, fields, client - bar - OneRowHeight(grid_)}));
  detail_->SetBounds(0, client - height, width, height);
  splitter_->SetBounds(0, client - height - bar, width, bar);
}

void TRecordEditor::Panel2Resize() {
  // Placing the parts resizes the panel's contents and may call this again, which inResize_ stops.
  // Without a data source the grid is being bound and has no columns to measure.
  if (inResize_ || !grid_.DataSource()) return;
  TFlagScope resizing(inResize_);
  FitDetailFrame();
  ResizeCrossTab();
  // A single nested record may stand beside the grid; with several, the tabs choose one at a time.
  if (nested_.size() != 1) return;
  TRecordEditor& sub = *nested_.front().Editor;
  auto columnsWidth = ColumnsWidth;
  const int bar = Screen().ScrollBarWidth, client = panel2_.ClientRect().Width();
  const int gridLeft = grid_.Left();
  // The width each side would like: its columns, a scroll bar and 4 for the edges, for the nested
  // editor also what lies left of its grid.
  const int a = bar + 4 + columnsWidth(grid_);
  const int b = sub.Grid().Left() + bar + 4 + columnsWidth(sub.Grid());
  // The tabs come when there is less than half the wanted width. With 30 left of the grid, 200 for
  // a and 250 for b, 480 are wanted: 200 to share brings the tabs, 240 does not.
  if (2 * client < gridLeft + a + b) {
    tabs_.SetVisible(true);
    sub.SetAlign(TAlign::alClient);
    sub.SetVisible(shown_ == &sub);
  } else {
    tabs_.SetVisible(false);
    // In the same example 300 to share gives the grid 300 / 480 * 200 = 125 after its 30 on the
    // left, and the nested editor the other 145.
    const int width = static_cast<int>(std::lround(client - (double(client) / (gridLeft + a + b) * a + gridLeft)));
    sub.SetAlign(TAlign::alRight);
    sub.SetBounds(client - width, 0, width, panel2_.ClientRect().Height());
    sub.SetVisible(true);
    grid_.SetVisible(true);
  }
}

// ---- the detail frame ------------------------------------------------------------------------

void TRecordEditor::BuildDetailFrame() {
  // No split field means no detail frame, and a closed view has no fields to show in one.
  if (splitOrder_ < 0 || !view_->Active()) return;
  detail_ = std::make_unique<TkuvMethodFrame>();
  detail_->SetParent(&panel2_);
  detail_->SetViewType(TViewType::vtFields);
  // Copied into the handler by value, so the frame keeps the split it was made with even if infos
  // are read again.
  const int32_t split = splitOrder_;
  detail_->OnGetFieldInfo = [split](TCustomMethodFrame&, TFieldInfo& info) {
    // Fields before the split are columns of the grid already; one hidden for another reason stays
    // hidden.
    info.Visible = info.Visible && info.Order >= split ? 1 : 0;
  };
  detail_->SetCompact(true);
  detail_->AutoSize = false;  // its height is the editor's to share out
  detail_->SetAlign(TAlign::alBottom);
  // The frame works on the same record view as the grid, so both show the same row. The handler
  // above is in place by now, so it has a say in the fields from the start.
  detail_->SetMethodView(view_.get());
  splitter_ = std::make_unique<TSplitter>();
  splitter_->SetParent(&panel2_);
  splitter_->SetAlign(TAlign::alBottom);
  splitter_->SetBounds(0, 0, panel2_.Width(), 7);
  // Gives the new frame and its splitter their real heights; the bounds set above are a start.
  Panel2Resize();
}

// ---- the ellipsis of a column ------------------------------------------------------------------

void TRecordEditor::EditButtonClick() {
  TColumn* column = grid_.SelectedColumn();
  // The column may stand on the lookup field, so the info is found by way of its key.
  const TFieldInfo* info = column ? InfoOfField(column->FieldName()) : nullptr;
  if (!info) return;
  TField* field = Edited().FindField(info->Name);
  TField* lookup = Edited().FindField("Lookup" + info->Name);
  // A filtered lookup opens its filter at the mouse position, unless the field has a custom
  // lookup, which goes before it.
  if (!info->CustomLookup && lookup && lookups_->IsFiltered(*lookup)) {
    const TPoint at = CursorPos();
    return lookups_->ShowFilter(*lookup, at.X, at.Y, Width());
  }
  if (info->CustomLookup) {
    // The row is put into edit state first, so that the owner's handler and the modules can write
    // into its fields.
    Edited().Edit();
    if (OnRecordLookupButtonClick) OnRecordLookupButtonClick(*this, FieldName(), *info, field);
    if (field) NotifyLookupButton(modules_, *info, *field);
    return;
  }
  if (field && field->IsBlob()) LoadPicture(*field);
}

// A picture column's cell shows the field's picture, fitted into the cell
// below a margin of 4 and beside margins of 2, in place of its text.
void TRecordEditor::DrawPictureCell(const TRect& rect, TColumn& column, bool& doDefault) {
  const TFieldInfo* info = InfoOfField(column.FieldName());
  TField* field = column.Field();
  if (!info || info->DataType != kTypeBlob || !field) return;
  // Turned off before the picture is read: if that fails the cell shows the plain background, not
  // the field's text.
  doDefault = false;
  TCanvas& canvas = grid_.Canvas();
  canvas.Brush = {clWindow, TBrushStyle::bsSolid};
  canvas.FillRect(rect);
  // A null field gives no bytes.
  const std::string bytes = field->IsNull() ? std::string() : field->AsString();
  std::unique_ptr<TGraphic> picture = CreateGraphic(SniffGraphicClass(bytes));
  if (!picture) return;  // no picture the platform reads: the cell stays empty
  TMemoryStream stream(bytes);
  try {
    picture->LoadFromStream(stream);
  } catch (const Exception&) {  // a broken picture draws nothing, as an unknown one
    return;
  }
  if (picture->Empty()) return;
  const TRect inner{rect.Left + 2, rect.Top + 4, rect.Right - 2, rect.Bottom};
  const TRect box = FitRect(picture->Width(), picture->Height(), inner.Left, inner.Top, inner.Width(), inner.Height());
  TDeviceContext& dc = *canvas.Handle();
  // The clipping to this cell must be undone afterwards, or the next cells would be cut off by it.
  dc.SaveDC();
  dc.IntersectClipRect(inner);
  picture->Draw(dc, box);
  dc.RestoreDC();
}

void TRecordEditor::LoadPicture(TField& field) {
  TOpenDialog dialog;
  dialog.Title = "Abrir Imagem";
  dialog.Filter = "Imagens |*.BMP;*.JPG;*.GIF;*.IMG;*.WMF;*.ICO";
  if (!dialog.Execute()) return;
  LoadImageFile(dialog.FileName);  // only a file that loads as a picture is stored; others raise
  // The file's own bytes are stored, so the picture keeps its format.
  const std::string bytes = ReadFileBytes(dialog.FileName);
  // A row already being edited or inserted is left in that state.
  if (Edited().State() != TDataSetState::dsEdit && Edited().State() != TDataSetState::dsInsert) Edited().Edit();
  field.SetAsString(bytes);
}

// ---- rows -------------------------------------------------------------------------------------

const TFieldInfo* TRecordEditor::RowNumberField() const {
  // A row number is the first auto-increment field that is both visible and read-only; without
  // one, rows are neither numbered nor renumbered.
  for (const TFieldInfo& info : infos_)
    if (info.DataType == kTypeAutoInc && info.Visible && info.ReadOnly) return &info;
  return nullptr;
}

void TRecordEditor::CheckRequired() {
  for (const TFieldInfo& info : infos_) {
    // A hidden field is passed over, as the user could not fill it in, and a nested record checks
    // its own rows.
    if (!info.Required || !info.Visible || info.DataType == kTypeRecord) continue;
    TField* field = Edited().FindField(info.Name);
    if (field && field->IsNull()) RequiredFieldError(ExpandMacroCaption(info.Caption));
  }
}

void TRecordEditor::NumberRow() {
  const TFieldInfo* number = RowNumberField();
  // While RenumberRows is at work it sets the numbers itself, and its posts come through here as
  // well.
  if (!number || renumbering_) return;
  TField& field = Edited().FieldByName(number->Name);
  // A number already there is kept. The third row of a record gets 3.
  if (field.IsNull()) field.SetAsInteger(Edited().RecordCount());  // the appended row counts already
}

void TRecordEditor::RenumberRows() {
  // The owner hears of the delete even when the rows have no number field.
  if (OnRecordDataDelete) OnRecordDataDelete(*this, FieldName(), nullptr);
  const TFieldInfo* number = RowNumberField();
  if (!number) return;
  const int32_t recNo = Edited().RecNo();
  Edited().DisableControls();
  // Lets the edits below pass without asking the modules and without numbering a second time.
  renumbering_ = true;
  try {
    for (Edited().First(); !Edited().Eof(); Edited().Next()) {
      Edited().Edit();
      // Rows 1, 2, 3 without the second become 1 and 2.
      Edited().FieldByName(number->Name).SetAsInteger(Edited().RecNo());
      Edited().Post();
    }
  } catch (...) {
    renumbering_ = false;
    Edited().EnableControls();
    throw;
  }
  renumbering_ = false;
  // Returns to the place of the deleted row; if that was the last one, the limit leads to the new
  // last row.
  if (recNo > 0 && Edited().RecordCount() > 0) Edited().SetRecNo(std::min(recNo, Edited().RecordCount()));
  Edited().EnableControls();
}

// Made for each call over the present Edited(), so it does not hold on to rows of an earlier
// binding.
IntfPtr<IMFEFields> TRecordEditor::FieldsAdapter() { return IntfPtr<IMFEFields>(new TFieldsAdapter(Edited(), *this)); }

void TRecordEditor::CheckEdit() {
  // The editor's own renumbering and binding are not the user's edits and are not put before the
  // modules.
  if (renumbering_ || binding_) return;
  if (!modules_.AllowEdit(FieldsAdapter().get())) throw Exception(std::string(kEditRefused));
}

void TRecordEditor::CheckInsert() {
  // Binding is let through, since it may offer a row of its own.
  if (editOnly_ && !binding_) Abort();
}

void TRecordEditor::BeforeDelete() {
  if (editOnly_) Abort();
  if (OnRecordBeforeDataDelete) OnRecordBeforeDataDelete(*this, FieldName(), *view_);
  if (!modules_.AllowDelete(FieldsAdapter().get())) throw Exception(std::string(kDeleteRefused));
  // Last of all, so that a delete refused above leaves the nested rows of the group in place.
  if (groups_) groups_->DeleteNestedRows();
}

void TRecordEditor::InsertRow() { Edited().Append(); }

void TRecordEditor::DeleteRow() {
  if (Edited().RecordCount() > 0) Edited().Delete();
}

void TRecordEditor::SetAllChecked(bool checked) {
  if (!HasField(Edited(), kCheckedField)) return;
  // An edit still open is settled first, before the loop leaves its row.
  Edited().CheckBrowseMode();
  // The loop ends behind the last row, so the place is noted here and taken up again while the
  // controls are still disabled.
  const int32_t recNo = Edited().RecNo();
  Edited().DisableControls();
  for (Edited().First(); !Edited().Eof(); Edited().Next()) {
    Edited().Edit();
    Edited().FieldByName(kCheckedField).SetAsBoolean(checked);
    Edited().Post();
  }
  if (recNo > 0) Edited().SetRecNo(recNo);
  Edited().EnableControls();
}

void TRecordEditor::ReevaluateExpressions() {
  const bool dynamic = std::any_of(infos_.begin(), infos_.end(), [](const TFieldInfo& info) {
    return !info.VisibleExpression.empty() || !info.EnabledExpression.empty();
  });
  // Without expressions nothing can have changed, and rebuilding would cost the nested editors
  // their state.
  if (!dynamic) return;
  LoadFieldInfo();
  BuildColumns();
}

// ---- the host of modules -----------------------------------------------------------------------

int32_t TRecordEditor::QueryInterface(const TGUID& iid, void** obj) {
  if (iid == IMethodFrameHost::IID || iid == IID_IInterface) {
    *obj = static_cast<IMethodFrameHost*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

bool TRecordEditor::GetInterface(const TGUID& iid, void** obj) {
  // Answers for the host interface here; other ids are left to the control.
  if (iid == IMethodFrameHost::IID) return QueryInterface(iid, obj) == S_OK;
  return TCustomControl::GetInterface(iid, obj);
}

// The document itself is what modules get of it.
void TRecordEditor::GetApplication(IInterface** application) { *application = EnclosingDocument(*this).Detach(); }

// Detach passes the adapter's reference on to the caller, who must release it.
void TRecordEditor::GetFields(IMFEFields** fields) { *fields = FieldsAdapter().Detach(); }

// ---- messages -----------------------------------------------------------------------------------

void TRecordEditor::WndProc(TMessage& message) {
  if (message.Msg == WM_KUV_FILTERKEYS()) {
    TColumn* column = grid_.SelectedColumn();
    const TFieldInfo* info = column ? InfoOfField(column->FieldName()) : nullptr;
    // A result of 1 is the answer for a column whose field keeps its case; for the others the
    // control decides.
    if (info && info->KeepCase) return void(message.Result = 1);
    return TCustomControl::WndProc(message);
  }
  switch (message.Msg) {
    case MF_FIELDCHANGED: {
      auto* field = reinterpret_cast<TField*>(message.WParam);
      if (field && AnsiSameText(field->FieldName(), FieldName())) {
        // The record field itself changed in the master, so its rows are loaded anew, unless the
        // change is the editor's own write.
        if (view_->Active() && !exiting_) view_->LoadFromMaster();
      } else if (field) {
        // Another field of the master may be a link parameter of a fill method, so the rows are
        // looked for again.
        AutoFill();
      }
      return;
    }
    case MF_LOADLIST:
      // The lists are renewed before the fetch, which may bring in rows that refer to them.
      RefreshLists();
      return AutoFetch();
    case MF_RELOADFIELDINFO:
      ReevaluateExpressions();
      // Changed columns change the widths that the parts are shared out by.
      return Panel2Resize();
    // Reports the background as erased, which spares the flicker because the child controls cover
    // it.
    case WM_ERASEBKGND: return void(message.Result = 1);
    default: TCustomControl::WndProc(message);
  }
}

}  // namespace kuv
