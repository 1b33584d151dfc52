/*
 * Builds report messages and reads them back with the MIME reader, so most checks are on content
 * rather than on encoded text. The raw text is searched only for the order of the parts and the
 * multipart type. The HTML body wrapper is compared literally, line ends included.
 */
#include "reports/schedule/report_mail_message.h"

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"

namespace kuv::Reports {
namespace {

TEST(ReportMailMessage, LaysOutEmptyPlainPartHtmlBodyThenNamedAttachments) {
  // The length is given because the bytes hold a NUL, where a plain C string would end: 8 + 1 + 1
  // + 7 = 17.
  const std::string pdf("%PDF-1.4\0\xff binary", 17);
  const std::string mime = BuildReportMailMessage("linha 1\r\nlinha 2", std::string("Relatório de Ação"_w),
                                                  "relatorio.pdf", pdf, {{"notas.txt", "abc"}, {"x.bin", "\x01\x02"}});
  const TMailMessage read = ReadMimeMessage(mime);
  EXPECT_EQ(read.Subject, "Relatorio de Aao");
  // Sender and recipients are left for the mail queue to fill in.
  EXPECT_TRUE(read.From.Email.empty());
  EXPECT_TRUE(read.To.empty());
  EXPECT_EQ(read.PlainText, "");
  EXPECT_EQ(read.Html, "linha 1\r\nlinha 2");
  ASSERT_EQ(read.Attachments.size(), 3u);
  EXPECT_EQ(read.Attachments[0].Name, "relatorio.pdf");
  EXPECT_EQ(read.Attachments[0].Bytes, pdf);
  EXPECT_EQ(read.Attachments[1].Name, "notas.txt");
  EXPECT_EQ(read.Attachments[1].Bytes, "abc");
  EXPECT_EQ(read.Attachments[2].Name, "x.bin");
  // The parts stand in the layout's order.
  const size_t plain = mime.find("text/plain"), html = mime.find("text/html"),
               attachment = mime.find("application/octet-stream");
  ASSERT_NE(plain, std::string::npos);
  EXPECT_LT(plain, html);
  EXPECT_LT(html, attachment);
  EXPECT_NE(mime.find("multipart/mixed"), std::string::npos);
}

TEST(ReportMailMessage, DefaultsSubjectAndBody) {
  // A subject folding to nothing counts as none.
  for (const std::string& subject : {std::string(), std::string("\xE7\xE7")}) {
    const TMailMessage read = ReadMimeMessage(BuildReportMailMessage("", subject, "", "", {}));
    EXPECT_EQ(read.Subject, "Relatorio do sistema");
    EXPECT_EQ(read.Html, DefaultReportMailBody());
    // An empty report name leaves the report out.
    EXPECT_TRUE(read.Attachments.empty());
  }
}

TEST(HtmlReportMailBody, WrapsEscapedBodyTextBeforeTheReport) {
  // CR LF gives one break and the lone CR another, so "c\r\nd\re" becomes "c<br>d<br>e".
  EXPECT_EQ(HtmlReportMailBody("a<b> & c\r\nd\re", "<p>R</p>"),
            "<Html>\r\n  <body>\r\n<br><font size=\"2\" face=\"Tahoma\">a&lt;b&gt; &amp; c<br>d<br>e</font><br>\r\n"
            "</body>\r\n</Html>\r\n<br><p>R</p>");
  EXPECT_EQ(HtmlReportMailBody("", "<p>R</p>"), "<br><p>R</p>");
}

}  // namespace
}  // namespace kuv::Reports
