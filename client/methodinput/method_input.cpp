/*
 * Runs the modal parameter dialog of a transaction. ShowMethodInput copies the caller's parameters
 * into the dialog's own view, binds the frame to that view, and copies the values back only after
 * OK, so Cancel changes nothing in the caller's view. In the selection mode OK has two stages,
 * told apart by whether the grid is visible. The ticks live in keys_ as row keys, and the
 * calculated selection field, the totals and the final deletion all read them from there. Saved
 * sets go through a store object built for each call from the view's current transaction and
 * server.
 */
#include "client/methodinput/method_input.h"

#include <algorithm>

#include "client/methodinput/row_key.h"
#include "client/methodinput/selection_field.h"
#include "client/methodviews/parameter_view.h"
#include "platform/controls/application.h"
#include "platform/controls/modal_form.h"
#include "platform/controls/task_bar.h"
#include "platform/core/stream.h"
#include "platform/graphics/screen.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
constexpr int kFormWidth = 490, kFormHeight = 260;
constexpr int kLinksHeight = 31;
constexpr int kSetPanelWidth = 255, kSetPanelHeight = 21;
constexpr int kTickPanelWidth = 24;
constexpr int kMinClientHeight = 140;
constexpr int kScreenMargin = 100;
constexpr uint16_t kF12 = 0x7B, kEscape = 0x1B;
constexpr uint8_t kSetStreamFlags = 1;  // with the definitions chunk

// Not an owner. ShowMethodInput sets it for a dialog it makes, and TDialogHold or the dialog's
// destructor clears it.
TfrmMethodInput* gDialog = nullptr;

// Every value of a parameter set but dates and date-times, which keep
// what the user has now.
bool TakesSavedValue(const TKUVSymbolDef& def) {
  // Parameters without kDefVisible are left out too, so loading a set does not change a value the
  // definition keeps from view.
  return (def.Flags & kDefVisible) && def.DataType() != kTypeDate && def.DataType() != kTypeDateTime;
}

struct TButtonPlace {
  int Left, Top, Width, Height;
};

// Wraps a handler without arguments as a click event, dropping the sender; the handler is copied
// into the button and may be a temporary.
void SpeedButtonAt(TSpeedButton& button, TWinControl& parent, TButtonPlace place, std::string_view hint,
                   std::function<void()> click) {
  button.SetParent(&parent);
  button.SetBounds(place.Left, place.Top, place.Width, place.Height);
  button.SetHint(std::string(hint));
  button.OnClick = [click](TControl*) { click(); };
}
}  // namespace

TfrmMethodInput* MethodInputDialog() { return gDialog; }

TfrmMethodInput::TfrmMethodInput() {
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetColor(clWindow);
  TCanvasFont font = Font();
  font.Name = "Tahoma";
  SetFont(font);
  SetBounds(0, 0, kFormWidth, kFormHeight);
  CreateControls();
  // FormCreate
  kuvMethod.SoftUpdates = true;
  // Fills the selection field from keys_ whenever the view calculates its fields.
  kuvMethod.OnCalcFields = [this](TDataSet&) { CalcFields(); };
  DBGridEx1.SetVisible(false);
  DBGridEx1.OnCalcTotals = [this](TDBGridEx&, TkuvRecordset& data, bool& include) { CalcTotals(data, include); };
  CMFrame.AsyncLists = true;
  RefreshAfterOK = false;
}

// The frame and grid let go of the view and data source while these members still exist. gDialog
// is cleared only if it points to this dialog, so freeing another instance leaves it alone.
TfrmMethodInput::~TfrmMethodInput() {
  if (gDialog == this) gDialog = nullptr;
  CMFrame.SetMethodView(nullptr);
  DBGridEx1.SetDataSource(nullptr);
  Destroying();
}

