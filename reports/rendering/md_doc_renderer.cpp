/*
 * Connects the renderer to its prompt and preview windows and holds its small set-up, accessor and
 * notification steps. The windows call back through two listener objects that the renderer owns:
 * the prompt's execute call loads the chosen parameters and begins a render, and the preview's
 * show-prompt call swaps the two windows. The prompt gets its listener on a refresh, the preview
 * when a render begins. The destructor takes both back before the listeners are freed.
 */
#include "reports/rendering/md_doc_renderer.h"

#include "platform/data/data_source.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_interfaces.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "server/common/expr/constraint_parser.h"

namespace kuv::Reports {

std::string ItemKindCaption(uint8_t kind) {
  switch (kind) {
    case ikFlow: return "(ficha)";
    case ikTable: return "(tabela)";
    case ikChart: return std::string("(gráfico)"_w);
    case ikPage: return std::string("(sub-página)"_w);
    default: return "(dados)";
  }
}

// The listeners live as long as the renderer; their interfaces count
// nothing and answer no query.
template <class I>
class TRendererListener : public I {
 public:
  explicit TRendererListener(TMDDocRenderer& renderer) : renderer_(renderer) {}
  // Clears obj besides refusing, so a caller that ignores the result holds no stale pointer.
  int32_t QueryInterface(const TGUID&, void** obj) override {
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }

 protected:
  // What both windows' actions do.
  void Action(int32_t action) {
    if (renderer_.OnPreviewAction) renderer_.OnPreviewAction(&renderer_, action);
  }
  TMDDocRenderer& renderer_;
};

class TMDDocRenderer::TPreviewListener : public TRendererListener<IMDPreviewListener> {
 public:
  using TRendererListener::TRendererListener;
  void PreviewAction(int32_t action) override { Action(action); }
  void PreviewShowPrompt() override { renderer_.PreviewShowPrompt(); }
};

class TMDDocRenderer::TPromptListener : public TRendererListener<IMDPromptListener> {
 public:
  using TRendererListener::TRendererListener;
  void PromptAction(int32_t action) override { Action(action); }
  void PromptExecute() override { renderer_.PromptExecute(); }
};

TMDDocRenderer::TMDDocRenderer(TMDPagesLayout* document)
    : TMDCustomRenderer(document),
      DataSource(std::make_unique<TDataSource>()),
      Parser(std::make_unique<TExprParser>()),
      pageDataSet_(std::make_unique<TMDPageDataSet>()),
      previewListener_(std::make_unique<TPreviewListener>(*this)),
      promptListener_(std::make_unique<TPromptListener>(*this)) {
  CellFont.Name = "Tahoma";
  CellFont.Points = 8;
}

TMDDocRenderer::~TMDDocRenderer() {
  DetachUI();
  // pageDataSet_ is declared after RecordViews and would be destroyed first. Clearing here ends
  // the views while the dataset whose nested records they show still exists.
  RecordViews.clear();
}

TMDMasterPageLayout& TMDDocRenderer::MasterPage() const {
  return const_cast<TMDDocRenderer*>(this)->GetDocument()->MasterPage();
}

TMDNavigationTree& TMDDocRenderer::GetNavigationTree() const { return Preview->NavigationTree(); }

// Before a preview exists, only the flag is kept.
void TMDDocRenderer::SetStorePages(bool store) {
  StorePages = store;
  if (Preview) Preview->SetPageStoreMode(store);
}

void TMDDocRenderer::SetParameters(TStream& stream) { PromptInfo().LoadFromStream(stream); }

TComponent* TMDDocRenderer::GetPromptObject() { return PromptUI ? PromptUI->GetPromptObject() : this; }

void TMDDocRenderer::Refresh() {
  TMDCustomRenderer::Refresh();
  RefreshPromptUI();
}

void TMDDocRenderer::RefreshPromptUI() {
  if (!PromptUI) return;
  PromptUI->SetUIParent(GetUIParent());
  PromptUI->SetListener(promptListener_.get());
  if (PreviewUI) PreviewUI->Hide();
  // The views are filled from the page dataset's nested fields, so they go before that dataset is
  // reset.
  RecordViews.clear();
  ResetPageDataSet();
  TMemoryStream model;
  GetParameterModel(model, true);
  // Writing left the stream at its end; LoadModel must read from the start.
  model.SetPosition(0);
  PromptUI->LoadModel(model);
}

void TMDDocRenderer::DetachUI() {
  if (PromptUI) PromptUI->SetListener(nullptr);
  if (PreviewUI) PreviewUI->SetListener(nullptr);
}

void TMDDocRenderer::PreviewShowPrompt() {
  if (PromptUI) PromptUI->ShowPrompt();
  if (PreviewUI) PreviewUI->Hide();
}

void TMDDocRenderer::PromptExecute() {
  if (!PromptUI) return;
  TMemoryStream chosen;
  PromptUI->SaveParameters(chosen);
  chosen.SetPosition(0);
  PromptInfo().LoadFromStream(chosen);
  BeginRender();
}

void TMDDocRenderer::NotifyBeginRender() {
  if (!PreviewUI) return;
  PreviewUI->SetListener(previewListener_.get());
  PreviewUI->BeginRender();
}

void TMDDocRenderer::NotifyRecordStep() {
  if (PreviewUI) PreviewUI->RecordStep();
}

void TMDDocRenderer::NotifyEndRender() {
  if (PreviewUI) PreviewUI->EndRender();
}

// The window hears the step before OnRecord runs, and an exception thrown by OnRecord passes
// through to the body layout.
void TMDDocRenderer::RecordAdvanced(TDataSet&) {
  NotifyRecordStep();
  if (OnRecord) OnRecord(this, 0);
}

// Content is whatever the page holds beyond PageStartCount objects: with 4 at the page's start, a
// count of 4 answers false and 5 answers true.
bool TMDDocRenderer::PageHasContent() const {
  return Preview && Preview->CurrentPage() > 0 && Preview->CurrentPageObject().ObjectCount() > PageStartCount;
}

}  // namespace kuv::Reports
