#include "platform/mail/mime_message.h"

#include <gmime/gmime.h>

#include <mutex>

#include "platform/core/exception.h"
#include "platform/core/library_leak_suppressions.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

void InitGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <typename T>
class TGObject {
 public:
  explicit TGObject(T* object) : object_(object) {}
  ~TGObject() {
    if (object_) g_object_unref(object_);
  }
  TGObject(const TGObject&) = delete;
  TGObject& operator=(const TGObject&) = delete;
  T* get() const { return object_; }

 private:
  T* object_;
};

std::string Utf8(const std::string& text) { return Cp1252ToUtf8(text); }
std::string Ansi(const char* utf8) { return utf8 ? Utf8ToCp1252(utf8) : std::string(); }

// The MIME text with CR LF line ends.
std::string ObjectText(GMimeObject* object) {
  GMimeFormatOptions* options = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  char* text = g_mime_object_to_string(object, options);
  g_mime_format_options_free(options);
  std::string result(text ? text : "");
  g_free(text);
  return result;
}

void AddMailboxes(GMimeMessage* message, GMimeAddressType type, const std::vector<TMailAddress>& addresses) {
  for (const TMailAddress& a : addresses)
    g_mime_message_add_mailbox(message, type, Utf8(a.Name).c_str(), Utf8(a.Email).c_str());
}

void SetPartContent(GMimePart* part, const std::string& bytes, GMimeContentEncoding encoding) {
  TGObject<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  TGObject<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, content.get());
  g_mime_part_set_content_encoding(part, encoding);
}

// The text in UTF-8 whatever it holds (GMime's own choice would be the
// narrowest charset).
void AddTextPart(GMimeMultipart* multipart, const char* subtype, const std::string& text) {
  TGObject<GMimeTextPart> part(g_mime_text_part_new_with_subtype(subtype));
  SetPartContent(GMIME_PART(part.get()), Utf8(text), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
  g_mime_text_part_set_charset(part.get(), "utf-8");
  g_mime_multipart_add(multipart, GMIME_OBJECT(part.get()));
}

void AddAttachment(GMimeMultipart* multipart, const TMailAttachment& attachment) {
  TGObject<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
  SetPartContent(part.get(), attachment.Bytes, GMIME_CONTENT_ENCODING_BASE64);
  g_mime_part_set_filename(part.get(), Utf8(attachment.Name).c_str());
  g_mime_multipart_add(multipart, GMIME_OBJECT(part.get()));
}

// Whether a header's list holds at least one mailbox with an address.
bool HoldsAddress(InternetAddressList* list) {
  for (int i = 0; list && i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (!INTERNET_ADDRESS_IS_MAILBOX(address)) return true;  // a group counts as given
    const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
    if (addr && *addr) return true;
  }
  return false;
}

// A header that holds no address is replaced by the addresses given (when any).
void FillAddressesWhenEmpty(GMimeMessage* message, GMimeAddressType type, const std::vector<TMailAddress>& addresses) {
  InternetAddressList* list = g_mime_message_get_addresses(message, type);
  if (addresses.empty() || HoldsAddress(list)) return;
  internet_address_list_clear(list);
  AddMailboxes(message, type, addresses);
}

bool IsHeaderNameChar(char c) { return c > ' ' && c < 127 && c != ':'; }

GMimeMessage* ParseMessage(std::string_view mime) {
  InitGMime();
  TGObject<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(mime.data(), mime.size()));
  TGObject<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GMimeMessage* message = g_mime_parser_construct_message(parser.get(), nullptr);
  if (message == nullptr || g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message))) == 0) {
    if (message) g_object_unref(message);
    throw Exception("Mensagem MIME inválida"_w.data());
  }
  return message;
}

