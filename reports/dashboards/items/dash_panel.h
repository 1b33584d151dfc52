#pragma once
// TMDODashPanel: the dashboard item that can be opened, closed, prepared and
// refreshed, the base of every item that shows data. On top of the item base
// it adds a prompt frame for the parameters of the item's own conditions,
// the refresh interval, the tags a page hands down, the item's drills, its
// settings (caption and refresh interval) and the fan-out of open, close,
// prepare and refresh to the items placed inside it.
//
// XML after the item base's content:
//   drills       only when the item has drills
//   conditions   only when the item has own conditions
#include <functional>
#include <memory>
#include <string>

#include "dimmod/md_processor.h"
#include "reports/dashboards/items/custom_dash_panel.h"
#include "reports/dashboards/items/item_settings.h"
#include "server/common/streams/variant_tag_bag.h"

namespace kuv {
class TkuvMDQueryView;
class TkuvMethodFrame;
}  // namespace kuv

namespace kuv::Reports {

class TMDOCustomDataEdit;
class TMDODashboard;
class TMDODashPopupItems;

// The prompt frame is at most this high.
inline constexpr int32_t kMaxPromptHeight = 30;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashPanel : public TMDOCustomDashPanel,
                      public IMDDashViewlet,
                      public IMDContextListener,
                      public IMDPromptValues,
                      public IMDItemSettings {
 public:
  explicit TMDODashPanel(TComponent* owner);
  ~TMDODashPanel() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // The panel's own virtual operations.
  bool IsOpened() override { return opened_; }
  bool IsReady() override { return IsOpened(); }
  virtual IntfPtr<IkuvData> GetData() { return {}; }
  virtual void DoOpen() { OpenChildren(); }
  virtual void DoClose() { CloseChildren(); }
  virtual void DoPrepare();
  virtual void DoRefresh() { RefreshChildren(); }
  virtual void UpdateView() { Invalidate(); }
  virtual void DefineSettings(TItemSettings& settings);
  virtual void LoadSettings(TItemSettings& settings);
  // Raises "Intervalo de atualização não pode ser menor ou igual a 0" for
  // an interval below 1; the caption is applied before.
  virtual void ApplySettings(const TItemSettings& settings);
  virtual void IsSettingVisible(const std::string&, bool&) {}
  // Shows the settings editor in the item's client area; "OK" applies its
  // values (an error leaves it open), "Cancelar" leaves the item as it was.
  void EditSettings() override;
  virtual void SettingsApplied();
  // The editor while the settings are edited, else nil: its form and its
  // two links are what the user (or a test standing in) answers.
  TMDOCustomDataEdit* SettingsEditor() const { return settingsEditor_.get(); }

  // IMDDashViewlet
  // When the prompt frame has fields but is hidden, the item is only marked opened.
  void Open() override;
  void Close() override;
  void Unprepare() override;
  void Prepare() override;
  // Only when ready.
  void Refresh() override;
  std::string GetName() override { return Name(); }
  int32_t GetRefreshInterval() override { return refreshInterval_; }
  void SetRefreshInterval(int32_t minutes) override { refreshInterval_ = minutes; }
  // Its own name (case-sensitive) gives its own data, else the first child
  // viewlet, depth first, that has data of that name.
  IntfPtr<IkuvData> FindData(const std::string& name) override;
  void ClearTags() override { tags_.Clear(); }
  Variant GetTag(const std::string& name) override { return tags_.GetValue(name); }
  void SetTag(const std::string& name, const Variant& value) override { tags_.SetValue(name, value); }

  // IMDContextListener: re-opens when a context link names the source.
  void ContextChanged(IMDDashViewlet* source) override;
  // IMDPromptValues: the prompt frame's parameter fields.
  bool HasValue(const std::string& name) override;
  Variant GetValue(const std::string& name) override;

  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  // The outermost dashboard, so that items on nested pages reach the document.
  TMDODashboard* GetDashboard();
  TMDODashPopupItems& Drills() { return *drills_; }
  // Made on first use: most items have no prompts, and a frame is costly to make.
  TkuvMethodFrame& PromptFrame();
  bool HasPromptFrame() const { return promptFrame_ != nullptr; }
  // Made on first use, like the frame.
  TkuvMDQueryView& PromptQuery();
  const TkuvVariantTagBag& Tags() const { return tags_; }

  // Runs the item's action; descendants that have actions bind it to double clicks.
  virtual void ChooseAction() {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashPanel");
    TMDOCustomDashPanel::AddClassNames(names);
  }
  void OpenChildren();
  void CloseChildren();
  void PrepareChildren();
  void RefreshChildren();
  // Binds the own conditions' prompts and shows the frame when it has fields.
  void UpdatePrompt();
  // The frame's execute button.
  void PromptExecute();
  // Frees a settings editor that was put away.
  void WndProc(TMessage& message) override;

 private:
  void DeclareSettings(TMDOCustomDataEdit& editor, const TItemSettings& settings);
  void SettingsOK();
  // The editor is left from inside its own link's click: it is hidden now
  // and freed once the thread processes its messages (or with the item).
  void PutSettingsEditorAway();
  void ForEachChildViewlet(const std::function<void(IMDDashViewlet&)>& action);

  MDModel::TMDProcessor promptProcessor_;
  std::unique_ptr<TkuvMDQueryView> promptQuery_;
  TkuvMethodFrame* promptFrame_ = nullptr;
  bool opened_ = false;
  int32_t refreshInterval_ = 0;
  std::unique_ptr<TMDODashPopupItems> drills_;
  TkuvVariantTagBag tags_;
  std::unique_ptr<TMDOCustomDataEdit> settingsEditor_;
  std::unique_ptr<TMDOCustomDataEdit> leftEditor_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