void TfrmMethodInput::CreateControls() {
  CMFrame.SetParent(this);
  CMFrame.SetAlign(TAlign::alClient);
  CMFrame.SetStyle(TdmPanelStyle::psTransparent);
  CMFrame.SetShowCaption(false);
  CMFrame.SetCompact(false);
  CMFrame.SetViewType(TViewType::vtParams);
  CMFrame.OnDataChanged = [this](TDataSource&, TField*) { DoDataChanged(); };
  CMFrame.OnGetVisible = [this](TCustomMethodFrame&, const std::string& name, bool& visible) {
    GetVisible(name, visible);
  };
  CreateLinks();
  CreateSetControls();
  CreateSelectionControls();
}

// The links must be added in the order of TInputLink, because FormShow and WndProc use those
// enumerators as indexes.
void TfrmMethodInput::CreateLinks() {
  LinkList1.SetParent(this);
  LinkList1.SetAlign(TAlign::alBottom);
  LinkList1.SetBounds(0, kFormHeight - kLinksHeight, kFormWidth, kLinksHeight);
  LinkList1.SetColor(RGB(0, 0, 128));
  TCanvasFont font = LinkList1.Font();
  font.Color = clWhite;
  font.Bold = true;
  LinkList1.SetFont(font);
  LinkList1.SetLinksHeight(24);
  LinkList1.SetLinksSpacing(3);
  LinkList1.SetLinksMargin(2);
  LinkList1.SetButtonStyle(TButtonStyle::bsLeftBullet);
  auto add = [this](std::string_view caption, TShortCut shortCut, std::function<void()> click) {
    TLink* link = LinkList1.Links().Add();
    link->SetCaption(std::string(caption));
    link->SetShortCut(shortCut);
    // The spacer passes no handler; without this test a click on it would call an empty
    // std::function, which throws.
    if (click) link->OnClick = [click](TLink*) { click(); };
  };
  add("Anterior", 0, [this] { Button4Click(); });
  add("Próximo"_w, 0, [this] { Button3Click(); });
  add("", 0, nullptr);
  add("(F12) OK", kF12, [this] { Button1Click(); });
  add("Cancelar", 0, [this] { LinkList1Links4Click(); });
}

void TfrmMethodInput::CreateSetControls() {
  Panel1.SetParent(this);
  Panel1.SetStyle(TdmPanelStyle::psNone);
  // Places Panel1 at once, before a later resize of the form would do it.
  BoundsChanged();
  CheckBox1.SetParent(&Panel1);
  CheckBox1.SetBounds(3, 2, 85, 17);
  CheckBox1.SetCaption("&Salvar");
  ComboBox1.SetParent(&Panel1);
  ComboBox1.SetBounds(94, 0, 112, 21);
  // Index 0 must stay the default entry: saving and deleting refuse it, and loading it resets the
  // parameters.
  ComboBox1.AddItem(std::string(kDefaultSetItem));
  ComboBox1.SetItemIndex(0);
  ComboBox1.OnClick = [this](TControl*) { ComboBox1Click(); };
  SpeedButtonAt(SpeedButton1, Panel1, {208, 0, 23, 22}, "Salvar Estado da Tela", [this] { SpeedButton1Click(); });
  SpeedButtonAt(SpeedButton2, Panel1, {231, 0, 23, 22}, "Deletar Opção Selecionada"_w,
                [this] { SpeedButton2Click(); });
  SpeedButton1.SetFlat(true);
  SpeedButton2.SetFlat(true);
}

