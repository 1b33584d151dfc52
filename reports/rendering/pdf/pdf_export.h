#pragma once
// ExportPdf: the pages of a page list as one PDF 1.4 file.
//   1 0 obj  << /Type /Catalog /Pages 2 0 R >>
//   2 0 obj  << /Type /Pages /Kids [page ...] /Count n >>
//   3 0 obj  << /Title (...) >>  the title in Windows-1252 when it is ASCII,
//            else UTF-16BE after the byte-order mark FE FF
//   4 0 obj  the resource dictionary every page shares (pdf_resources.h)
//   per page << /Type /Page /Parent 2 0 R /MediaBox [0 0 w h] /Resources 4 0 R
//            /Contents c 0 R >> and its deflated content stream; w and h are
//            the page's own size in inches x 72
//   then pictures, patterns and fonts as they were first used.
// A page list without pages gives one empty page of the list's paper.
#include <functional>
#include <string>

#include "platform/core/stream.h"
#include "reports/rendering/pages/gm_page_list.h"

namespace kuv {

// onPage runs after each page is written (it may raise to stop the export).
void ExportPdf(TGmPageList& pages, const std::string& title, TStream& output, const std::function<void()>& onPage);

// The /Title string: literal ASCII, or UTF-16BE with its byte-order mark.
std::string PdfTextString(const std::string& text);

}  // namespace kuv
