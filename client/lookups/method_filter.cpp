/*
 * Lets the user fill in a view's parameters, runs the view with them and turns the number of rows
 * found into an outcome. The openers go through Prepare, which binds the view and sizes the form.
 * Run borrows the view's mode, its refresh handler and the screen cursor; RestoreView hands them
 * back whether the run is answered, fails, is closed or ends with the form. A finished run is
 * evaluated in parameters mode alone, as in results mode the grid already shows its rows. The
 * outcome flags are set before Close, because the confirmed event fires later, from the
 * destructor.
 */
#include "client/lookups/method_filter.h"

#include <cmath>
#include <utility>

#include "client/framecontrols/custom_label.h"
#include "client/grids/grid_frame.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "client/ui/dm_panel.h"
#include "client/ui/flat_check_box.h"
#include "client/ui/flat_edit.h"
#include "client/ui/link_list.h"
#include "client/ui/status_panel.h"
#include "platform/controls/get_message_hook.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/modal_form.h"
#include "platform/controls/top_level_windows.h"
#include "platform/data/data_source.h"
#include "platform/controls/screen_cursor.h"
#include "platform/graphics/screen.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "server/common/defs/debug_output.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

constexpr uint32_t kFilterInformationBox = 0x40;  // the information icon

const std::string& NoRecordsText() {
  static const std::string text(
      "Nenhum registro foi encontrado. Modifique os critérios de busca e tente novamente"_w);
  return text;
}

// The number in the edit, 0 when it holds anything else.
int32_t RowLimitOf(const std::string& text) {
  // "25" gives 25, while "abc" and an empty edit give 0.
  int32_t limit = 0;
  return TryStrToInt(text, limit) ? limit : 0;
}

// The pending record of a parameter recordset is written: a new one
// appended, an edited one updated.
void PostPendingParams(TkuvRecordset& params) {
  // Appending is tested first, so a new record is appended even if it also counts as modified. A
  // record in neither state is left alone.
  if (params.Appending())
    params.PostPending();
  else if (params.Modified())
    params.Update();
}

// The walk starts at the control itself, so a container counts as inside itself. A null control,
// as for a key sent to a window without one, gives false.
bool Inside(const TControl* control, const TControl* container) {
  for (; control; control = control->Parent())
    if (control == container) return true;
  return false;
}

}  // namespace

TMethodFilter::TMethodFilter() {
  BuildComponents();
  OnClose = [this](TCustomForm*, TCloseAction& action) {
    // A form already being destroyed takes no close action and does not raise OnFilterClose.
    if (ComponentState() & csDestroying) return;
    // A modal filter is freed by its caller once the result is read.
    action = modal_ ? TCloseAction::caHide : TCloseAction::caFree;
    // The handler gets the action by reference after the default is chosen, so it can replace it.
    if (OnFilterClose) OnFilterClose(*this, action);
  };
  // The hook sees a key before it is dispatched; turning the message into WM_NULL keeps a key
  // taken here from reaching the focused control as well. The lambda holds this, so the hook has
  // to go before the form does.
  keyHook_ = SetGetMessageHook([this](TMsg& msg) {
    if (msg.Message == WM_KEYDOWN && PreviewKeyTo(FindControl(msg.Window), static_cast<uint16_t>(msg.WParam)))
      msg.Message = WM_NULL;
  });
}

TMethodFilter::~TMethodFilter() {
  UnhookGetMessageHook(keyHook_);
  // The view's refresh handler still points at this form when a run is under way, so it is put
  // back before the members go.
  if (running_) {
    RestoreView();
    if (auto* view = dynamic_cast<TkuvMethodView*>(view_)) view->CancelExecute(false);
  }
  // Both ends of the nesting are undone: the child forgets its host, and the host shows its own
  // body again.
  if (child_) child_->host_ = nullptr;
  if (host_) host_->SetChild(nullptr);
  // The grid lets go of the view before the frames go.
  gridFrame_->SetDataSource(nullptr);
  frame_->SetMethodView(nullptr);
  // The members are still alive in the destructor's body, so the handler can read Result() and
  // View(). A filter closed without an outcome raises nothing.
  if (confirmed_ && OnFilterConfirmed) OnFilterConfirmed(*this);
}