void TfrmMethodInput::CreateSelectionControls() {
  DBGridEx1.SetParent(this);
  DBGridEx1.SetAlign(TAlign::alClient);
  DBGridEx1.SetDefaultRowHeight(18);
  DBGridEx1.SetOptions(Opt(TDBGridExOption::dgeTitles) | Opt(TDBGridExOption::dgeColSizing) |
                       Opt(TDBGridExOption::dgeEditing));
  Panel2.SetParent(this);
  Panel2.SetAlign(TAlign::alLeft);
  Panel2.SetBounds(0, 0, kTickPanelWidth, kFormHeight - kLinksHeight);
  // Stays hidden until ShowSelection has rows to tick.
  Panel2.SetVisible(false);
  SpeedButtonAt(btdesmarca, Panel2, {2, 2, 20, 19}, "Desmarca todos os Títulos da Seleção."_w,
                [this] { btdesmarcaClick(); });
  SpeedButtonAt(btmarca, Panel2, {2, 21, 20, 19}, "Marca todos os Títulos da Seleção"_w, [this] { btmarcaClick(); });
}

void TfrmMethodInput::BoundsChanged() {
  TDMBase::BoundsChanged();
  const TRect client = ClientRect();
  // Centres the panel in the link bar: (31 - 21) / 2 = 5, so its top lies 31 - 5 = 26 pixels above
  // the client bottom. A client width of 490 gives a left edge of 235.
  Panel1.SetBounds(client.Right - kSetPanelWidth, client.Bottom - kLinksHeight + (kLinksHeight - kSetPanelHeight) / 2,
                   kSetPanelWidth, kSetPanelHeight);
}

int32_t TfrmMethodInput::DoQueryInterface(const TGUID& iid, void** obj) {
  if (iid == IDocument::IID && Document) {
    // The caller receives a counted reference and must release it. Without a document the request
    // goes on to the base class.
    Document->AddRef();
    *obj = Document.get();
    return S_OK;
  }
  return TDMBase::DoQueryInterface(iid, obj);
}

void TfrmMethodInput::DoDataChanged() {
  if (OnDataChanged) OnDataChanged(*this);
}

void TfrmMethodInput::GetVisible(const std::string& name, bool& visible) {
  if (!HiddenNames) return;
  const bool hidden = std::any_of(HiddenNames->begin(), HiddenNames->end(),
                                  [&name](const std::string& hiddenName) { return AnsiSameText(hiddenName, name); });
  // Can only hide: a parameter the frame already keeps invisible stays so, even when its name is
  // not in the list.
  visible = visible && !hidden;
}

// ---- showing and keys ----------------------------------------------------------

void TfrmMethodInput::FormShow() {
  // Wizard steps show Anterior and Próximo in place of OK; on the last step Próximo does the work
  // of OK.
  const bool steps = CMFrame.HasWizard();
  for (int link : {lnkPrior, lnkNext, lnkSpacer}) LinkList1.Links().GetLink(link)->SetVisible(steps);
  LinkList1.Links().GetLink(lnkOk)->SetVisible(!steps);
  LinkList1.Links().GetLink(lnkCancel)->SetVisible(true);
  Panel1.SetColor(LinkList1.Color());
}

void TfrmMethodInput::WndProc(TMessage& message) {
  // Keys the form itself receives (it previews none of its controls').
  if (message.Msg == WM_KEYDOWN) {
    TLinks& links = LinkList1.Links();
    // Clicks the first visible link of the given order and tells whether there was one, so that an
    // unused key still reaches the base class.
    auto clickFirstVisible = [&links](std::initializer_list<int> order) {
      for (int link : order)
        if (links.GetLink(link)->Visible()) return links.GetLink(link)->Click(), true;
      return false;
    };
    // With steps Enter moves to the next page, otherwise it confirms, since FormShow shows just
    // one of the two links.
    if (message.WParam == VK_RETURN && clickFirstVisible({lnkNext, lnkOk})) return void(message.Result = 0);
    if (message.WParam == kEscape && clickFirstVisible({lnkCancel})) return void(message.Result = 0);
  }
  // Drops the characters that follow Enter and Escape, whose key-down was handled above.
  if (message.Msg == WM_CHAR && (message.WParam == 13 || message.WParam == 27)) return;
  TDMBase::WndProc(message);
}

void TfrmMethodInput::CloseWith(int result) {
  SetModalResult(result);
  Close();
}

