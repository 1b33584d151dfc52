#pragma once
// The report methods: "reports.encodeParameters", "reports.process" and
// "reports.prepare", registered in that order, then
// "reports.RenderHTMLTemplate" (render_html_template.h).
//
// "reports.process" renders a report (from the catalogue by CATALOG_GUID, or
// the inline REPORT_SCHEMA of REPORT_TYPE) into the format REPORT_FORMAT
// names with the parameters of PARAMETERS (a prompt-information stream), or
// of PARAMETERS_MODEL, UNIVERSE_NAME and PARAMETERS_DESCRIPTION. It answers
// PARAMETERS as received, REPORT_FORMAT (the renderer's format name), and
// the result as a stream in RAW_DATA when the format names "raw", else in
// DATA. The result stream is handed out where the renderer left it, not
// rewound. The report's queries run as the caller through the server's
// query method; the document (the caller's, or the catalogue entry it
// names) chooses the calls, so every call the run makes is checked as the
// caller's own (caller_calls.h).
//
// "reports.prepare" answers the document's REPORT_TYPE, SCHEMA_NAME,
// UNIVERSE_NAME, PARAMETERS_MODEL and its prompt information as a stream at
// position 0. "reports.encodeParameters" answers a non-empty PARAMETERS
// unchanged, else the prompt information built from the three other inputs.
namespace kuv::Reports {

void StartReportMethods();

}  // namespace kuv::Reports
