#include "server/common/security/users/user_record.h"

#include <cryptopp/misc.h>

#include "platform/core/exception.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/security/group_cipher.h"
#include "server/common/security/security_bytes.h"

namespace kuv {
namespace {

constexpr int kUserSignTries = 16;

void WriteNumber(TSecurityWriter& out, const TBigNumber& number) {
  if (!number) {
    out.WriteWord(0);  // sign 0, count 0
    return;
  }
  CryptoPP::Integer magnitude = number->AbsoluteValue();
  const size_t words = std::max<size_t>(1, (magnitude.ByteCount() + 7) / 8);
  if (words > 0xFF) throw Exception("Stream write error");
  out.WriteByte(number->IsNegative() ? 1 : 0);
  out.WriteByte(static_cast<uint8_t>(words));
  for (size_t i = 0; i < words * 8; ++i) out.WriteByte(magnitude.GetByte(i));
}

TBigNumber ReadNumber(TSecurityReader& in) {
  const bool negative = in.ReadByte() != 0;
  const uint8_t words = in.ReadByte();
  if (words == 0) return std::nullopt;
  std::string_view bytes = in.ReadBytes(size_t{words} * 8);
  CryptoPP::Integer number;
  for (size_t i = bytes.size(); i-- > 0;) number = (number << 8) + CryptoPP::Integer(static_cast<uint8_t>(bytes[i]));
  if (negative) number.Negate();
  return number;
}

void WriteSignature(TSecurityWriter& out, const TSignature& signature) {
  out.WriteText(signature.A);
  out.WriteText(signature.B);
}

TSignature ReadSignature(TSecurityReader& in) {
  TSignature signature;
  signature.A = in.ReadText();
  signature.B = in.ReadText();
  return signature;
}

void RequireEnd(const TSecurityReader& in) {
  if (in.Remaining() != 0) throw Exception("Stream read error");
}

// The fields of the data after the six texts: each written and read from
// the version the layout gives it.
template <typename Data, typename Field>
void ForEachLaterField(Data& data, uint8_t version, Field&& field) {
  if (version > 1) field(data.Text2);
  if (version > 2) field(data.Text3);
  if (version > 3) field(data.Text4);
  field(data.Access);
  if (version > 4) {
    field(data.ValidityDays);
    field(data.FirstHour);
    field(data.LastHour);
  }
  if (version > 5) field(data.Text6);
  if (version > 6) field(data.PasswordChanged);
  if (version > 8) field(data.Text9);
}

}  // namespace

std::string WriteUserRecord(const TUserRecord& record) {
  TSecurityWriter out;
  out.WriteByte(record.Version);
  out.WriteText(record.Credentials);
  out.WriteText(record.Data);
  WriteSignature(out, record.Signature);
  return out.Bytes();
}

TUserRecord ReadUserRecord(std::string_view bytes) {
  TSecurityReader in(bytes);
  TUserRecord record;
  record.Version = in.ReadByte();
  record.Credentials = in.ReadText();
  record.Data = in.ReadText();
  record.Signature = ReadSignature(in);
  RequireEnd(in);
  return record;
}

std::string WriteUserCredentials(const TUserCredentials& credentials, uint8_t version) {
  if (credentials.Name.size() > kMaxUserNameBytes) throw Exception("Stream write error");
  TSecurityWriter out;
  out.WriteText(credentials.Name);
  const TPublicKey& key = credentials.PublicKey;
  for (const TBigNumber* number : {&key.P, &key.G, &key.Y, &key.X}) WriteNumber(out, *number);
  if (version > 6) WriteNumber(out, credentials.PrivateKey.K);
  WriteSignature(out, credentials.Signature);
  return out.Bytes();
}

TUserCredentials ReadUserCredentials(std::string_view bytes, uint8_t version) {
  TSecurityReader in(bytes);
  TUserCredentials credentials;
  credentials.Name = in.ReadText();
  if (credentials.Name.size() > kMaxUserNameBytes) credentials.Name.clear();
  TPublicKey& key = credentials.PublicKey;
  for (TBigNumber* number : {&key.P, &key.G, &key.Y, &key.X}) *number = ReadNumber(in);
  if (version > 6) credentials.PrivateKey.K = ReadNumber(in);
  credentials.Signature = ReadSignature(in);
  RequireEnd(in);
  return credentials;
}

std::string WriteUserData(const TUserData& data, uint8_t version) {
  TSecurityWriter out;
  for (const std::string& text : data.Texts) out.WriteText(text);
  ForEachLaterField(data, version, [&](const auto& field) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, uint8_t>) out.WriteByte(field);
    else out.WriteText(field);
  });
  return out.Bytes();
}

TUserData ReadUserData(std::string_view bytes, uint8_t version) {
  TSecurityReader in(bytes);
  TUserData data;
  for (std::string& text : data.Texts) text = in.ReadText();
  ForEachLaterField(data, version, [&](auto& field) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, uint8_t>) field = in.ReadByte();
    else field = in.ReadText();
  });
  RequireEnd(in);
  return data;
}

std::string PasswordKey(std::string_view password) {
  std::string enciphered = TGroupCipher(password).Encipher(password);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (char c : enciphered) {
    const auto b = static_cast<uint8_t>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  CryptoPP::SecureWipeBuffer(enciphered.data(), enciphered.size());
  return text;
}

std::string MakeUserRecord(TUserData data, const TUserCredentials& credentials, std::string_view password,
                           const TPublicKey& root, uint8_t version) {
  TUserRecord record;
  record.Version = version;
  std::string key = PasswordKey(password);
  record.Credentials = TGroupCipher(key).Encipher(WriteUserCredentials(credentials, record.Version));
  CryptoPP::SecureWipeBuffer(key.data(), key.size());
  data.Texts[TUserData::kCredentialDigest] = Sha1Text(record.Credentials);
  record.Data = TGroupCipher(GroupPassword(root)).Encipher(WriteUserData(data, record.Version));
  const std::string digest = Sha1Text(record.Data);
  int tries = 0;
  while (!ElGamalSign(root, TPrivateKey{}, digest, record.Signature))
    if (++tries == kUserSignTries) throw Exception(std::string(kSignatureFailedText));
  return WriteUserRecord(record);
}

}  // namespace kuv
