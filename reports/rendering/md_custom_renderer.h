#pragma once
// TMDCustomRenderer: the base of the report renderers. It implements the
// renderer contract, holds what every renderer shares (the document, the
// prompt information, the simple filters, the caller's callback and the
// optional preview and prompt windows) and answers the operations a
// renderer need not override. Like every component it is not freed by its
// last interface reference, only by its owner or explicitly.
#include <memory>
#include <string>

#include "platform/controls/component.h"
#include "platform/controls/messages.h"
#include "reports/model/md_prompt_info.h"
#include "reports/model/md_renderer_interfaces.h"

namespace kuv::Reports {

class TMDPagesLayout;

class TMDCustomRenderer : public TComponent, public IMDRenderer {
 public:
  // Creates the prompt information and an empty filter list, then sets the document.
  explicit TMDCustomRenderer(TMDPagesLayout* document);
  ~TMDCustomRenderer() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  virtual HWND GetUIParent() { return uiParent_; }
  virtual void SetUIParent(HWND parent) { uiParent_ = parent; }
  virtual TMDPagesLayout* GetDocument() { return document_; }
  virtual void SetDocument(TMDPagesLayout* document) { document_ = document; }
  TMDRenderCallback GetCallback() override { return callback_; }
  void SetCallback(TMDRenderCallback callback) override { callback_ = std::move(callback); }
  // Empty: the base has no rowset of rendered data.
  IntfPtr<IInterface> GetRawData() override { return {}; }
  // Abstract: renderers that implement it render into the stream.
  virtual void Execute(TStream& stream);
  // Abstract; no renderer calls it.
  virtual void Reserve();
  void SetParameters(TStream&) override {}
  // The document offers nothing to refresh.
  virtual void Refresh() {}
  void GetParameterModel(TStream&, bool) override {}
  // The renderer itself while no prompt window serves.
  virtual TComponent* GetPromptObject() { return this; }
  virtual bool IsRendering() { return false; }
  // Abstract.
  void Render(TStream& output) override;
  // Abstract.
  std::string GetFormatName() override;

  TMDPromptInfo& PromptInfo() const { return *promptInfo_; }
  MDModel::TMDSimpleFilterList& Filters() const { return *filters_; }
  // Empty in the reports library; an interactive host may set them.
  IntfPtr<IMDPreviewUI> PreviewUI;
  IntfPtr<IMDPromptUI> PromptUI;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDCustomRenderer");
    TComponent::AddClassNames(names);
  }

 private:
  TMDPagesLayout* document_ = nullptr;
  HWND uiParent_ = 0;
  std::unique_ptr<TMDPromptInfo> promptInfo_;
  std::unique_ptr<MDModel::TMDSimpleFilterList> filters_;
  TMDRenderCallback callback_;
};

}  // namespace kuv::Reports
