#include "platform/mail/mime_message.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

using namespace kuv;

namespace {

TMailMessage Sample() {
  TMailMessage m;
  m.Subject = "Cota\xe7\xe3o de pre\xe7os";  // Windows-1252
  m.From = {"Loja", "loja@exemplo.com.br"};
  m.To = {{"Ana", "ana@exemplo.com"}};
  m.Cc = {{"Bia", "bia@exemplo.com"}};
  m.Bcc = {{"Oculto", "oculto@exemplo.com"}};
  m.ExtraHeaders = {"X-Pedido: 42"};
  m.PlainText = "Ol\xe1";
  m.Html = "<p>Ol\xe1</p>";
  m.Attachments = {{"nota.bin", std::string("\x00\xff\r\nbytes", 9)}, {"b.txt", "segundo"}};
  return m;
}

}  // namespace

TEST(MimeMessage, WritesThePartsInOrderAndReadsThemBack) {
  std::string mime = WriteMimeMessage(Sample());
  size_t plain = mime.find("Content-Type: text/plain; charset=utf-8");
  size_t html = mime.find("Content-Type: text/html; charset=utf-8");
  size_t first = mime.find("Content-Type: application/octet-stream");
  ASSERT_NE(plain, std::string::npos) << mime;
  EXPECT_LT(plain, html);
  EXPECT_LT(html, first);
  EXPECT_NE(mime.find("Content-Type: multipart/mixed"), std::string::npos);
  EXPECT_NE(mime.find("Subject: =?UTF-8?"), std::string::npos) << mime;  // RFC 2047
  EXPECT_NE(mime.find("Content-Transfer-Encoding: quoted-printable"), std::string::npos);
  EXPECT_NE(mime.find("Ol=C3=A1"), std::string::npos) << mime;  // UTF-8 quoted-printable
  EXPECT_NE(mime.find("X-Pedido: 42\r\n"), std::string::npos);
  EXPECT_EQ(mime.find("\n\n"), std::string::npos);  // every line ends with CR LF

  TMailMessage back = ReadMimeMessage(mime);
  EXPECT_EQ(back.Subject, Sample().Subject);
  EXPECT_EQ(back.From.Email, "loja@exemplo.com.br");
  EXPECT_EQ(back.From.Name, "Loja");
  ASSERT_EQ(back.To.size(), 1u);
  EXPECT_EQ(back.To[0].Email, "ana@exemplo.com");
  ASSERT_EQ(back.Bcc.size(), 1u);
  EXPECT_EQ(back.PlainText, "Ol\xe1");
  EXPECT_EQ(back.Html, "<p>Ol\xe1</p>");
  ASSERT_EQ(back.Attachments.size(), 2u);
  EXPECT_EQ(back.Attachments[0].Name, "nota.bin");
  EXPECT_EQ(back.Attachments[0].Bytes, Sample().Attachments[0].Bytes);
  EXPECT_EQ(back.Attachments[1].Name, "b.txt");
  EXPECT_GT(back.Date, 40000);

  std::string sent = MimeForSending(mime);
  EXPECT_EQ(sent.find("oculto@"), std::string::npos);
  EXPECT_NE(sent.find("bia@exemplo.com"), std::string::npos);
  EXPECT_EQ(ReadMimeMessage(sent).Attachments[0].Bytes, Sample().Attachments[0].Bytes);
}

