#pragma once
// The e-mail message of a scheduled report, in its MIME text form:
// multipart/mixed with an empty text/plain part, a text/html part holding
// the body, then the report (when given) and the schedule's extra
// attachments as named application/octet-stream parts. Sender and
// recipients stay empty: the mail queue adds them when it sends.
#include <string>
#include <vector>

#include "platform/mail/mime_message.h"

namespace kuv::Reports {

// The body when the schedule gives none.
std::string DefaultReportMailBody();

// body: the HTML text (empty: the default greeting); subject: folded to
// ASCII ("Relatorio do sistema" when empty); report: the rendered report
// named reportName, left out when reportName is empty; extras follow it.
std::string BuildReportMailMessage(const std::string& body, const std::string& subject,
                                   const std::string& reportName, const std::string& report,
                                   const std::vector<TMailAttachment>& extras);

// The body of an HTML e-mail: when bodyText is non-empty, a small HTML page
// carrying it (HTML special characters escaped, each CR a line break), then
// "<br>" and the rendered report's text.
std::string HtmlReportMailBody(const std::string& bodyText, const std::string& rendered);

}  // namespace kuv::Reports