// The parameter frame and the grid both fill the space between the options panel at the top and
// the links at the bottom, and take turns being visible. Parts go to Own and are kept as plain
// pointers; the data source is held by the form itself.
void TMethodFilter::BuildComponents() {
  SetBounds(0, 0, kClientWidth, kClientHeight);
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetColor(clWindow);
  TCanvasFont font = Font();
  font.Name = "Tahoma";
  SetFont(font);

  panel2_ = Own(std::make_unique<TWinControl>());
  panel2_->SetName("Panel2");
  panel2_->SetParent(this);
  panel2_->SetColor(clWhite);
  panel2_->SetAlign(TAlign::alClient);

  gridFrame_ = Own(std::make_unique<TkuvGridFrame>());
  gridFrame_->SetName("kuvGridFrame1");
  gridFrame_->SetParent(panel2_);
  gridFrame_->SetAlign(TAlign::alClient);
  gridFrame_->SetBorderStyle(TGridBorderStyle::bsNone);
  gridFrame_->Attributes().SetFooterColor(RGB(243, 241, 235));
  gridFrame_->Attributes().SetGridColor(clWhite);
  gridFrame_->SetShowGrouppingPanel(false);
  gridFrame_->SetVisible(false);
  // Enter and a double-click on a row of the results take it.
  gridFrame_->OnEdit = [this](TControl*) {
    // In parameters mode the first link would start a run, so the event is ignored there.
    if (resultsMode_) FirstLinkClick();
  };
  dataSource1_ = std::make_unique<TDataSource>();

  panel1_ = Own(std::make_unique<TdmPanel>());
  panel1_->SetName("Panel1");
  panel1_->SetParent(panel2_);
  panel1_->SetStyle(TdmPanelStyle::psTransparent);
  panel1_->SetShowCaption(false);
  panel1_->SetAlign(TAlign::alTop);
  panel1_->SetBounds(0, 0, kClientWidth, 22);
  checkBox_ = Own(std::make_unique<TFlatCheckBox>());
  checkBox_->SetName("CheckBox1");
  checkBox_->SetParent(panel1_);
  checkBox_->SetCaption("Auto-filtrar");
  checkBox_->SetBounds(6, 3, 90, 16);
  label1_ = Own(std::make_unique<TLabel>());
  label1_->SetName("Label1");
  label1_->SetParent(panel1_);
  label1_->SetCaption("Registros:");
  label1_->SetTransparent(true);  // over the panel's white, as its parent's colour would show
  label1_->SetBounds(150, 4, 55, 14);
  rowLimit_ = Own(std::make_unique<TFlatEdit>());
  rowLimit_->SetName("FlatEdit1");
  rowLimit_->SetParent(panel1_);
  rowLimit_->SetText("500");
  rowLimit_->SetBounds(208, 1, 60, 20);

  links_ = Own(std::make_unique<TLinkList>());
  links_->SetName("LinkList1");
  links_->SetParent(panel2_);
  links_->SetAlign(TAlign::alBottom);
  links_->SetColor(RGB(0, 0, 128));
  TCanvasFont linkFont = links_->Font();
  linkFont.Color = clWhite;
  linkFont.Bold = true;
  links_->SetFont(linkFont);
  links_->SetLinksHeight(24);
  links_->SetLinksSpacing(3);
  links_->SetMargin(2);
  // The other methods address the links by index 0, 1 and 3, so the order matters. The empty third
  // one gets no handler.
  for (const char* caption : {"Filtrar", "Cancelar", "", "Visualizar"}) links_->Links().Add()->SetCaption(caption);
  links_->Links().GetLink(0)->OnClick = [this](TLink*) { FirstLinkClick(); };
  links_->Links().GetLink(1)->OnClick = [this](TLink*) { CancelClick(); };
  links_->Links().GetLink(3)->OnClick = [this](TLink*) { FourthLinkClick(); };

  frame_ = Own(std::make_unique<TkuvMethodFrame>());
  frame_->SetName("kuvFrame");
  frame_->SetParent(panel2_);
  frame_->SetAlign(TAlign::alClient);
  frame_->SetStyle(TdmPanelStyle::psTransparent);
  frame_->SetShowCaption(false);
  frame_->SetCompact(false);
  frame_->SetTabStop(true);
  frame_->SetViewType(TViewType::vtParams);
  frame_->ListLoadMode = 1;
  frame_->AutoLoadLookupLists = false;
}

