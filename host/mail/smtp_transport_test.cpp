#include "host/mail/smtp_transport.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "tests/e2e/smtp_sink.h"

namespace kuv {
namespace {

TEST(SmtpTransport, OnlyLoopbackNamesAreLoopback) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {{"127.0.0.1", true}, {"127.9.8.7", true}, {"::1", true}, {"localhost", true},
               {"192.0.2.10", false}, {"10.0.0.1", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(SmtpTransport, PlainToLoopbackDeliversAndAnAccountAskingForTlsGetsItOrNothing) {
  TSmtpSink sink;  // speaks no STARTTLS
  TSmtpAccount account{"127.0.0.1", sink.Port(), false, "conta@exemplo.com", ""};
  const std::string mime = "Subject: x\r\n\r\n.linha com ponto\r\nfim\r\n";
  SendSmtp(account, "conta@exemplo.com", {"a@exemplo.com", "b@exemplo.com"}, mime);
  auto deliveries = sink.Deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].From, "conta@exemplo.com");
  EXPECT_EQ(deliveries[0].To, (std::vector<std::string>{"a@exemplo.com", "b@exemplo.com"}));
  EXPECT_EQ(deliveries[0].Message, mime);  // dot-stuffed on the way and unstuffed by the sink

  account.Ssl = true;
  account.Password = "segredo";
  try {
    SendSmtp(account, "conta@exemplo.com", {"a@exemplo.com"}, mime);
    ADD_FAILURE() << "sent without TLS";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << e.what();
  }
  EXPECT_EQ(sink.Deliveries().size(), 1u);
  EXPECT_THROW(SendSmtp(account, "conta@exemplo.com", {}, mime), Exception);
}

}  // namespace
}  // namespace kuv
