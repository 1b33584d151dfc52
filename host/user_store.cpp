/*
 * Adds, lists, rewrites and deletes the signed user records of the security store, and holds the
 * rules for names, groups and new passwords. InSecurityStore gives a body a storage inside an
 * untracked request of the host; WithSecurityStore adds a user list with the root key and the
 * host's clock. A record's key is built from the user name and group path that its signed data
 * also holds, and the two must agree. Written values wait in the storage's batch until Flush, so
 * the checks come before the first write.
 */
#include "host/user_store.h"

#include <charconv>

#include "host/host.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "server/common/security/admin_group.h"
#include "server/common/security/users/root_key.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/security/key_file.h"

namespace kuv {
namespace {

constexpr std::string_view kRootPath = "root\\";
constexpr int kMaxValidityDays = 36500;

[[noreturn]] void Refuse(const std::string& text) { throw Exception("kuvhost: " + text); }

// The date-time number with "." as decimal separator, whatever the locale.
std::string DateNumberText(TDateTime value) {
  // Six decimals of a day are steps of about 0.09 seconds; 45000.5 becomes "45000.500000". A
  // number too long for the buffer gives empty text.
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, error == std::errc() ? end : text);
}

// The change date as "yyyy-mm-dd hh:nn"; a number that does not read shows as stored.
std::string ChangeDateText(const std::string& number) {
  double value = 0;
  return ParseStoredNumber(number, value) ? FormatDateTime("yyyy-mm-dd hh:nn", value) : number;
}

// The root's public key in the credential block; x only for administrators.
TUserCredentials CredentialsOf(const std::string& name, const std::string& path, const TPublicKey& root) {
  TUserCredentials credentials{name, root, {}, {}};
  // The last element of the path alone decides; the groups above it have no say.
  if (!IsAdminGroup(GroupOfPath(path))) credentials.PublicKey.X.reset();
  return credentials;
}

// Checks the text without changing it, as the record stores it as typed. Both bounds are allowed:
// with 0 and 23, "23" passes and "24" is refused.
void CheckNumberText(const std::string& text, int min, int max, const char* what) {
  int value = 0;
  if (!ParseStoredNumber(text, value) || value < min || value > max)
    Refuse(std::string(what) + " must be a number from " + std::to_string(min) + " to " + std::to_string(max) +
           ": " + text);
}

// Into the storage's batch; Flush sends it.
void PutValue(TkuvStorage& storage, const std::string& key, const std::string& bytes,
              const std::vector<std::string>& extras) {
  std::unique_ptr<TStream> stream = storage.OpenStream(key, TCustomStorage::kModeWrite, &extras);
  stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The key carries the full path, the GROUP extra only its last element: root\VENDAS gives
// "GROUP=VENDAS".
void PutUserRecord(TkuvStorage& storage, const std::string& name, const std::string& path, const std::string& bytes) {
  PutValue(storage, UserRecordKey(name, path), bytes, {"LOGIN=" + name, "GROUP=" + GroupOfPath(path)});
}

// The store's root record holds the root's public key (without x).
void PutRootRecordOnce(TkuvStorage& storage, const TPublicKey& root) {
  // An empty stream counts as no record yet; once one is written, later additions leave it alone.
  if (storage.OpenStream(kUserRootKey, TCustomStorage::kModeRead, nullptr)->GetSize() > 0) return;
  TPublicKey published = root;
  published.X.reset();
  PutValue(storage, kUserRootKey, PublicKeyToStr(published), {});
}

// The result refers into the list, so it must not be used after the list ends or loads again.
TUser& LoadUserNamed(TkuvStorage& storage, TUserList& list, const std::string& name) {
  const std::vector<std::string> keys = UserRecordKeys(storage, name);
  if (keys.empty()) throw Exception(UserNotFoundText(name));
  list.LoadUsers({keys.front()});
  return list.Items(0);
}

}  // namespace

// A blank password gets its own text before the length is looked at. Seven bytes are refused and
// eight pass, unless they spell the user's name in any letter case.
void CheckNewPassword(const std::string& name, const std::string& password) {
  if (password.empty()) throw Exception(std::string(kBlankLoginText));
  if (password.size() < kMinPasswordLength || AnsiSameText(password, name))
    throw Exception(std::string(kWeakPasswordText));
}

// The storage is made inside the request's callback and ends with it, so a body must not keep it
// or anything that refers to it.
void InSecurityStore(THost& host, const std::function<void(TkuvStorage& storage)>& body) {
  THostRequest request(host, "kuvhost.users", {}, host.Options().User, {});
  host.RunUntracked(request, [&] {
    TkuvStorage storage;
    body(storage);
  });
}

void WithSecurityStore(THost& host, const std::function<void(TkuvStorage& storage, TUserList& list)>& body) {
  InSecurityStore(host, [&](TkuvStorage& storage) {
    TUserList list;
    // The list keeps a pointer to the storage, which belongs to the enclosing call and so outlives
    // the list.
    list.SetStorage(&storage);
    list.SetRootKey(ReadRootKey());
    // The host is the server: its clock is the one "KUVSYSTEM.SYSTEM.NOW" answers.
    list.SetClock(&Now);
    body(storage, list);
  });
}

// Without a backslash rfind gives npos, and npos + 1 wraps to 0, so "root" comes back whole;
// "root\" gives empty text.
std::string GroupOfPath(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

std::string UserGroupPath(const std::string& group) {
  const std::string path = group.starts_with(kRootPath) ? group : std::string(kRootPath) + group;
  // "%" is the wildcard of the storage's List, and ";" and "=" divide the parts of a key. The
  // other tests refuse empty path elements, as in "root\A\" or "root\A\\B".
  if (GroupOfPath(path).empty() || path.find_first_of("%;=") != std::string::npos ||
      path.find("\\\\") != std::string::npos)
    Refuse("not a group: " + group);
  return path;
}

void CheckUserName(const std::string& name) {
  if (name.empty()) Refuse("a user name may not be empty");
  if (name.size() > kMaxUserNameBytes) Refuse("a user name has at most 50 bytes: " + name);
  // A name with ";" would be cut short by StoredUserNameLike, which reads a key's name up to the
  // first one.
  if (name.find_first_of("%;=\\") != std::string::npos) Refuse("a user name may not hold %, ;, = or \\: " + name);
}

// The prefix test keeps the exact name however loosely List matches the pattern. Callers that need
// one record take the front key; DeleteUser takes them all.
std::vector<std::string> UserRecordKeys(TCustomStorage& storage, const std::string& name) {
  const std::string prefix = UserRecordKey(name, "");
  std::vector<std::string> keys;
  for (std::string& key : storage.List(UserRecordPattern(name)))
    if (key.starts_with(prefix)) keys.push_back(std::move(key));
  return keys;
}

std::string StoredUserNameLike(TCustomStorage& storage, const std::string& name) {
  constexpr std::string_view kUserPrefix = "USER=";
  for (const std::string& key : storage.List("USER=%")) {
    // In "USER=ana;GROUP=root\USUARIOS" the ";" is at 8 and the prefix is 5 long, so 3 characters
    // are taken: "ana".
    const std::string stored = key.substr(kUserPrefix.size(), key.find(';') - kUserPrefix.size());
    if (AnsiSameText(stored, name)) return stored;
  }
  return {};
}

namespace {

// A path and the paths of the groups above it ("root\A\B": "root\A\B", "root\A", "root").
std::vector<std::string> PathWithAncestors(std::string path) {
  std::vector<std::string> paths;
  for (;;) {
    paths.push_back(path);
    const size_t cut = path.rfind('\\');
    if (cut == std::string::npos) return paths;
    path.resize(cut);
  }
}

// Every group path the store knows, with their ancestors: those of the
// group records and those the users' records are kept under.
std::vector<std::string> KnownGroupPaths(TCustomStorage& storage) {
  constexpr std::string_view kGroupPrefix = "GROUP=", kUserGroup = ";GROUP=";
  std::vector<std::string> paths;
  const auto add = [&](const std::string& path) {
    for (std::string& p : PathWithAncestors(path)) paths.push_back(std::move(p));
  };
  for (const std::string& key : storage.List("GROUP=%")) add(key.substr(kGroupPrefix.size()));
  // AddUser writes no group record, so a group may be known only by the keys of its users. Paths
  // can repeat in the result, which does not matter to a search.
  for (const std::string& key : storage.List("USER=%")) {
    const size_t at = key.find(kUserGroup);
    if (at != std::string::npos) add(key.substr(at + kUserGroup.size()));
  }
  return paths;
}

}  // namespace

// The ancestors are compared too: with root\OUTRO\VENDAS known, root\VENDAS\SUL is refused because
// its parent root\VENDAS ends in the same name. A path that is known already matches itself and
// passes.
void CheckGroupIdentity(TCustomStorage& storage, const std::string& path) {
  const std::vector<std::string> known = KnownGroupPaths(storage);
  for (const std::string& mine : PathWithAncestors(path))
    for (const std::string& other : known)
      if (SameGroupName(GroupOfPath(mine), GroupOfPath(other)) && !AnsiSameText(mine, other))
        Refuse("the group " + GroupOfPath(mine) + " is " + other + " already; a group is known by the last element of its path");
}

void AddUser(THost& host, const TNewUser& user, const std::string& password) {
  CheckUserName(user.Name);
  const std::string path = UserGroupPath(user.Group);
  if (user.FirstHour.empty() != user.LastHour.empty()) Refuse("give both permitted hours or neither");
  if (!user.FirstHour.empty()) {
    // Each hour is checked by itself; no order between the two is asked.
    CheckNumberText(user.FirstHour, 0, 23, "an hour");
    CheckNumberText(user.LastHour, 0, 23, "an hour");
  }
  if (!user.ValidityDays.empty()) CheckNumberText(user.ValidityDays, 1, kMaxValidityDays, "the validity in days");
  CheckNewPassword(user.Name, password);
  // Made after the checks on the input, so a refused command leaves no key file, and before
  // WithSecurityStore, which reads it. An existing file is kept, because the stored records are
  // checked against that key.
  if (!FileExists(RootKeyFile())) GenerateKeyFile(RootKeyFile(), kRootKeyBits);
  WithSecurityStore(host, [&](TkuvStorage& storage, TUserList& list) {
    // Looks for the name in any letter case, so "Ana" is refused when "ana" is stored.
    const std::string twin = StoredUserNameLike(storage, user.Name);
    if (!twin.empty()) Refuse("the user exists: " + twin);
    CheckGroupIdentity(storage, path);
    TUserData data;
    data.Texts[TUserData::kName] = user.Name;
    data.Texts[TUserData::kGroupPath] = path;
    data.Texts[TUserData::kRecipient] = user.Recipient;
    data.FirstHour = user.FirstHour;
    data.LastHour = user.LastHour;
    data.ValidityDays = user.ValidityDays;
    data.PasswordChanged = DateNumberText(list.Now());
    const TPublicKey& root = list.RootKey();
    PutUserRecord(storage, user.Name, path, MakeUserRecord(data, CredentialsOf(user.Name, path, root), password, root));
    PutRootRecordOnce(storage, root);
    // Sends the user record together with the root record, if that was still to be written.
    storage.Flush();
  });
}

void RewriteUserPassword(TkuvStorage& storage, TUserList& list, const TUser& user, const std::string& password) {
  // SetUserPassword relies on this check, having none of its own.
  CheckNewPassword(user.Name(), password);
  // The record's key names the group its signed data names.
  if (user.StorageKey() != UserRecordKey(user.Name(), user.GroupPath()))
    throw Exception(std::string(kSignatureFailedText));
  // Starting from the stored data keeps recipient, hours and validity; only the change date is
  // replaced. The key was found equal above, so the new record takes the place of the old one.
  TUserData data = user.Data();
  data.PasswordChanged = DateNumberText(list.Now());
  const TPublicKey& root = list.RootKey();
  PutUserRecord(storage, user.Name(), user.GroupPath(),
                MakeUserRecord(data, CredentialsOf(user.Name(), user.GroupPath(), root), password, root));
  storage.Flush();
}

void SetUserPassword(THost& host, const std::string& name, const std::string& password) {
  WithSecurityStore(host, [&](TkuvStorage& storage, TUserList& list) {
    RewriteUserPassword(storage, list, LoadUserNamed(storage, list, name), password);
  });
}

// Loads no record and needs no root key, so a user whose record no longer loads can still be
// deleted. All keys of the name go, or the next one would become the user's record.
void DeleteUser(THost& host, const std::string& name) {
  InSecurityStore(host, [&](TkuvStorage& storage) {
    const std::vector<std::string> keys = UserRecordKeys(storage, name);
    if (keys.empty()) throw Exception(UserNotFoundText(name));
    for (const std::string& key : keys) storage.Delete(key);
  });
}

std::vector<std::string> ListUsers(THost& host) {
  std::vector<std::string> lines;
  WithSecurityStore(host, [&](TkuvStorage& storage, TUserList& list) {
    for (const std::string& key : storage.List("USER=%")) {
      // Caught for each record, so one that fails to load takes one line and the listing goes on.
      try {
        list.LoadUsers({key});
        const TUserData& data = list.Items(0).Data();
        // The first hour alone is tested, as AddUser stores both hours or neither. A blank value
        // still gets its tab, which keeps the columns in place.
        const std::string hours = data.FirstHour.empty() ? "" : data.FirstHour + "-" + data.LastHour;
        lines.push_back(data.Texts[TUserData::kName] + "\t" + data.Texts[TUserData::kGroupPath] + "\t" +
                        data.Texts[TUserData::kRecipient] + "\t" + hours + "\t" + data.ValidityDays + "\t" +
                        ChangeDateText(data.PasswordChanged));
      } catch (const std::exception& e) {
        lines.push_back(key + "\t" + e.what());
      }
    }
  });
  return lines;
}

}  // namespace kuv