TEST(MimeMessage, ReadsAHandWrittenMessage) {
  const std::string mime =
      "From: =?iso-8859-1?q?Jos=E9?= <jose@exemplo.com>\r\n"
      "To: a@exemplo.com, \"B\" <b@exemplo.com>\r\n"
      "Subject: =?utf-8?b?T3LDp2FtZW50bw==?=\r\n"
      "Date: Mon, 14 Dec 2026 10:30:00 +0000\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n"
      "\r\n"
      "--XYZ\r\n"
      "Content-Type: text/plain; charset=utf-8\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "Pre=C3=A7o\r\n"
      "--XYZ\r\n"
      "Content-Type: application/octet-stream\r\n"
      "Content-Disposition: attachment; filename=\"a.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "\r\n"
      "AAEC/w==\r\n"
      "--XYZ--\r\n";
  TMailMessage m = ReadMimeMessage(mime);
  EXPECT_EQ(m.From.Name, "Jos\xe9");
  EXPECT_EQ(m.From.Email, "jose@exemplo.com");
  ASSERT_EQ(m.To.size(), 2u);
  EXPECT_EQ(m.To[1].Name, "B");
  EXPECT_EQ(m.Subject, "Or\xe7" "amento");
  EXPECT_EQ(m.PlainText, "Pre\xe7o");
  EXPECT_EQ(m.Html, "");
  ASSERT_EQ(m.Attachments.size(), 1u);
  EXPECT_EQ(m.Attachments[0].Bytes, std::string("\x00\x01\x02\xff", 4));
  int year, month, day;
  DecodeDate(m.Date, year, month, day);
  EXPECT_EQ(year * 10000 + month * 100 + day, 20261214);
}

TEST(MimeMessage, RefusesBadHeaderLinesAndTextsThatAreNoMessage) {
  for (const char* line : {"X-A: 1\r\nBcc: x@y.com", "X-A: 1\n", "sem dois pontos", ": sem nome", "Com espaco: 1"}) {
    TMailMessage m = Sample();
    m.ExtraHeaders = {line};
    try {
      WriteMimeMessage(m);
      ADD_FAILURE() << line;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Cabe\xe7" "alho inv\xe1lido: ") + line);
    }
  }
  EXPECT_THROW(ReadMimeMessage(""), Exception);
  EXPECT_THROW(ReadMimeMessage(std::string("\x00\x01\x02", 3)), Exception);
}

namespace kuv {
namespace {

TEST(MimeMessage, SendingFillsMissingOrEmptySenderAndRecipientsOnly) {
  TMailMessage queued;  // as the report scheduler queues it: no addresses at all
  queued.Subject = "Relatorio";
  queued.Html = "<p>x</p>";
  const TMailMessage filled =
      ReadMimeMessage(MimeForSending(WriteMimeMessage(queued), {"", "conta@exemplo.com"}, {{"", "a@x.com"}, {"", "b@x.com"}}));
  EXPECT_EQ(filled.From.Email, "conta@exemplo.com");
  ASSERT_EQ(filled.To.size(), 2u);
  EXPECT_EQ(filled.To[1].Email, "b@x.com");

  TMailMessage addressed = queued;
  addressed.From = {"Bia", "bia@exemplo.com"};
  addressed.To = {{"", "c@x.com"}};
  const TMailMessage kept =
      ReadMimeMessage(MimeForSending(WriteMimeMessage(addressed), {"", "conta@exemplo.com"}, {{"", "a@x.com"}}));
  EXPECT_EQ(kept.From.Email, "bia@exemplo.com");
  ASSERT_EQ(kept.To.size(), 1u);
  EXPECT_EQ(kept.To[0].Email, "c@x.com");
}

// A queued message gets a Message-ID at the account's domain; one it has stays.
TEST(MimeMessage, SendingGivesAMessageIdOnlyWhenThereIsNone) {
  TMailMessage queued;
  queued.Subject = "Relatorio";
  const std::string sent = MimeForSending(WriteMimeMessage(queued), {"", "conta@exemplo.com"}, {{"", "a@x.com"}});
  const size_t id = sent.find("Message-Id: <");
  ASSERT_NE(id, std::string::npos) << sent;
  EXPECT_NE(sent.substr(id, sent.find('\n', id) - id).find("@exemplo.com>"), std::string::npos);
  EXPECT_EQ(MimeForSending(sent, {"", "conta@exemplo.com"}), sent);
}

}  // namespace
}  // namespace kuv