bool TMethodFilter::AutoFilter() const { return checkBox_->Checked(); }

void TMethodFilter::Prepare(int left, int top, TkuvCustomMethodView* view, int width) {
  const TScreenInfo& screen = Screen();
  // On a screen below 640 wide, say 600, the form covers it all and the given position and width
  // are ignored. At exactly 640 the normal placement applies.
  const bool maximised = screen.Width < kSmallScreenWidth;
  if (maximised) {
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBounds(0, 0, screen.Width, screen.Height);
  } else if (width > 0) {
    SetBounds(left, top, width, Height());
  } else {
    // Without a width the form takes two thirds of the screen, centred: 1200 gives 800 wide at
    // left 200. The given left and top are not used then.
    const int twoThirds = static_cast<int>(std::lround(screen.Width * 2 / 3.0));
    SetBounds((screen.Width - twoThirds) / 2, (screen.Height - Height()) / 2, twoThirds, Height());
  }
  view_ = view;
  // A parameter record still pending is written before the frame takes over the view.
  if (TkuvRecordset* params = view->GetParamsRecordset()) PostPendingParams(*params);
  frame_->SetMethodView(view);
  frame_->Edit();
  if (maximised) return;  // the screen's height already
  const int needed = frame_->ContentHeight() + links_->Height() + panel1_->Height() + 10;
  // A form that would pass the bottom edge is cut to what is left, even below kMinHeight: on a
  // screen 800 high with top 750, it gets 50.
  const int height = Top() + needed > screen.Height ? screen.Height - Top() : std::max(needed, kMinHeight);
  SetBounds(Left(), Top(), Width(), height);
}

void TMethodFilter::PrepareAsFilter(bool showListOnMany, const std::string& keyParam, bool autoFilter) {
  keyParam_ = keyParam;
  showListOnMany_ = showListOnMany;
  checkBox_->SetChecked(autoFilter);
  panel1_->SetVisible(true);
  // With no visible field there is nothing to ask, so the view runs at once in results mode. Focus
  // moves only on a form already showing.
  if (frame_->VisibleFieldCount() == 0)
    FourthLinkClick();
  else if (Visible() && frame_->CanFocus())
    frame_->SetFocus();
}

bool TMethodFilter::ShowFilterModal(int left, int top, const std::string&, TkuvCustomMethodView* view, int width) {
  modal_ = true;
  Prepare(left, top, view, width);
  panel1_->SetVisible(false);
  ShowResults();
  // With "<< Voltar" hidden the user cannot leave the results for the parameters.
  links_->Links().GetLink(3)->SetVisible(false);
  ShowModal(*this);
  const bool ok = ModalResult() == mrOk;
  // The qualifier matters: plain Release() is the interface method, which here just returns -1.
  // Closing merely hid the modal form, so this call is what frees it, after the result was read.
  TCustomForm::Release();
  return ok;
}