void TfrmMethodInput::Button4Click() { CMFrame.WizardPrior(); }

void TfrmMethodInput::Button3Click() {
  if (CMFrame.IsLastStep()) return Button1Click();
  CMFrame.WizardNext();
}

void TfrmMethodInput::LinkList1Links4Click() { CloseWith(mrCancel); }

// ---- OK and the selection ----------------------------------------------------------

void TfrmMethodInput::Button1Click() {
  // Posts the value still being edited first, so that the refresh, the transaction and the copy
  // back to the caller see it.
  CMFrame.Post();
  if (RefreshAfterOK) kuvMethod.RefreshView();
  if (!SelectRows) return CloseWith(mrOk);
  // A visible grid means the rows were already shown, so this is the second OK.
  if (DBGridEx1.Visible()) {
    KeepTickedRows();
    return CloseWith(mrOk);
  }
  ShowSelection();
}

void TfrmMethodInput::KeepTickedRows() {
  kuvMethod.SoftUpdates = true;
  kuvMethod.DisableControls();
  kuvMethod.First();
  TkuvRecordset& rows = *kuvMethod.GetResultRecordset();
  while (!kuvMethod.Eof()) {
    // RecNo counts from 1 and the recordset from 0, hence the subtraction.
    rows.GoTo(kuvMethod.RecNo() - 1);
    // Next is called only for kept rows, because after Delete the following row takes the current
    // place. With A and C ticked and B not, A is passed, B is deleted, and C is tested at position
    // 2.
    if (IsTicked(RowKey(rows)))
      kuvMethod.Next();
    else
      kuvMethod.Delete();
  }
  kuvMethod.First();
  kuvMethod.EnableControls();
}

void TfrmMethodInput::ShowSelection() {
  // The view is closed while its fields are created, since the selection field must exist before
  // the view opens.
  kuvMethod.Close();
  kuvMethod.CreatePersistentFields();
  // The field is added once; a further run finds it and keeps its handler. Index 0 makes it the
  // first column.
  if (!kuvMethod.FindField(kSelectionFieldName)) {
    auto field = std::make_unique<TSelectionField>(kuvMethod, kSelectionFieldName);
    field->SetDisplayLabel(std::string("Seleção"_w));
    field->BeforeValueChange = [this](TSelectionField&, bool value) { Tick(value); };
    kuvMethod.SetFieldIndex(kuvMethod.AddField(std::move(field)), 0);
  }
  kuvMethod.Open();
  kuvMethod.RefreshView();  // open, it runs the transaction
  DataSource1.SetDataSet(&kuvMethod);
  DBGridEx1.SetDataSource(&DataSource1);
  DBGridEx1.Columns().SetState(TColumnsState::csDefault);
  DBGridEx1.SetVisible(true);
  Panel2.SetVisible(true);
  CMFrame.SetVisible(false);
  // Every row starts ticked, so a single row can be accepted below without a question.
  btmarcaClick();
  const int32_t rows = kuvMethod.RecordCount();
  if (rows == 1) return CloseWith(mrOk);
  // The empty grid stays open, and the user leaves it with OK or Cancel.
  if (rows == 0) return;
  if (ClientRect().Height() < rows * DBGridEx1.DefaultRowHeight() + DBGridEx1.ClientRect().Height()) FitAboveTaskbar();
  SetBounds((Screen().Width - Width()) / 2, (Screen().Height - Height()) / 2, Width(), Height());
}

void TfrmMethodInput::FitAboveTaskbar() {
  TRect taskBar;
  if (!GetTaskBarRect(taskBar)) return;
  // On a screen 1080 high with a task bar of 40, the form becomes 1080 - 6 * 40 = 840 high. When
  // the bar's place is unknown the size is kept.
  SetBounds(Left(), Top(), Width(), Screen().Height - 6 * taskBar.Height());
}

