/*
 * Checks the SMTP sender, first its choice of security from tables of hosts and ports, then whole
 * sends to a sink listening on 127.0.0.1. The sink records the deliveries and commands it
 * receives, and the tests compare these with what SendSmtp returned or threw. Within a test the
 * same sink often serves several sends, so its delivery count carries over from one step to the
 * next.
 */
#include "host/mail/smtp_transport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "tests/e2e/smtp_sink.h"
#include "tests/e2e/test_certificates.h"

namespace kuv {
namespace {

// The second body part begins with a dot on purpose: SMTP ends a message at a line holding a lone
// dot, so the sender must double a leading one and the receiver must remove it again.
const std::string kMime = "Subject: x\r\n\r\n.linha com ponto\r\nfim\r\n";

// The error of a send that must fail; it never holds the password.
std::string Refusal(const TSmtpAccount& account) {
  try {
    SendSmtp(account, "conta@exemplo.com", {"a@exemplo.com"}, kMime);
  } catch (const Exception& e) {
    // Needs an account with a password: an empty string is found at position 0 of every text, and
    // the check would fail.
    EXPECT_EQ(std::string(e.what()).find(account.Password), std::string::npos) << e.what();
    return e.what();
  }
  // ADD_FAILURE records the failure without leaving the test, so the caller goes on with an empty
  // text.
  ADD_FAILURE() << "sent to " << account.Server;
  return {};
}

// Whether a client logged in or named a sender or a recipient.
bool SentTheEnvelope(const std::vector<std::string>& commands) {
  // Entries are compared whole with these verbs. A greeting or STARTTLS does not count, as both
  // may rightly come before the certificate is checked.
  for (const char* verb : {"AUTH", "MAIL", "RCPT", "DATA"})
    if (std::find(commands.begin(), commands.end(), verb) != commands.end()) return true;
  return false;
}

TEST(SmtpTransport, OnlyLoopbackNamesAreLoopback) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {{"127.0.0.1", true},      {"127.9.8.7", true},  {"127.255.255.255", true}, {"::1", true},
               {"localhost", true},      {"192.0.2.10", false}, {"10.0.0.1", false},       {"128.0.0.1", false},
               {"126.255.255.255", false}, {"0.0.0.0", false},  {"::2", false},            {"fe80::1", false},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(SmtpTransport, TheClearIsChosenOnlyForALoopbackServerThatAsksForNoTls) {
  struct Case {
    const char* server;
    int port;
    bool ssl;
    TSmtpSecurity security;
  } cases[] = {{"127.0.0.1", 25, false, TSmtpSecurity::Plain},
               {"localhost", 587, false, TSmtpSecurity::Plain},
               {"127.0.0.1", 465, false, TSmtpSecurity::Plain},
               {"127.0.0.1", 25, true, TSmtpSecurity::StartTls},
               {"127.0.0.1", 465, true, TSmtpSecurity::ImplicitTls},
               {"192.0.2.10", 25, false, TSmtpSecurity::StartTls},
               {"192.0.2.10", 587, true, TSmtpSecurity::StartTls},
               {"192.0.2.10", 465, false, TSmtpSecurity::ImplicitTls},
               {"", 25, false, TSmtpSecurity::StartTls}};
  for (const Case& c : cases) {
    TSmtpAccount account{c.server, c.port, c.ssl, "", "", ""};
    EXPECT_EQ(SmtpSecurity(account), c.security) << c.server << ":" << c.port << " ssl " << c.ssl;
  }
}

TEST(SmtpTransport, PlainToLoopbackDeliversAndAnAccountAskingForTlsGetsItOrNothing) {
  TSmtpSink sink;  // offers no STARTTLS
  TSmtpAccount account{"127.0.0.1", sink.Port(), false, "conta@exemplo.com", "", ""};
  SendSmtp(account, "conta@exemplo.com", {"a@exemplo.com", "b@exemplo.com"}, kMime);
  auto deliveries = sink.Deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].From, "conta@exemplo.com");
  EXPECT_EQ(deliveries[0].To, (std::vector<std::string>{"a@exemplo.com", "b@exemplo.com"}));
  EXPECT_EQ(deliveries[0].Message, kMime);  // dot-stuffed on the way and unstuffed by the sink
  EXPECT_FALSE(deliveries[0].Tls);

