#pragma once
// TfrmMethodInput: the modal dialog in which a user enters the parameters
// of a transaction before it runs, laid out by a method frame, page by page
// when the parameters form wizard steps. Named parameter sets are saved,
// loaded and deleted through the host's configuration store
// (saved_parameter_sets.h). In the selection mode the first OK runs the
// transaction and shows its rows in a grid with a tick column ("_checked",
// all ticked); the second OK keeps only the ticked rows. One result row is
// taken at once; none leaves the empty grid open.
//
// The dialog answers IDocument with the document of its caller, so that the
// frame inside reaches the caller's settings registry.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/grids/db_grid_ex.h"
#include "client/lookups/flat_combo_box.h"
#include "client/methodframe/method_frame.h"
#include "client/methodinput/saved_parameter_sets.h"
#include "client/methodviews/method_view.h"
#include "client/ui/dm_base.h"
#include "client/ui/dm_panel.h"
#include "client/ui/flat_check_box.h"
#include "client/ui/link_list.h"
#include "platform/controls/speed_button.h"
#include "platform/data/data_source.h"
#include "platform/text/cp1252.h"

namespace kuv {

class TSelectionField;

inline constexpr std::string_view kDefaultSetItem = "< Padrão >"_w;
inline constexpr const char* kSelectionFieldName = "_checked";
// Switching the view to it and back resets the parameters to their defaults.
inline constexpr const char* kDefaultsTransaction = "quillomar.utils.default";

class TfrmMethodInput : public TDMBase {
 public:
  using TDataChangedEvent = std::function<void(TfrmMethodInput& sender)>;
  // The links of LinkList1, in order.
  enum TInputLink { lnkPrior, lnkNext, lnkSpacer, lnkOk, lnkCancel };

  TfrmMethodInput();
  ~TfrmMethodInput() override;

  // The controls, in creation order.
  TkuvMethodView kuvMethod;
  TDataSource DataSource1;
  TkuvMethodFrame CMFrame;
  TLinkList LinkList1;
  TdmPanel Panel1;
  TFlatComboBox ComboBox1;
  TSpeedButton SpeedButton1;
  TFlatCheckBox CheckBox1;
  TSpeedButton SpeedButton2;
  TDBGridEx DBGridEx1;
  TdmPanel Panel2;
  TSpeedButton btdesmarca;
  TSpeedButton btmarca;

  // Names of parameters the frame must not show (not owned; nullptr: none).
  std::vector<std::string>* HiddenNames = nullptr;
  TDataChangedEvent OnDataChanged;
  bool RefreshAfterOK = false;
  bool SelectRows = false;
  IntfPtr<IDocument> Document;
  // Appended to the key of the saved sets; never changed.
  const int32_t SetNumber = 0;

  // The handlers.
  void FormShow();
  void Button1Click();  // OK
  void Button3Click();  // Próximo
  void Button4Click();  // Anterior
  void LinkList1Links4Click();  // Cancelar
  void SpeedButton1Click();
  void SpeedButton2Click();
  void ComboBox1Click();
  void btmarcaClick();
  void btdesmarcaClick();

  void SaveRecentList();
  void LoadRecentList();
  void SaveParamSet();
  void LoadParamSet();
  void DeleteParamSet();
  // Leaves room for the task bar when the control layer knows where it is.
  void FitAboveTaskbar();

  bool IsTicked(const std::string& rowKey) const { return keys_.count(rowKey) != 0; }
  size_t TickedCount() const { return keys_.size(); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TfrmMethodInput");
    TDMBase::AddClassNames(names);
  }
  int32_t DoQueryInterface(const TGUID& iid, void** obj) override;
  void WndProc(TMessage& message) override;
  // Panel1 keeps to the right end of the link bar.
  void BoundsChanged() override;
  virtual void DoDataChanged();

 private:
  void CreateControls();
  void CreateLinks();
  void CreateSetControls();
  void CreateSelectionControls();
  void GetVisible(const std::string& name, bool& visible);
  void CalcFields();
  void Tick(bool value);
  void CalcTotals(TkuvRecordset& data, bool& include);
  void CloseWith(int result);
  // The first OK in the selection mode: runs the transaction and shows its rows.
  void ShowSelection();
  // The second OK: deletes the rows that are not ticked.
  void KeepTickedRows();
  TSavedParameterSets Store() const;
  std::vector<std::string> ComboItems() const;
  void SetComboItems(const std::vector<std::string>& items);
  void ResetToDefaults();

  std::set<std::string> keys_;
};

// Shows the dialog over view's transaction; true when the user confirmed
// with OK, after the entered values (and in the selection mode the kept
// rows) went back into view. Cancel leaves view untouched. With reuse the
// dialog that the process holds is used and kept.
bool ShowMethodInput(TkuvMethodView& view, bool hideSave, std::vector<std::string>* hiddenNames, bool refreshAfterOK,
                     bool reuse, bool selectRows, IntfPtr<IDocument> document,
                     TfrmMethodInput::TDataChangedEvent onDataChanged);

// The dialog shown by ShowMethodInput, nullptr when none.
TfrmMethodInput* MethodInputDialog();

}  // namespace kuv