bool TMethodFilter::DropDownFilterModal(int left, int top, bool showListOnMany, const std::string&,
                                        const std::string& keyParam, TkuvCustomMethodView* view, bool autoFilter,
                                        int width) {
  modal_ = true;
  Prepare(left, top, view, width);
  PrepareAsFilter(showListOnMany, keyParam, autoFilter);
  OutputDebugString("FilterModal " + std::to_string(left) + " " + std::to_string(top) + " " +
                    std::to_string(Width()) + " " + std::to_string(Height()));
  frame_->LoadPageLists(true);
  if (!confirmed_)  // a run without parameters may have settled it already
    PopupAt(dynamic_cast<TCustomForm*>(GetActiveWindow()), left, top, Width(), Height(), true, false);
  const bool result = result_;
  TCustomForm::Release();
  return result;
}

// modal_ stays false here, so closing frees the form and the caller learns the outcome from the
// events.
void TMethodFilter::DropDownFilter(int left, int top, bool showListOnMany, const std::string&,
                                   const std::string& keyParam, TkuvCustomMethodView* view, bool autoFilter,
                                   int width) {
  Prepare(left, top, view, width);
  PrepareAsFilter(showListOnMany, keyParam, autoFilter);
  frame_->LoadPageLists(true);
  if (confirmed_) return;  // a run without parameters settled it at once
  // A nested filter was given a parent by SetChild and shows in place instead of popping up.
  if (Parent())
    Show();
  else
    PopupAt(dynamic_cast<TCustomForm*>(GetActiveWindow()), left, top, Width(), Height(), false, false);
  Invalidate();
}

void TMethodFilter::Run() {
  // The key parameter is emptied so that an old key does not narrow the search: CLIENTE holding 7
  // is sent without a value. Edit comes first because an earlier run may have posted the record.
  if (!keyParam_.empty()) {
    frame_->Edit();
    if (TkuvParamsView* params = frame_->ParamsView())
      if (TField* key = params->FindField(keyParam_)) key->Clear();
  }
  frame_->Post();
  // These are saved before running_ is set, since running_ tells the other methods that there is
  // something for RestoreView to give back.
  savedExecMode_ = view_->ExecMode;
  savedRefreshDone_ = view_->OnRefreshDone;
  savedCursor_ = ScreenCursor();
  running_ = true;
  view_->SetAsyncMode(1);
  ScreenCursor() = crHourGlass;
  view_->RowLimit = RowLimitOf(rowLimit_->Text());
  // This replaces the view's own handler for the run, so that one does not hear of the answer.
  view_->OnRefreshDone = [this](TkuvCustomMethodView&) { RefreshDone(); };
  // Up before the call: a view that answers at once takes it down again.
  overlay_ = Own(std::make_unique<TStatusPanel>(panel2_, false, false, true, true, false));
  try {
    view_->RefreshView();
  } catch (...) {
    // If the view answered before throwing, RefreshDone has already restored it and running_ is
    // false; restoring again could undo what was set since.
    if (running_) {
      delete std::exchange(overlay_, nullptr);
      RestoreView();
    }
    throw;
  }
}

// To be called only after Run has saved the view's state; otherwise the initial zeros and an empty
// handler would be written to it. Clearing running_ and overlay_ here makes a later close skip the
// cancel.
void TMethodFilter::RestoreView() {
  running_ = false;
  delete std::exchange(overlay_, nullptr);
  view_->ExecMode = savedExecMode_;
  view_->OnRefreshDone = savedRefreshDone_;
  ScreenCursor() = savedCursor_;
}

void TMethodFilter::RefreshDone() {
  RestoreView();
  if (!resultsMode_) Evaluate();
}

// One row is accepted. Several rows are listed when showListOnMany_ is set, and otherwise close
// the filter as confirmed with a false result. A negative count is accepted without that flag and
// leaves the filter open with it.
void TMethodFilter::Evaluate() {
  const int32_t count = view_->RecordCount();
  if (count == 0) {
    // confirmed_ stays false, so an empty search does not raise OnFilterConfirmed. The box that
    // follows reads nothing from the closed form.
    Close();
    MessageBox(NoRecordsText(), "", kFilterInformationBox);
  } else if (count == 1) {
    Accept();
  } else if (count < 0) {
    if (!showListOnMany_) Accept();
  } else if (showListOnMany_) {
    ShowResults();  // the rows of this run; there is no second run
  } else {
    result_ = false;
    confirmed_ = true;
    Close();
  }
}

