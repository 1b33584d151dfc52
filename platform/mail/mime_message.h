#pragma once
// E-mail messages in their MIME text form, written and read through GMime.
// Texts here are Windows-1252; the MIME text carries UTF-8 (quoted-printable
// text parts, RFC 2047 encoded headers), converted at this edge only.
//
// The written message:
//
// | part                        | content                                    |
// |-----------------------------|--------------------------------------------|
// | headers                     | From, To, Cc, Bcc, Subject, Date, the extra |
// |                             | header lines, MIME-Version                 |
// | multipart/mixed             | the body parts below, in this order        |
// |   text/plain; charset=utf-8 | PlainText, quoted-printable                |
// |   text/html; charset=utf-8  | Html, quoted-printable                     |
// |   application/octet-stream  | one per attachment, base64, with filename  |
//
// Lines end with CR LF.
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date_time.h"

namespace kuv {

struct TMailAddress {
  std::string Name;
  std::string Email;
};

struct TMailAttachment {
  std::string Name;
  std::string Bytes;
};

struct TMailMessage {
  std::string Subject;
  TMailAddress From;
  std::vector<TMailAddress> To, Cc, Bcc;
  std::vector<std::string> ExtraHeaders;  // "Name: value" lines
  std::string PlainText;
  std::string Html;
  std::vector<TMailAttachment> Attachments;
  TDateTime Date = 0;  // read messages: the Date header (local time), 0 without one
};

// Raises "Cabeçalho inválido: " + line for an extra header line that holds a
// CR or LF or is not "Name: value" (the name printable ASCII without ":").
void CheckHeaderLine(const std::string& line);

// The MIME text of a message, dated now; checks its extra header lines first.
std::string WriteMimeMessage(const TMailMessage& message);

// A MIME text read back: addresses, subject, date, the first text/plain and
// text/html parts, and every part with a file name (or marked as an
// attachment) as an attachment with its decoded bytes. Raises
// "Mensagem MIME inválida" for a text that is no message.
TMailMessage ReadMimeMessage(std::string_view mime);

// The MIME text as it travels to the mail server: the same message without
// its Bcc header, whose addresses go only in the envelope. A From or To
// header that is missing or holds no address becomes from or to (messages
// queued without them, such as scheduled reports, get the sender's account
// and their recipients); empty ones add nothing. A message without a
// Message-ID gets one, at the sender's domain.
std::string MimeForSending(std::string_view mime, const TMailAddress& from = {},
                           const std::vector<TMailAddress>& to = {});

}  // namespace kuv