void TfrmMethodInput::CalcFields() {
  TField* field = kuvMethod.FindField(kSelectionFieldName);
  TkuvRecordset* rows = kuvMethod.GetResultRecordset();
  // Fields may be calculated before the selection field or a result exists.
  if (!field || !rows) return;
  // Uses the row being calculated, which need not be the active row that Tick works on.
  rows->GoTo(kuvMethod.CurrentRow());
  field->SetAsVariant(Variant(IsTicked(RowKey(*rows))));
}

void TfrmMethodInput::Tick(bool value) {
  const TDataSetState state = kuvMethod.State();
  // Writes made during calculation, as in CalcFields, merely mirror keys_ and must not change it.
  if (state == TDataSetState::dsCalcFields || state == TDataSetState::dsInternalCalc) return;
  TkuvRecordset& rows = *kuvMethod.GetResultRecordset();
  rows.GoTo(kuvMethod.RecNo() - 1);  // the active row; the cursor may stand elsewhere
  if (value)
    keys_.insert(RowKey(rows));
  else
    keys_.erase(RowKey(rows));
}

// Totals count ticked rows only, by the same key test as the tick column.
void TfrmMethodInput::CalcTotals(TkuvRecordset& data, bool& include) { include = IsTicked(RowKey(data)); }

void TfrmMethodInput::btmarcaClick() {
  kuvMethod.DisableControls();
  TkuvRecordset* rows = kuvMethod.GetResultRecordset();
  // Walks the recordset directly, not the view. keys_ is a set, so rows already ticked are not
  // added twice, and rows with equal keys share one tick.
  for (rows->First(); !rows->Eof(); rows->Next()) keys_.insert(RowKey(*rows));
  kuvMethod.First();
  kuvMethod.EnableControls();
  // Reads the visible rows again so that their ticks show the new keys.
  kuvMethod.Resync(0);
}

void TfrmMethodInput::btdesmarcaClick() {
  keys_.clear();
  kuvMethod.First();
  kuvMethod.Resync(0);
}

// ---- the saved sets ---------------------------------------------------------------

TSavedParameterSets TfrmMethodInput::Store() const {
  // Built anew for each use, so it follows the view's present transaction and server.
  return TSavedParameterSets(kuvMethod.GetTransaction(), SetNumber, kuvMethod.Server);
}

std::vector<std::string> TfrmMethodInput::ComboItems() const {
  std::vector<std::string> items;
  for (int32_t i = 0; i < ComboBox1.Count(); ++i) items.push_back(ComboBox1.Items(i));
  return items;
}

void TfrmMethodInput::SetComboItems(const std::vector<std::string>& items) {
  ComboBox1.Clear();
  for (const std::string& item : items) ComboBox1.AddItem(item);
}

void TfrmMethodInput::SaveRecentList() {
  std::vector<std::string> items = ComboItems();
  const std::string text = ComboBox1.Text();
  // The comparison is exact, so "Mensal" and "mensal" become two entries.
  if (std::find(items.begin(), items.end(), text) == items.end()) {
    ComboBox1.AddItem(text);
    items.push_back(text);
  }
  Store().SaveRecentList(items, ComboBox1.ItemIndex());
}

void TfrmMethodInput::LoadRecentList() {
  std::vector<std::string> items;
  // When no list is loaded, the combo keeps the default entry it was created with.
  if (!Store().LoadRecentList(items)) return;
  SetComboItems(items);
  ComboBox1.SetItemIndex(0);
}

void TfrmMethodInput::SaveParamSet() {
  // Only index 0 is refused. A negative index passes here and the set is saved under the combo's
  // text, whereas LoadParamSet and DeleteParamSet treat it like the default entry.
  if (ComboBox1.ItemIndex() == 0) return;
  CMFrame.Post();
  TMemoryStream stream;
  kuvMethod.GetParamsRecordset()->SaveToStream(stream, kSetStreamFlags);
  Store().SaveSet(ComboBox1.Text(), stream.ToString());
}

