#pragma once
// The RTF form of the text flow's editor content: WriteRichTextRtf writes
// the form RtfToHtml reads, ReadRichTextRtf takes that form and the common
// words of other writers back.
//
// Written (Windows-1252, "\n" between the header parts and paragraphs):
//   {\rtf1\ansi\deff0{\fonttbl{\f<n>\fnil <name>;}...}   one entry per font used
//   {\colortbl\red<r>\green<g>\blue<b>;...}              one entry per colour used
//   \deflang1046                                         state of the defaults
//   per paragraph: \pard[\qc|\qr], then per run of one format
//     \plain\f<n>\fs<2 x points>\cf<n>[\b][\i][\ul][\strike] <text>
//   and "\n\par " after each paragraph, "}" at the end. In text, "\", "{",
//   "}" are escaped with "\", ";" and bytes above 127 written as \'hh, a
//   tab as \tab; font names lose ";", "{", "}" and "\".
// Read: \fonttbl, \colortbl, \deff, \pard, \ql, \qj, \qc, \qr, \par, \line,
// \plain, \f, \fs, \cf, \b, \i, \ul, \ulnone, \strike (parameter 0 ends
// them), \tab, \'hh, \u<n> (its one substitute skipped), \~, \\, \{, \};
// formats end with their group; "\*" groups and the destinations of style
// sheets, information, lists, page styles, pictures, headers and footers
// are skipped; other words are ignored. Groups nested deeper than 200
// levels are skipped. Line ends and other control characters are no text.
#include <string>
#include <string_view>

#include "reports/items/textflow/rich_text.h"

namespace kuv::Reports {

std::string WriteRichTextRtf(const TRichText& content);
// Characters take base's format where the RTF sets none.
TRichText ReadRichTextRtf(std::string_view rtf, const TCanvasFont& base);

}  // namespace kuv::Reports