void TMethodFilter::Accept() {
  result_ = true;
  confirmed_ = true;
  // The modal result is set before Close, for ShowFilterModal to read after the modal loop.
  if (modal_) SetModalResult(mrOk);
  Close();
}

void TMethodFilter::FirstLinkClick() {
  if (!resultsMode_) return Run();
  if (view_->RecordCount() <= 0) MessageBox(NoRecordsText(), Caption(), kFilterInformationBox);
  Accept();
}

void TMethodFilter::FourthLinkClick() {
  // Going back during a run does not stop it. The mode is read when the answer comes, so that
  // answer is then evaluated like one from "Filtrar".
  if (resultsMode_) return SetResultsMode(false);
  // In results mode first: a view that answers at once is not evaluated.
  ShowResults();
  Run();
}

void TMethodFilter::ShowResults() {
  // The grid is bound on first use and stays bound when the user switches back and forth, until
  // the destructor lets go.
  if (gridFrame_->DataSource() == nullptr) {
    dataSource1_->SetDataSet(view_);
    gridFrame_->SetDataSource(dataSource1_.get());
  }
  SetResultsMode(true);
}

void TMethodFilter::SetResultsMode(bool on) {
  resultsMode_ = on;
  frame_->SetVisible(!on);
  gridFrame_->SetVisible(on);
  if (on) SetActiveControl(&gridFrame_->MasterGrid());  // the arrows move on its rows
  links_->Links().GetLink(3)->SetCaption(on ? "<< Voltar" : "Visualizar");
  links_->Links().GetLink(0)->SetCaption(on ? "Selecionar" : "Filtrar");
}

bool TMethodFilter::CloseQuery() {
  if (view_ && running_) {
    // The form is disabled while a cancel is in progress, so a second close arriving meanwhile is
    // refused.
    if (!Enabled()) return false;
    SetEnabled(false);
    // Enabled again even when the cancel fails: a disabled form refuses every close.
    struct TEnableAgain {
      TMethodFilter& Form;
      ~TEnableAgain() { Form.SetEnabled(true); }
    } enableAgain{*this};
    // Restoring comes before the cancel: a late answer then reaches the view's own handler, and a
    // cancel that throws leaves no borrowed state behind.
    RestoreView();
    if (auto* view = dynamic_cast<TkuvMethodView*>(view_)) view->CancelExecute(false);
  }
  return TMethodFilterForm::CloseQuery();
}

void TMethodFilter::SetHost(TMethodFilter* filter) {
  host_ = filter;
  if (filter) filter->SetChild(this);
}

void TMethodFilter::SetChild(TMethodFilter* filter) {
  child_ = filter;
  if (filter) {
    filter->SetBorderStyle(TFormBorderStyle::bsNone);
    filter->SetParent(this);
    filter->SetAlign(TAlign::alClient);
    panel2_->SetVisible(false);
  } else {
    panel2_->SetVisible(true);
  }
}

bool TMethodFilter::PreviewKey(uint16_t key) {
  // The child's answer is final, even when it is false, so Enter cannot start the host's run while
  // a child covers it.
  if (child_) return child_->PreviewKey(key);
  if (key == VK_ESCAPE) {
    CancelClick();
    return true;
  }
  if (key == VK_RETURN) {
    FirstLinkClick();
    return true;
  }
  return false;
}

// Each filter has its own hook, so without the host test a key typed in a nested filter could be
// handled twice. Keys for other forms are left alone.
bool TMethodFilter::PreviewKeyTo(TControl* target, uint16_t key) {
  if (host_ || !Visible() || !Inside(target, this)) return false;  // a hosted filter hears through its host
  return PreviewKey(key);
}

}  // namespace kuv