void TfrmMethodInput::ResetToDefaults() {
  // The name is copied first because the switch below replaces it. The frame is detached
  // meanwhile, so it is not bound to the view during the passing transaction.
  const std::string transaction = kuvMethod.GetTransaction();
  CMFrame.SetMethodView(nullptr);
  kuvMethod.SetTransaction(kDefaultsTransaction);
  kuvMethod.SetTransaction(transaction);
  CMFrame.SetMethodView(&kuvMethod);
}

void TfrmMethodInput::LoadParamSet() {
  if (ComboBox1.ItemIndex() <= 0) return ResetToDefaults();
  std::string data;
  if (!Store().LoadSet(ComboBox1.Text(), data)) return;
  TMemoryStream stream;
  stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  // Writing leaves the position at the end; loading must start from the first byte.
  stream.SetPosition(0);
  TkuvRecordset loaded;
  // A damaged set raises here, before any parameter changes.
  loaded.LoadFromStream(stream, true, TkuvRecordset::TStreamOrigin::Outside);
  loaded.First();
  if (loaded.Eof()) return;
  CMFrame.Edit();
  TkuvParamsView* params = CMFrame.ParamsView();
  for (int32_t i = 0; i < kuvMethod.ParamCount(); ++i) {
    const TKUVSymbolDef& def = kuvMethod.ParamSymbolDef(i);
    // Values are matched by name, not position. A parameter missing from the saved set keeps its
    // present value, and a saved column without a parameter is ignored.
    const int32_t position = loaded.FieldIndex(def.Name());
    TField* field = params ? params->FindField(def.Name()) : nullptr;
    if (!TakesSavedValue(def) || position < 0 || !field) continue;
    // A saved null is written as null, so it clears the field instead of being skipped.
    field->SetAsVariant(loaded.IsNull(position) ? Variant::Null() : loaded.GetValueByIndex(position));
  }
}

void TfrmMethodInput::DeleteParamSet() {
  if (ComboBox1.ItemIndex() <= 0) return;
  const std::string name = ComboBox1.Text();
  const int32_t answer = MessageBox(std::string("Confirma exclusão da configuração "_w) + "\"" + name + "\"",
                                    ApplicationTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer != IDYES) return;
  Store().DeleteSet(name);
  std::vector<std::string> items = ComboItems();
  // ComboItems keeps the combo's order, so the index fits both. It must be read before
  // SetComboItems clears the combo.
  items.erase(items.begin() + ComboBox1.ItemIndex());
  SetComboItems(items);
  // The default entry is selected before saving, because SaveRecentList adds the combo's text when
  // the list lacks it and would bring the deleted name back. LoadParamSet then finds index 0 and
  // resets the parameters.
  ComboBox1.SetItemIndex(0);
  SaveRecentList();
  LoadParamSet();
}

void TfrmMethodInput::SpeedButton1Click() {
  SaveRecentList();
  SaveParamSet();
}

void TfrmMethodInput::SpeedButton2Click() { DeleteParamSet(); }

void TfrmMethodInput::ComboBox1Click() { LoadParamSet(); }

// ---- the routine ---------------------------------------------------------------------