std::vector<TMailAddress> Mailboxes(InternetAddressList* list) {
  std::vector<TMailAddress> result;
  for (int i = 0; list && i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
    result.push_back({Ansi(internet_address_get_name(address)),
                      Ansi(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
  }
  return result;
}

std::string DecodedContent(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return {};
  TGObject<GMimeStream> out(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, out.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

void ReadPart(GMimeObject*, GMimeObject* object, gpointer data) {
  if (!GMIME_IS_PART(object)) return;
  auto& message = *static_cast<TMailMessage*>(data);
  GMimePart* part = GMIME_PART(object);
  const char* fileName = g_mime_part_get_filename(part);
  if (fileName != nullptr || g_mime_part_is_attachment(part)) {
    message.Attachments.push_back({Ansi(fileName), DecodedContent(part)});
    return;
  }
  if (!GMIME_IS_TEXT_PART(object)) return;
  GMimeContentType* type = g_mime_object_get_content_type(object);
  std::string* text = g_mime_content_type_is_type(type, "text", "html")    ? &message.Html
                      : g_mime_content_type_is_type(type, "text", "plain") ? &message.PlainText
                                                                            : nullptr;
  if (text == nullptr || !text->empty()) return;
  char* utf8 = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
  *text = Ansi(utf8);
  g_free(utf8);
}

TDateTime LocalDateTime(GDateTime* date) {
  if (date == nullptr) return 0;
  GDateTime* local = g_date_time_to_local(date);
  TDateTime result = ComposeDateTime(
      EncodeDate(g_date_time_get_year(local), g_date_time_get_month(local), g_date_time_get_day_of_month(local)),
      EncodeTime(g_date_time_get_hour(local), g_date_time_get_minute(local), g_date_time_get_second(local), 0));
  g_date_time_unref(local);
  return result;
}

}  // namespace

void CheckHeaderLine(const std::string& line) {
  size_t colon = line.find(':');
  bool named = colon != std::string::npos && colon > 0;
  for (size_t i = 0; named && i < colon; ++i) named = IsHeaderNameChar(line[i]);
  if (!named || line.find_first_of("\r\n") != std::string::npos)
    throw Exception(std::string("Cabeçalho inválido: "_w) + line);
}

std::string WriteMimeMessage(const TMailMessage& message) {
  for (const std::string& line : message.ExtraHeaders) CheckHeaderLine(line);
  InitGMime();
  TGObject<GMimeMessage> mime(g_mime_message_new(TRUE));
  g_mime_message_add_mailbox(mime.get(), GMIME_ADDRESS_TYPE_FROM, Utf8(message.From.Name).c_str(),
                             Utf8(message.From.Email).c_str());
  AddMailboxes(mime.get(), GMIME_ADDRESS_TYPE_TO, message.To);
  AddMailboxes(mime.get(), GMIME_ADDRESS_TYPE_CC, message.Cc);
  AddMailboxes(mime.get(), GMIME_ADDRESS_TYPE_BCC, message.Bcc);
  g_mime_message_set_subject(mime.get(), Utf8(message.Subject).c_str(), "utf-8");
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(mime.get(), now);
  g_date_time_unref(now);
  for (const std::string& line : message.ExtraHeaders) {
    size_t colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    g_mime_object_append_header(GMIME_OBJECT(mime.get()), line.substr(0, colon).c_str(), Utf8(value).c_str(), "utf-8");
  }
  TGObject<GMimeMultipart> body(g_mime_multipart_new_with_subtype("mixed"));
  AddTextPart(body.get(), "plain", message.PlainText);
  AddTextPart(body.get(), "html", message.Html);
  for (const TMailAttachment& attachment : message.Attachments) AddAttachment(body.get(), attachment);
  g_mime_message_set_mime_part(mime.get(), GMIME_OBJECT(body.get()));
  return ObjectText(GMIME_OBJECT(mime.get()));
}

TMailMessage ReadMimeMessage(std::string_view mime) {
  TGObject<GMimeMessage> parsed(ParseMessage(mime));
  TMailMessage message;
  std::vector<TMailAddress> from = Mailboxes(g_mime_message_get_from(parsed.get()));
  if (!from.empty()) message.From = from.front();
  message.To = Mailboxes(g_mime_message_get_to(parsed.get()));
  message.Cc = Mailboxes(g_mime_message_get_cc(parsed.get()));
  message.Bcc = Mailboxes(g_mime_message_get_bcc(parsed.get()));
  message.Subject = Ansi(g_mime_message_get_subject(parsed.get()));
  message.Date = LocalDateTime(g_mime_message_get_date(parsed.get()));
  GMimeObject* body = g_mime_message_get_mime_part(parsed.get());
  if (body != nullptr && GMIME_IS_MULTIPART(body)) {
    g_mime_multipart_foreach(GMIME_MULTIPART(body), ReadPart, &message);
  } else if (body != nullptr) {
    ReadPart(nullptr, body, &message);
  }
  return message;
}

std::string MimeForSending(std::string_view mime, const TMailAddress& from, const std::vector<TMailAddress>& to) {
  TGObject<GMimeMessage> parsed(ParseMessage(mime));
  g_mime_object_remove_header(GMIME_OBJECT(parsed.get()), "Bcc");
  if (!from.Email.empty()) FillAddressesWhenEmpty(parsed.get(), GMIME_ADDRESS_TYPE_FROM, {from});
  FillAddressesWhenEmpty(parsed.get(), GMIME_ADDRESS_TYPE_TO, to);
  // Queued messages carry none; servers and clients thread and spot duplicates by it.
  if (g_mime_message_get_message_id(parsed.get()) == nullptr) {
    const size_t at = from.Email.rfind('@');
    const std::string domain = at == std::string::npos ? std::string("localhost") : from.Email.substr(at + 1);
    char* id = g_mime_utils_generate_message_id(domain.c_str());
    g_mime_message_set_message_id(parsed.get(), id);
    g_free(id);
  }
  return ObjectText(GMIME_OBJECT(parsed.get()));
}

}  // namespace kuv
