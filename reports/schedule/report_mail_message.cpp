#include "reports/schedule/report_mail_message.h"

#include "platform/text/cp1252.h"
#include "reports/schedule/fold_subject.h"

namespace kuv::Reports {
namespace {

// The text's lines (ended by CR LF, LF or CR) joined again with CR LF.
std::string WithCrLfLines(const std::string& text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      joined += "\r\n";
    } else {
      joined += text[i];
    }
  }
  return joined;
}

// "&", "<" and ">" escaped first, so a body cannot carry markup of its
// own; then each CR becomes a line break (LF of a CR LF pair dropped).
std::string BodyTextAsHtml(const std::string& text) {
  std::string html;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '\r':
        html += "<br>";
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        break;
      default: html += text[i];
    }
  }
  return html;
}

}  // namespace

std::string DefaultReportMailBody() { return std::string("Olá, este relatório foi gerado para você"_w); }

std::string BuildReportMailMessage(const std::string& body, const std::string& subject,
                                   const std::string& reportName, const std::string& report,
                                   const std::vector<TMailAttachment>& extras) {
  TMailMessage message;
  message.Subject = FoldSubject(subject);
  if (message.Subject.empty()) message.Subject = "Relatorio do sistema";
  message.Html = body.empty() ? DefaultReportMailBody() : WithCrLfLines(body);
  if (!reportName.empty()) message.Attachments.push_back({reportName, report});
  message.Attachments.insert(message.Attachments.end(), extras.begin(), extras.end());
  return WriteMimeMessage(message);
}

std::string HtmlReportMailBody(const std::string& bodyText, const std::string& rendered) {
  std::string body;
  if (!bodyText.empty())
    body = "<Html>\r\n  <body>\r\n<br><font size=\"2\" face=\"Tahoma\">" + BodyTextAsHtml(bodyText) +
           "</font><br>\r\n</body>\r\n</Html>\r\n";
  return body + "<br>" + rendered;
}

}  // namespace kuv::Reports