namespace {
// The whole parameter recordset, with a row the caller's SetParam began and did not post.
void CopyParams(TkuvCustomMethodView& from, TkuvCustomMethodView& to) {
  TkuvRecordset& params = *from.GetParamsRecordset();
  if (params.Appending()) params.PostPending();
  // The values travel as a string, so the two views do not share a recordset.
  to.GetParamsRecordset()->SetAsString(params.GetAsString());
}

void SizeToContent(TfrmMethodInput& dialog) {
  const int width = Screen().Width - kScreenMargin;
  const int content = dialog.CMFrame.ContentHeight() + dialog.Panel1.Height() + 20;
  // On a screen 1080 high the limit is 980: frame content of 300 gives 300 + 21 + 20 = 341,
  // content of 60 is raised from 101 to 140, and content of 1000 is cut to 980.
  const int height = content < Screen().Height - kScreenMargin ? std::max(content, kMinClientHeight)
                                                                : Screen().Height - kScreenMargin;
  dialog.SetBounds(dialog.Left(), dialog.Top(), width, height);
}

// The settings registry of the caller's document, kept by its holder frame.
IntfPtr<IRegistry> DocumentRegistry(const IntfPtr<IDocument>& document) {
  IntfPtr<IRegistry> registry;
  IntfPtr<IFrame> holder;
  // Without a document or a holder frame the result is a null registry.
  if (document) document->GetHolder(holder);
  if (holder) holder->GetRegistry(registry);
  return registry;
}

struct TDialogHold {
  bool Reuse;
  std::unique_ptr<TfrmMethodInput> Owned;
  // This body runs before Owned is destroyed, so gDialog no longer points to the dialog while it
  // is freed. It also runs when an exception leaves ShowMethodInput.
  ~TDialogHold() {
    if (!Reuse) gDialog = nullptr;
  }
};
}  // namespace

bool ShowMethodInput(TkuvMethodView& view, bool hideSave, std::vector<std::string>* hiddenNames, bool refreshAfterOK,
                     bool reuse, bool selectRows, IntfPtr<IDocument> document,
                     TfrmMethodInput::TDataChangedEvent onDataChanged) {
  TDialogHold hold{reuse, nullptr};
  if (!reuse) {
    hold.Owned = std::make_unique<TfrmMethodInput>();
    gDialog = hold.Owned.get();
  }
  TfrmMethodInput& dialog = *gDialog;
  dialog.OnDataChanged = std::move(onDataChanged);
  dialog.Document = std::move(document);
  if (hideSave)
    for (TControl* control : {static_cast<TControl*>(&dialog.ComboBox1), static_cast<TControl*>(&dialog.CheckBox1),
                              static_cast<TControl*>(&dialog.SpeedButton1)})
      control->SetVisible(false);
  dialog.SelectRows = selectRows;
  // Server and transaction come first, since the store behind LoadRecentList and the parameters
  // copied afterwards depend on them.
  dialog.kuvMethod.Server = view.Server;
  dialog.kuvMethod.SetTransaction(view.GetTransaction());
  dialog.HiddenNames = hiddenNames;
  if (!hideSave) dialog.LoadRecentList();
  CopyParams(view, dialog.kuvMethod);
  dialog.SetCaption(KuvInterfacesInstance().InterfaceByName(view.GetTransaction()).GetCaption());
  dialog.RefreshAfterOK = refreshAfterOK;
  dialog.CMFrame.Registry = DocumentRegistry(dialog.Document);
  // Bound after the parameters, hidden names and registry are set, so the frame finds them in
  // place; SizeToContent then measures its content.
  dialog.CMFrame.SetMethodView(&dialog.kuvMethod);
  SizeToContent(dialog);
  // A reused dialog still holds the result of its last showing.
  dialog.SetModalResult(0);
  dialog.FormShow();
  ShowModal(dialog);
  // Leaves before anything is copied back or saved.
  if (dialog.ModalResult() != mrOk) return false;
  CopyParams(dialog.kuvMethod, view);
  if (selectRows) {
    view.Reopen();
    // The reopened view gets the dialog's remaining rows in place of its own result; Resync and
    // First then bring its cursor in line with them.
    view.GetResultRecordset()->SetAsString(dialog.kuvMethod.GetResultRecordset()->GetAsString());
    view.Resync(0);
    view.First();
  }
  // With Salvar ticked, a confirmed dialog saves its set as the save button does, the list first.
  if (dialog.CheckBox1.Checked()) {
    dialog.SaveRecentList();
    dialog.SaveParamSet();
  }
  return true;
}

}  // namespace kuv
