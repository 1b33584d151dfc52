/*
 * Writes and reads the two layers of a stored group: the record, which holds the body as opaque
 * bytes beside its signature, and the body's own fields. Nothing in the bytes names a field, so
 * each reader must take them in the exact order of its writer. Enciphering and signing happen
 * outside, between WriteGroupBody and WriteGroupRecord. The readers turn any Exception on the way
 * into the one load error.
 */
#include "server/common/security/group_record.h"

#include "platform/core/exception.h"
#include "server/common/security/security_bytes.h"

namespace kuv {
namespace {

constexpr const char* kMasterGroupName = "Grupo Mestre";
// The fewest bytes of an access, a rule, a filter, a member and a list.
constexpr size_t kAccessSize = 3, kRuleSize = 5, kFilterSize = 6, kMemberSize = 3, kListSize = 14;

[[noreturn]] void RaiseGroupLoadError() { throw Exception(kGroupLoadError); }

TStoredSecurityList ReadSecurityList(TSecurityReader& in) {
  TStoredSecurityList list;
  list.Name = in.ReadText();
  list.Checksum = in.ReadInteger();
  // The size passed along is the least an access can take: 1 byte of state and 2 for the length of
  // an empty key.
  list.Accesses.resize(static_cast<size_t>(in.ReadCount(kAccessSize)));
  for (TStoredAccess& access : list.Accesses) {
    access.State = in.ReadByte();
    access.Key = in.ReadText();
  }
  list.Rules.resize(static_cast<size_t>(in.ReadCount(kRuleSize)));
  for (TStoredRule& rule : list.Rules) {
    rule.Pattern = in.ReadText();
    rule.Text = in.ReadText();
    rule.Kind = in.ReadByte();
  }
  return list;
}

void WriteSecurityList(TSecurityWriter& out, const TStoredSecurityList& list) {
  out.WriteText(list.Name);
  out.WriteInteger(list.Checksum);
  out.WriteInteger(static_cast<int32_t>(list.Accesses.size()));
  for (const TStoredAccess& access : list.Accesses) {
    out.WriteByte(access.State);
    out.WriteText(access.Key);
  }
  out.WriteInteger(static_cast<int32_t>(list.Rules.size()));
  for (const TStoredRule& rule : list.Rules) {
    out.WriteText(rule.Pattern);
    out.WriteText(rule.Text);
    out.WriteByte(rule.Kind);
  }
}

}  // namespace

std::string WriteGroupRecord(const TGroupRecord& record) {
  TSecurityWriter out;
  out.WriteBytes(record.Body);
  out.WriteText(record.Signature.A);
  out.WriteText(record.Signature.B);
  out.WriteInteger(static_cast<int32_t>(record.Body.size()));
  return out.Bytes();
}

TGroupRecord ReadGroupRecord(std::string_view bytes) {
  // Sizes are unsigned, so without this check the subtraction of 4 below would wrap around.
  if (bytes.size() < 4) RaiseGroupLoadError();
  TSecurityReader tail(bytes.substr(bytes.size() - 4));
  const int32_t length = tail.ReadInteger();
  // The sign is tested before the cast, which would turn -1 into a huge size.
  if (length < 0 || static_cast<size_t>(length) > bytes.size() - 4) RaiseGroupLoadError();
  TGroupRecord record;
  record.Body = std::string(bytes.substr(0, static_cast<size_t>(length)));
  try {
    // The signature is what lies between body and L: a record of 11 bytes with L = 1 leaves 6,
    // enough for two halves of one byte each.
    TSecurityReader in(bytes.substr(static_cast<size_t>(length), bytes.size() - 4 - static_cast<size_t>(length)));
    record.Signature.A = in.ReadText();
    record.Signature.B = in.ReadText();
    if (in.Remaining() != 0) RaiseGroupLoadError();
  } catch (const Exception&) {
    RaiseGroupLoadError();
  }
  return record;
}

std::string WriteGroupBody(const TGroupBody& body) {
  TSecurityWriter out;
  // The constant is written, not body.Version, so a body read as version 1 goes out as version 2,
  // with a filter count.
  out.WriteWord(kGroupBodyVersion);
  out.WriteText(body.Name);
  out.WriteInteger(body.ChangeCounter);
  out.WriteInteger(body.ParentCounter);
  out.WriteInteger(static_cast<int32_t>(body.Lists.size()));
  for (const TStoredSecurityList& list : body.Lists) WriteSecurityList(out, list);
  out.WriteInteger(static_cast<int32_t>(body.Filters.size()));
  for (const TStoredDataFilter& filter : body.Filters) {
    out.WriteText(filter.Name);
    out.WriteText(filter.Text1);
    out.WriteText(filter.Text2);
  }
  out.WriteInteger(static_cast<int32_t>(body.Members.size()));
  for (const TStoredMember& member : body.Members) {
    out.WriteText(member.Name == "root" ? kMasterGroupName : member.Name);
    out.WriteByte(member.HasMembers ? 1 : 0);
  }
  return out.Bytes();
}

TGroupBody ReadGroupBody(std::string_view bytes) {
  TGroupBody body;
  try {
    TSecurityReader in(bytes);
    body.Version = in.ReadWord();
    // Checked before the other fields, because the version decides the layout of what follows.
    if (body.Version < 1 || body.Version > kGroupBodyVersion) RaiseGroupLoadError();
    body.Name = in.ReadText();
    body.ChangeCounter = in.ReadInteger();
    body.ParentCounter = in.ReadInteger();
    // An empty list takes 14 bytes: 2 for the name's length, 4 for the checksum and 4 for each of
    // its two counts.
    body.Lists.resize(static_cast<size_t>(in.ReadCount(kListSize)));
    for (TStoredSecurityList& list : body.Lists) list = ReadSecurityList(in);
    // In version 1 the member count follows the lists directly; reading filters there would take
    // it for theirs.
    if (body.Version >= 2) {
      body.Filters.resize(static_cast<size_t>(in.ReadCount(kFilterSize)));
      for (TStoredDataFilter& filter : body.Filters) {
        filter.Name = in.ReadText();
        filter.Text1 = in.ReadText();
        filter.Text2 = in.ReadText();
      }
    }
    body.Members.resize(static_cast<size_t>(in.ReadCount(kMemberSize)));
    for (TStoredMember& member : body.Members) {
      member.Name = in.ReadText();
      // Any byte but 0 counts as true, though the writer puts only 0 or 1.
      member.HasMembers = in.ReadByte() != 0;
    }
    if (in.Remaining() != 0) RaiseGroupLoadError();
  } catch (const Exception&) {
    RaiseGroupLoadError();
  }
  return body;
}

}  // namespace kuv
