#pragma once
// The parameter side of a report run that every renderer of a paginated
// report shares: the prompt information it offers (the master page's
// prompts plus one break-choice field per table that has breaks, the
// filters and the data areas) and the values a run takes back.
#include <functional>

#include "reports/model/md_prompt_info.h"
#include "reports/rendering/md_break_choices.h"

namespace kuv::Reports {

class TMDPagesLayout;
class TMDPageLayout;
class TMDPageDataSet;
class TMDTableLayout;

// Closes and unprepares the dataset and gives it the page.
void ResetPageDataSet(TMDPageDataSet& dataSet, TMDPageLayout& page);

// Calls action for each table item of the page, in item order.
void ForEachPageTable(TMDPageLayout& page, const std::function<void(TMDTableLayout&)>& action);

// Rebuilds info from the document's master page over dataSet (reset and
// prepared here); with customize the stored screen customisations of the
// parameter fields are laid over them.
void BuildReportPromptInfo(TMDPagesLayout& document, TMDPageDataSet& dataSet, TMDPromptInfo& info, bool customize,
                           TBreakFieldPosition position);

// Loads info's parameters model into the dataset, then switches the breaks
// of each table of the page from its break-choice field.
void ApplyReportBreakChoices(TMDPageLayout& page, TMDPageDataSet& dataSet, const TMDPromptInfo& info);

// Loads info's parameters model into the dataset and hands it the filters:
// the renderer's own when it holds any, else info's.
void ApplyReportParameters(TMDPageDataSet& dataSet, const TMDPromptInfo& info,
                           const MDModel::TMDSimpleFilterList& filters);

}  // namespace kuv::Reports