  // The same sink is now asked for TLS it does not offer, so the send must fail rather than fall
  // back to the clear.
  account.Ssl = true;
  account.Password = "segredo";
  Refusal(account);
  // The one delivery is still that of the first send.
  EXPECT_EQ(sink.Deliveries().size(), 1u);
  EXPECT_THROW(SendSmtp(account, "conta@exemplo.com", {}, kMime), Exception);
}

// A refused recipient is answered with the server's words and holds back no
// other; when every one is refused nothing is sent, and that is no failure
// of the transport.
TEST(SmtpTransport, RefusedRecipientsAreAnsweredAndTheRestGetTheMessage) {
  TSmtpSinkOptions options;
  options.Refused = {"x@exemplo.com", "y@exemplo.com"};
  TSmtpSink sink(options);
  TSmtpAccount account{"127.0.0.1", sink.Port(), false, "conta@exemplo.com", "", ""};
  std::map<std::string, std::string> refused =
      SendSmtp(account, "conta@exemplo.com", {"a@exemplo.com", "x@exemplo.com", "b@exemplo.com"}, kMime);
  ASSERT_EQ(refused.size(), 1u);
  // The answer is kept whole, code included, with only its line ending removed.
  EXPECT_EQ(refused["x@exemplo.com"], "550 5.1.1 <x@exemplo.com>: Recipient address rejected: User unknown");
  ASSERT_EQ(sink.Deliveries().size(), 1u);
  EXPECT_EQ(sink.Deliveries()[0].To, (std::vector<std::string>{"a@exemplo.com", "b@exemplo.com"}));

  // Both recipients are refused, so the call returns two entries without throwing, and the
  // delivery count stays at the 1 left by the send above.
  refused = SendSmtp(account, "conta@exemplo.com", {"x@exemplo.com", "y@exemplo.com"}, kMime);
  EXPECT_EQ(refused.size(), 2u);
  EXPECT_EQ(sink.Deliveries().size(), 1u);
}

// A server that is not there is a failure of the whole message (the sender
// counts it and tries again), not a list of refusals.
TEST(SmtpTransport, AnAbsentServerRaises) {
  int port = 0;
  {
    // The sink is destroyed at the end of this block; only its port number is kept, to be dialled
    // when the sink is gone.
    TSmtpSink gone;
    port = gone.Port();
  }
  TSmtpAccount account{"127.0.0.1", port, false, "conta@exemplo.com", "", ""};
  EXPECT_THROW(SendSmtp(account, "conta@exemplo.com", {"a@exemplo.com"}, kMime), Exception);
}

TEST(SmtpTransport, TlsDeliversOnlyWhenTheCertificateVerifies) {
  ScratchFolder folder;
  TTestCertificates certificates = MakeTestCertificates({"127.0.0.1", "localhost"});
  // Made for the same names as the first set, so that only the issuing authority differs and a
  // refusal cannot come from a host name mismatch.
  TTestCertificates stranger = MakeTestCertificates({"127.0.0.1", "localhost"});
  folder.Put("ca.pem", certificates.CaCertificate);
  folder.Put("stranger.pem", stranger.CaCertificate);
  TSmtpSink sink({"127.0.0.1", certificates.ServerCertificate, certificates.ServerKey, {}, {}, {}});
  TSmtpAccount account{"127.0.0.1", sink.Port(), true, "conta@exemplo.com", "segredo", ""};

  for (const std::string& caFile : {std::string(), folder / "stranger.pem"}) {
    account.CaFile = caFile;  // the system's store, then another authority
    EXPECT_NE(Refusal(account).find("certificate"), std::string::npos) << caFile;
  }
  // Checked before the good send below, which adds its own envelope commands to the same sink.
  // Both failed attempts must have stopped before login, so the password was not sent either.
  EXPECT_TRUE(sink.Deliveries().empty());
  EXPECT_FALSE(SentTheEnvelope(sink.Commands()));

  account.CaFile = folder / "ca.pem";
  SendSmtp(account, "conta@exemplo.com", {"a@exemplo.com"}, kMime);
  auto deliveries = sink.Deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_TRUE(deliveries[0].Tls);
  EXPECT_EQ(deliveries[0].Message, kMime);
}

}  // namespace
}  // namespace kuv
