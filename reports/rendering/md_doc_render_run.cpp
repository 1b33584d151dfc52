// The document renderer's run: set-up, the page loop, page breaks and the
// page limit.
#include <cmath>

#include "platform/controls/window_clock.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/model/md_round.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_render_context.h"
#include "server/common/defs/debug_output.h"

namespace kuv::Reports {

namespace {

// Runs a report from its parameters to finished preview pages and times it. Render calls
// BuildPages, which goes through BeginRender; that prepares the preview and the page data set and
// opens the query, whose completion callback enters RenderPages. From there LayOutPages fills one
// body after another, asking NewPage for the next page, until the data and the carried-over
// content are used up or the page limit is passed. BodyBottom, PageStartCount and the saved
// restart state describe the current page and are renewed whenever a page starts. FinishRun closes
// the run after success and failure alike.
uint32_t Ticks() { return static_cast<uint32_t>(WindowClock().Now()); }

// The page list's paper of a report paper size (the two lists differ in order).
TGmPaperSize GmPaperSize(TMDPaperSize size) {
  // Mapped name by name, because a cast between the two enumerations would pick the wrong paper
  // where their orders differ.
  switch (size) {
    case TMDPaperSize::A3: return TGmPaperSize::A3;
    case TMDPaperSize::A4: return TGmPaperSize::A4;
    case TMDPaperSize::A5: return TGmPaperSize::A5;
    case TMDPaperSize::A6: return TGmPaperSize::A6;
    case TMDPaperSize::B5: return TGmPaperSize::B5;
    case TMDPaperSize::C5: return TGmPaperSize::C5;
    case TMDPaperSize::Legal: return TGmPaperSize::Legal;
    case TMDPaperSize::Letter: return TGmPaperSize::Letter;
    case TMDPaperSize::Custom: return TGmPaperSize::Custom;
    case TMDPaperSize::B4: return TGmPaperSize::B4;
    case TMDPaperSize::Envelope_09: return TGmPaperSize::Envelope_09;
    case TMDPaperSize::Envelope_10: return TGmPaperSize::Envelope_10;
    case TMDPaperSize::Envelope_11: return TGmPaperSize::Envelope_11;
    case TMDPaperSize::Envelope_12: return TGmPaperSize::Envelope_12;
    case TMDPaperSize::Envelope_14: return TGmPaperSize::Envelope_14;
    case TMDPaperSize::Tabloid: return TGmPaperSize::Tabloid;
    case TMDPaperSize::Ledger: return TGmPaperSize::Ledger;
    case TMDPaperSize::Executive: return TGmPaperSize::Executive;
  }
  // Reached by a value that matches none of the cases, which then prints as A4.
  return TGmPaperSize::A4;
}

}  // namespace

// The pages are cleared once written, so the preview holds none of them after the call.
void TMDDocRenderer::Render(TStream& output) {
  BuildPages();
  Preview->SaveToStream(output);
  Preview->Clear();
}

void TMDDocRenderer::BuildPages() {
  // Render saves the preview as soon as BuildPages returns, so the query has to finish, and
  // RenderPages has to run, inside the Open call of BeginRender.
  PageDataSet().SetAsyncMode(0);
  BeginRender();
}

int32_t TMDDocRenderer::HeaderHeightPixels() {
  return MDRound(static_cast<double>(ConvertValue(gmInches, gmPixels, Preview->Header().GetHeight(gmInches))));
}

// The bottom is measured from the top of the header, the origin that body rectangles use, so the
// header height is added to the body height. Two pixels are held back: a body of 900 under a
// header of 100 ends at 998.
int32_t TMDDocRenderer::ComputeBodyBottom() {
  return MDRound(static_cast<double>(Preview->BodyHeight(gmPixels)) + HeaderHeightPixels()) - 2;
}

void TMDDocRenderer::CreatePreview() {
  Preview = std::make_unique<TMDPreviewEx>();
  // Both callbacks capture this renderer, which owns the preview. They are set before the first
  // page is added, so that page can already have its frame drawn.
  Preview->OnDrawHeader = [this](TGmPreview& preview, TGmValueRect& rect, TGmCanvas& canvas) {
    DrawHeader(preview, rect, canvas);
  };
  Preview->OnDrawFooter = [this](TGmPreview& preview, TGmValueRect& rect, TGmCanvas& canvas) {
    DrawFooter(preview, rect, canvas);
  };
  Preview->SetData(&PageDataSet());
  Preview->SetPageStoreMode(StorePages);
}

// Printer settings replace just the paper size. Orientation, margins and text padding come from
// the report in both cases, and are set afterwards so that they override what the printer brought.
void TMDDocRenderer::ApplyPaper() {
  TMDMasterPageLayout& page = MasterPage();
  if (page.UsePrinterPage) {
    Preview->ApplyPrinterSettings();
  } else {
    Preview->SetPaperSize(GmPaperSize(page.PageSize()));
    if (page.PageSize() == TMDPaperSize::Custom)
      Preview->SetCustomPageSize(gmMillimeters, page.PageWidth(), page.PageHeight());
  }
  Preview->SetOrientation(page.Orientation() == TMDOrientation::mdoLandscape ? TGmOrientation::gmLandscape
                                                                            : TGmOrientation::gmPortrait);
  TMDRect& margins = page.Margins();
  Preview->Margins().Left.SetAsMm(margins.GetLeft());
  Preview->Margins().Top.SetAsMm(margins.GetTop());
  Preview->Margins().Right.SetAsMm(margins.GetRight());
  Preview->Margins().Bottom.SetAsMm(margins.GetBottom());
  Preview->Canvas().TextBoxPadding.SetAsMm(0.5);
}

void TMDDocRenderer::BeginRender() {
  OutputDebugString("RENDERING");
  NotifyBeginRender();
  if (PromptUI) {
    PromptUI->BeginRender();
  } else {
    // Without a prompt window the run resets and prepares the data set itself. The record views of
    // an earlier run are dropped first, before the data set is reset.
    RecordViews.clear();
    ResetPageDataSet();
    PageDataSet().Prepare();
  }
  Title = GetDocument()->CatalogItem.Description;
  PageDataSet().Description = Title;
  if (!Preview) CreatePreview();
  // The frame and paper set-up below works on a preview that has a page. ClearPages then drops it,
  // and RenderPages starts the real first page.
  if (Preview->PageCount() == 0) Preview->NewPage();
  SetupPageFrame();
  ApplyPaper();
  Preview->NavigationTree().Clear();
  Preview->DrillMap().Clear();
  Preview->ClearPages();
  Preview->Invalidate();
  if (PreviewUI) {
    PreviewUI->SetUIParent(GetUIParent());
    PreviewUI->AttachRenderer(this);
    PreviewUI->Show();
    PreviewUI->RecordStep();
  }
  try {
    // The order matters: break choices are applied to the reset data set before Prepare, and
    // parameter values after it, just before the query opens.
    ResetPageDataSet();
    ApplyBreakChoices();
    // Must be in place before Open, because a synchronous query finishes inside that call and the
    // pages are laid out from there. It is removed on both ways out, so a later refresh does not
    // start another layout.
    PageDataSet().OnRefreshDone = [this](TkuvCustomMethodView&) { RenderPages(); };
    PageDataSet().Prepare();
    ApplyParameters();
    OutputDebugString("OPENING QUERY");
    // Taken right before Open, so QueryTime covers the query alone, while TotalTime covers query
    // and layout.
    StartTick = Ticks();
    Rendering = true;
    PageDataSet().Open();
    PageDataSet().OnRefreshDone = nullptr;
  } catch (...) {
    PageDataSet().OnRefreshDone = nullptr;
    Rendering = false;
    NotifyEndRender();
    throw;
  }
}

void TMDDocRenderer::RenderPages() {
  try {
    // Measured before any page is laid out, because DrawHeader passes it on to the page frame.
    QueryTime = Ticks() - StartTick;
    OutputDebugString("QUERY TIME:" + std::to_string(QueryTime));
    // A synchronous finishing step records its failure too: a report
    // without its data is an error, not an empty report.
    if (PageDataSet().GetHasError()) throw Exception(PageDataSet().GetErrorText());
    // With no records the views stay closed; LayOutPages then returns the top of the body at once,
    // and the end text starts there.
    if (!PageDataSet().IsEmpty()) OpenRecordViews();
    Preview->DrillMap().BeginWrite(KeepDrillMap);
    Preview->BeginUpdate();
    // The first page starts a section: under EndOnBreak it is framed too.
    if (Preview->PageCount() == 0) NewPage(false, true, true);
    BodyBottom = ComputeBodyBottom();
    // NewPage has already saved a restart state, but the contexts are reset here, so the state is
    // saved again to match them.
    ResetRenderContexts();
    SaveRestartState();
    PageStartCount = Preview->CurrentPageObject().ObjectCount();
    if (const std::optional<int32_t> lastBottom = LayOutPages()) DrawEndText(*lastBottom);
    OutputDebugString("GENERATION TIME:" + std::to_string(Ticks() - StartTick));
  } catch (...) {
    FinishRun();
    throw;
  }
  FinishRun();
}

// Returns the bottom of the last body, where the end text goes on, or nothing when the page limit
// cut the report short, in which case RenderPages draws no end text.
std::optional<int32_t> TMDDocRenderer::LayOutPages() {
  TMDPageDataSet& dataSet = PageDataSet();
  // Its height starts at zero and grows as content is placed.
  auto emptyBody = [this] {
    const int32_t top = HeaderHeightPixels();
    return TRect{0, top, MDRound(static_cast<double>(Preview->BodyWidth(gmPixels))), top};
  };
  TRect body = emptyBody();
  if (dataSet.Eof()) return body.Bottom;
  int32_t emptyPages = 0;
  // After the data, what the last page had no room for goes on from page
  // to page (the horizontal pages of totals too) while each page places some.
  for (bool final = false;;) {
    // Once per page: a cancelled request stops here.
    if (TMDRenderCallback callback = GetCallback()) callback();
    body = emptyBody();
    const int32_t flags = RenderBodyChecked(body, final);
    // Data at its end is not enough to stop: a restart or a full page means that content is still
    // waiting. In a final pass, a body that placed nothing ends the loop.
    if (dataSet.Eof() && !(flags & (rfRestart | rfPageFull))) break;
    if (final && !(flags & (rfContent | rfPartContent))) break;
    // The next page would start as this one did and stay empty too, for ever.
    emptyPages = PageHasContent() ? 0 : emptyPages + 1;
    if (emptyPages == 2) throw Exception("Error rendering:the content that follows does not fit on an empty page");
    NewPage(flags & rfRestart, !dataSet.Eof(), flags & rfSection);
    final = dataSet.Eof();
    // Checked after the new page exists, so the notice gets a page of its own: with a limit of 3
    // it stands on page 4.
    if (Preview->PageCount() > MasterPage().MaxPages) {
      DrawPageLimitNotice();
      return std::nullopt;
    }
  }
  return body.Bottom;
}

// Puts the rendering prefix on errors of the Exception type; anything else thrown passes through
// unchanged.
int32_t TMDDocRenderer::RenderBodyChecked(TRect& rect, bool final) {
  try {
    return RenderBody(MasterPage(), rect, final);
  } catch (const Exception& e) {
    throw Exception("Error rendering:" + e.Message());
  }
}

// Runs on the error path too, so that the preview leaves its update state. Listeners are told of
// the end while Rendering is still true.
void TMDDocRenderer::FinishRun() {
  Preview->EndUpdate();
  Preview->DrillMap().EndWrite();
  Preview->FirstPage();
  TotalTime = Ticks() - StartTick;
  NotifyEndRender();
  Rendering = false;
}

// Here restore goes back to the last saved restart state, more says that records remain, and
// section says that the page begins a new section. The frame is switched before the page is added,
// and the body bottom is worked out after it, since header and footer heights change the room
// left.
void TMDDocRenderer::NewPage(bool restore, bool more, bool section) {
  if (section && Preview->PageCount() > 0) Preview->MarkCurrentPage();
  TMDMasterPageLayout& page = MasterPage();
  bool normal = true;
  if (page.EndOnBreak()) {
    SetFrameShown(section);
    normal = false;
  }
  Preview->NewPage();
  BodyBottom = ComputeBodyBottom();
  PageStartCount = Preview->CurrentPageObject().ObjectCount();
  CheckPoints.clear();
  if (IMDRenderContext* context = RenderContextOf(page.GetRenderContext())) context->PageChanged(more, normal);
  // A restored page keeps the saved state as it is, so the same start can be taken again; any
  // other page saves its own start as the new one.
  if (restore) {
    LoadRestartState();
  } else {
    SaveRestartState();
  }
}

// A hidden frame gives up its header, footer and vertical margins, so the body gains their height.
// Showing it again takes the heights from SavedHeight and the margins from the report, not from
// the zeroed values.
void TMDDocRenderer::SetFrameShown(bool shown) {
  Preview->SuppressFrameOnCurrentPage = !shown;
  TMDRect& margins = MasterPage().Margins();
  Preview->Header().SetHeight(gmInches, shown ? Preview->Header().SavedHeight : 0);
  Preview->Footer().SetHeight(gmMillimeters, shown ? Preview->Footer().SavedHeight : 0);
  Preview->Margins().Top.SetAsMm(shown ? margins.GetTop() : 0);
  Preview->Margins().Bottom.SetAsMm(shown ? margins.GetBottom() : 0);
}

void TMDDocRenderer::DrawPageLimitNotice() {
  TGmCanvas& canvas = Preview->Canvas();
  // The canvas positions count from the top of the page frame, so the header height is added to
  // keep the notice below it.
  const Extended header = ConvertValue(gmPixels, gmInches, HeaderHeightPixels());
  TCanvasFont font = canvas.Font;
  font.Points = 15;
  font.Bold = true;
  canvas.SetFont(font);
  canvas.TextOut("IMPORTANTE:", gmInches, 0, header + 0.1);
  font.Points = 12;
  font.Bold = false;
  canvas.SetFont(font);
  // The message is longer than a line, so it has to wrap within the body width.
  canvas.WordBreak = true;
  const std::string text = std::string("O número máximo de páginas ("_w) + std::to_string(MasterPage().MaxPages) +
                           std::string(") configurado pelo administrador do sistema foi ultrapassado e "
                                       "assim, informações adicionais da consulta não serão apresentadas. "
                                       "Este limite é imposto para limitar a carga de processamento do servidor "
                                       "e pode ser alterado pelo administrador do sistema."_w);
  canvas.TextBox(text, gmInches, 0, header + 0.4, Preview->BodyWidth(gmInches),
                 Preview->BodyHeight(gmInches) + header);
}

}  // namespace kuv::Reports
