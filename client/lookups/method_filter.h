#pragma once
// TMethodFilter: the filter and search drop-down of a method view. It shows
// the view's parameters as a generated form, runs the view's transaction
// with them (asynchronously, with a row limit, under a busy overlay) and
// then takes the single record found, says that nothing was found, or
// lists the results in a grid frame to pick from. Parameters mode shows
// the links "Filtrar" and "Visualizar", results mode "Selecionar" and
// "<< Voltar". A filter opened from inside another one nests in it
// (SetHost, SetChild). The form frees itself when it closes; a modal one
// once its caller has read the result.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/lookups/method_filter_form.h"

namespace kuv {

class TDataSource;
class TdmPanel;
class TFlatCheckBox;
class TFlatEdit;
class TkuvCustomMethodView;
class TkuvGridFrame;
class TkuvMethodFrame;
class TLabel;
class TLinkList;
class TStatusPanel;

class TMethodFilter : public TMethodFilterForm {
 public:
  using TFilterEvent = std::function<void(TMethodFilter& sender)>;
  using TFilterCloseEvent = std::function<void(TMethodFilter& sender, TCloseAction& action)>;

  static constexpr int kClientWidth = 295;
  static constexpr int kClientHeight = 205;
  static constexpr int kMinHeight = 172;
  static constexpr int kSmallScreenWidth = 640;

  TMethodFilter();
  ~TMethodFilter() override;

  // Results mode over the view's current rows (nothing runs), modal; true
  // when the modal result is OK. The caption is not used.
  bool ShowFilterModal(int left, int top, const std::string& caption, TkuvCustomMethodView* view, int width);
  // Prepared as a filter and dropped down modally from the active form at
  // (left, top); answers Result.
  bool DropDownFilterModal(int left, int top, bool showListOnMany, const std::string& caption,
                           const std::string& keyParam, TkuvCustomMethodView* view, bool autoFilter, int width);
  // The same without waiting; a form placed on a parent control just shows.
  void DropDownFilter(int left, int top, bool showListOnMany, const std::string& caption,
                      const std::string& keyParam, TkuvCustomMethodView* view, bool autoFilter, int width);

  // A record was chosen.
  bool Result() const { return result_; }
  // "Auto-filtrar" is ticked.
  bool AutoFilter() const;
  bool Confirmed() const { return confirmed_; }
  bool ResultsMode() const { return resultsMode_; }
  // A run is under way.
  bool Running() const { return running_; }
  TkuvCustomMethodView* View() const { return view_; }

  // Remembers the host and becomes its child.
  void SetHost(TMethodFilter* filter);
  // With a filter: it becomes a borderless child filling this form, whose
  // own body hides; with none the body shows again.
  void SetChild(TMethodFilter* filter);
  TMethodFilter* Host() const { return host_; }
  TMethodFilter* Child() const { return child_; }

  // After a confirmed outcome, when the form is destroyed.
  TFilterEvent OnFilterConfirmed;
  TFilterCloseEvent OnFilterClose;

  // The parts of the form.
  TWinControl& Body() const { return *panel2_; }
  TkuvGridFrame& GridFrame() const { return *gridFrame_; }
  TkuvMethodFrame& Frame() const { return *frame_; }
  TdmPanel& OptionsPanel() const { return *panel1_; }
  TFlatCheckBox& AutoFilterBox() const { return *checkBox_; }
  TFlatEdit& RowLimitEdit() const { return *rowLimit_; }
  TLinkList& Links() const { return *links_; }
  TStatusPanel* Overlay() const { return overlay_; }

  // The links: the first ("Filtrar" / "Selecionar"), the second
  // ("Cancelar") and the fourth ("Visualizar" / "<< Voltar").
  void FirstLinkClick();
  void CancelClick() { Close(); }
  void FourthLinkClick();
  // Enter acts as the first link and Escape as "Cancelar"; with a child
  // filter every key goes to the child. Answers whether the key was taken.
  bool PreviewKey(uint16_t key);

  // A view set and a run under way: the run is cancelled without waiting
  // and the view gets its mode and refresh handler back.
  bool CloseQuery() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMethodFilter");
    TMethodFilterForm::AddClassNames(names);
  }

 private:
  void BuildComponents();
  void Prepare(int left, int top, TkuvCustomMethodView* view, int width);
  void PrepareAsFilter(bool showListOnMany, const std::string& keyParam, bool autoFilter);
  void Run();
  void RefreshDone();
  void Evaluate();
  void Accept();
  void ShowResults();
  // Results: the grid and "Selecionar", "<< Voltar"; else the parameters.
  void SetResultsMode(bool on);
  void RestoreView();
  // A key going to target: taken when it is inside this form.
  bool PreviewKeyTo(TControl* target, uint16_t key);

  TWinControl* panel2_ = nullptr;
  TkuvGridFrame* gridFrame_ = nullptr;
  TkuvMethodFrame* frame_ = nullptr;
  TdmPanel* panel1_ = nullptr;
  TFlatCheckBox* checkBox_ = nullptr;
  TLabel* label1_ = nullptr;
  TFlatEdit* rowLimit_ = nullptr;
  TLinkList* links_ = nullptr;
  std::unique_ptr<TDataSource> dataSource1_;
  TStatusPanel* overlay_ = nullptr;
  uintptr_t keyHook_ = 0;

  TkuvCustomMethodView* view_ = nullptr;
  std::string keyParam_;
  bool showListOnMany_ = false;
  bool result_ = false;
  bool confirmed_ = false;
  bool resultsMode_ = false;
  bool modal_ = false;
  bool running_ = false;
  TMethodFilter* host_ = nullptr;
  TMethodFilter* child_ = nullptr;
  uint8_t savedExecMode_ = 0;
  std::function<void(TkuvCustomMethodView&)> savedRefreshDone_;
  int16_t savedCursor_ = 0;
};

}  // namespace kuv
