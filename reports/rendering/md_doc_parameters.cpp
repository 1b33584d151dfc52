// The document renderer's parameters: the parameters model it offers (the
// page's prompts plus one break-choice field per table with breaks), the
// filters and data areas, and the values a run takes back.
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_report_parameters.h"

namespace kuv::Reports {

void TMDDocRenderer::ResetPageDataSet() { Reports::ResetPageDataSet(PageDataSet(), MasterPage()); }

void TMDDocRenderer::GetParameterModel(TStream& stream, bool customize) { BuildParameterModel(&stream, customize); }

void TMDDocRenderer::BuildParameterModel(TStream* stream, bool customize) {
  BuildReportPromptInfo(*GetDocument(), PageDataSet(), PromptInfo(), customize, TBreakFieldPosition::FieldsBefore);
  if (stream) PromptInfo().SaveToStream(*stream);
}

void TMDDocRenderer::ApplyBreakChoices() { ApplyReportBreakChoices(MasterPage(), PageDataSet(), PromptInfo()); }

void TMDDocRenderer::ApplyParameters() { ApplyReportParameters(PageDataSet(), PromptInfo(), Filters()); }

}  // namespace kuv::Reports
