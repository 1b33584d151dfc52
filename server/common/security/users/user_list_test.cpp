/*
 * Exercises logins and list loading against an in-memory storage, with real records built,
 * enciphered and signed by test keys. Each test stores records, sometimes alters their bytes, then
 * compares the raised text with the expected message. The fixture pins the login clock, so hours
 * and password ages do not depend on the machine. Tests of altered records rebuild whatever digest
 * or signature would otherwise fail first, so that the intended check is the one that answers.
 */
#include "server/common/security/users/user_list.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/core/exception.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/security/users/user_store_for_tests.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/client_settings.h"
#include "server/common/security/group_cipher.h"

namespace kuv {
namespace {

using test::ErrorOf;

using test::TestKey;

// The defaults describe an ordinary user who logs in without limits: empty hours and an empty
// validity restrict nothing. Tests override just the fields they are about.
struct TTestUser {
  std::string Name = "ana";
  std::string Group = "root\\USUARIOS";
  std::string Password = "segredo";
  std::string First{}, Last{}, Validity{}, Changed{};
  bool Admin = false;
  uint8_t Version = kUserRecordVersion;
};

// The signer plays two parts: its key is named in the credential block and it signs the data. A
// record made with another signer therefore differs from the root in both places.
std::string RecordOf(const TTestUser& user, const TPublicKey& signer) {
  TUserData data;
  data.Texts[TUserData::kName] = user.Name;
  data.Texts[TUserData::kGroupPath] = user.Group;
  data.Texts[TUserData::kRecipient] = user.Name + "@empresa";
  data.FirstHour = user.First;
  data.LastHour = user.Last;
  data.ValidityDays = user.Validity;
  data.PasswordChanged = user.Changed;
  TUserCredentials credentials{user.Name, signer, {}, {}};
  // An ordinary user's block carries the public numbers without x; an administrator's keeps the
  // signer's x.
  if (!user.Admin) credentials.PublicKey.X.reset();
  return MakeUserRecord(data, credentials, user.Password, signer, user.Version);
}

const TDateTime kDay = EncodeDate(2026, 3, 10);

class UserList : public ::testing::Test {
 protected:
  // The two keys are made once and shared by all tests, which copy a key before changing it.
  static void SetUpTestSuite() {
    root_ = new TPublicKey(TestKey("root"));
    other_ = new TPublicKey(TestKey("other"));
  }
  static void TearDownTestSuite() {
    delete root_;
    delete other_;
  }
  void SetUp() override {
    SetClock(kDay + EncodeTime(10, 0, 0, 0));
    list_.SetStorage(&storage_);
    list_.SetRootKey(*root_);
    // Throws so that a login asking the list's own clock, instead of the pinned one, fails with
    // this text.
    list_.SetClock([]() -> TDateTime { throw Exception("the server clock was asked"); });
  }
  // The pinned clock is set through a free function, outside the fixture, so it has to be removed
  // or it would outlast the test.
  void TearDown() override { SetLoginClockForTests(nullptr); }

  void SetClock(TDateTime now) {
    SetLoginClockForTests([now] { return now; });
  }
  // Writes straight into the map, so the storage's write count stays at 0 and tests can expect
  // that logins write nothing. Storing the same name and group again replaces the record; a null
  // signer means the root.
  void Store(const TTestUser& user, const TPublicKey* signer = nullptr) {
    storage_.Values[UserRecordKey(user.Name, user.Group)] = RecordOf(user, signer ? *signer : *root_);
  }
  // Gives the raised message, or "<no error>" when the login succeeds.
  std::string LoginError(const std::string& name, const std::string& password, uint8_t mode = 0) {
    return ErrorOf([&] { list_.Login(name, password, mode); });
  }

  static TPublicKey* root_;
  static TPublicKey* other_;
  test::TMemoryUserStorage storage_;
  TUserList list_;
};

TPublicKey* UserList::root_ = nullptr;
TPublicKey* UserList::other_ = nullptr;

const std::string kInvalid(kInvalidPasswordText);
const std::string kPeriod(kAccessPeriodText);
const std::string kExpired(kPasswordExpiredText);
const std::string kViolated(kSignatureFailedText);

TEST_F(UserList, ALoginChecksThePasswordAndHandsOverTheUser) {
  Store({});
  TUser* user = list_.Login("ana", "segredo", 0);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Name(), "ana");
  EXPECT_EQ(user->GroupPath(), "root\\USUARIOS");
  EXPECT_EQ(user->Recipient(), "ana@empresa");
  EXPECT_EQ(list_.LoggedInUser(), user);
  EXPECT_TRUE(list_.IsRootKey(list_.PublicKey()));
  EXPECT_FALSE(list_.PublicKey().X.has_value()) << "only administrators receive x";

  EXPECT_EQ(LoginError("ana", "Segredo"), kInvalid);
  // Login itself refuses the empty password before any read, whereas the empty name on the next
  // line is refused in RootAnswered, after the root record was asked for.
  EXPECT_EQ(LoginError("ana", ""), kInvalid);
  EXPECT_EQ(LoginError("", "segredo"), std::string(kBlankLoginText));
  EXPECT_EQ(LoginError("bia", "segredo"), UserNotFoundText("bia"));
  EXPECT_EQ(list_.LoggedInUser(), user) << "a failed login keeps the previous user";
  EXPECT_FALSE(list_.LoggingIn());
  EXPECT_EQ(storage_.Writes, 0);
}

// Outside the server the client's own logins follow the user logged in;
// a failed login, and a check only, leave them as they were.
TEST_F(UserList, AClientLogsItsCallsInAsTheUserItLogsIn) {
  Store({});
  Store({.Name = "bia"});
  // These settings are shared outside the fixture, so the test saves them here and puts them back
  // at the end.
  const TkuvClientSettings before = TkuvClientCfg::Settings();
  TkuvClientSettings settings = before;
  settings.User = "outro";
  TkuvClientCfg::SetSettings(settings);
  // The switch to "ana" happens before the password is checked, so finding "outro" afterwards
  // shows that the failed login undid it.
  EXPECT_EQ(LoginError("ana", "errada"), kInvalid);
  EXPECT_EQ(TkuvClientCfg::Settings().User, "outro");
  list_.Login("ana", "segredo", 0);
  EXPECT_EQ(TkuvClientCfg::Settings().User, "ana");
  list_.Login("bia", "segredo", 2);
  EXPECT_EQ(TkuvClientCfg::Settings().User, "ana");
  list_.Login("bia", "segredo", 1);
  EXPECT_EQ(TkuvClientCfg::Settings().User, "bia");
  LogoutClientSessions();
  TkuvClientCfg::SetSettings(before);
}

TEST_F(UserList, AnAdministratorReceivesTheSigningExponent) {
  Store({.Name = "admin", .Group = "root\\ADMIN", .Admin = true});
  list_.Login("admin", "segredo", 0);
  EXPECT_EQ(list_.PublicKey().X, root_->X);
}

TEST_F(UserList, PermittedHoursWithTheirEdgesAndAcrossMidnight) {
  struct Case {
    const char* First;
    const char* Last;
    int Hour, Minute;
    bool Allowed;
  };
  // Hours are whole and the last one counts in full: "17" allows 17:59 and refuses 18:00. With
  // "22" to "6" the range wraps, so 23:00 and 6:59 pass while 7:00 and 21:59 do not. An hour that
  // does not read refuses the login instead of lifting the limit.
  for (const Case& c : std::vector<Case>{{"8", "17", 17, 59, true},
                                         {"8", "17", 18, 0, false},
                                         {"8", "17", 8, 0, true},
                                         {"8", "17", 7, 59, false},
                                         {"", "", 0, 0, true},
                                         {"", "", 23, 59, true},
                                         {"22", "6", 23, 0, true},
                                         {"22", "6", 6, 59, true},
                                         {"22", "6", 7, 0, false},
                                         {"22", "6", 21, 59, false},
                                         {"x", "6", 23, 0, false}}) {
    Store({.First = c.First, .Last = c.Last});
    SetClock(kDay + EncodeTime(c.Hour, c.Minute, 0, 0));
    EXPECT_EQ(LoginError("ana", "segredo"), c.Allowed ? "<no error>" : kPeriod)
        << c.First << "-" << c.Last << " at " << c.Hour << ":" << c.Minute;
  }
}

TEST_F(UserList, APasswordStaysValidThroughTheLastDayOfItsValidity) {
  // The change is at 18:00 of its day. Thirty times 24 hours would end at 18:00 on day 30, yet
  // 23:59 that day still passes, so whole days are counted; midnight starting day 31 is the first
  // refused moment.
  Store({.Validity = "30", .Changed = std::to_string(kDay + 0.75)});
  SetClock(kDay + 30 + EncodeTime(23, 59, 0, 0));
  EXPECT_EQ(LoginError("ana", "segredo"), "<no error>");
  SetClock(kDay + 31);
  EXPECT_EQ(LoginError("ana", "segredo"), kExpired);
  Store({.Validity = "", .Changed = std::to_string(kDay)});
  EXPECT_EQ(LoginError("ana", "segredo"), "<no error>") << "no validity, no expiry";
  Store({.Validity = "30", .Changed = "?"});
  EXPECT_EQ(LoginError("ana", "segredo"), kExpired) << "a change date that does not read";
}

TEST_F(UserList, TheReservedNameLogsInOnlyWhileTheStoreHasNoRoot) {
  Store({.Name = "BRIVOX"});
  EXPECT_EQ(LoginError("BRIVOX", "segredo"), "<no error>");
  // RootAnswered looks only at whether the root record has bytes, so any text that is not empty
  // serves here.
  storage_.Values[kUserRootKey] = "root";
  EXPECT_EQ(LoginError("BRIVOX", "segredo"), std::string(kReservedNameText));
  Store({});
  EXPECT_EQ(LoginError("ana", "segredo"), "<no error>");
}

TEST_F(UserList, FindUserMatchesTheWholeNameInAnyLetterCase) {
  Store({});
  Store({.Name = "anabela", .Group = "root\\VENDAS"});
  TUser& ana = list_.FindUser("ana");
  EXPECT_EQ(ana.StorageKey(), "USER=ana;GROUP=root\\USUARIOS");
  // The same address shows that the user came from the list; a reload would have freed the old
  // object.
  EXPECT_EQ(&list_.FindUser("ANA"), &ana) << "in the list, letter case aside";
  // This reloads the list with both users and frees the one ana refers to, so ana must not be used
  // from here on.
  EXPECT_EQ(ErrorOf([&] { list_.FindUser("a%"); }), UserNotFoundText("a%")) << "\"%\" finds no other user";
  EXPECT_EQ(list_.Count(), 2) << "the records \"a%\" lists were loaded";
  EXPECT_EQ(list_.FindUser("anabela").GroupPath(), "root\\VENDAS");
  EXPECT_EQ(ErrorOf([&] { list_.FindUser("bia"); }), UserNotFoundText("bia"));
  // The search for "bia" listed no keys, and LoadUsers clears the list before reading, so even
  // index 0 is now out of range.
  EXPECT_EQ(ErrorOf([&] { list_.Items(0); }), "List index out of bounds (0)");
}

TEST_F(UserList, LoadGroupKeepsTheUsersOfExactlyThatPath) {
  Store({.Name = "ana", .Group = "root\\A"});
  // A longer path and one that merely ends in the same letter are the near misses; neither may be
  // taken for "root\A".
  Store({.Name = "bia", .Group = "root\\A\\B"});
  Store({.Name = "caio", .Group = "root\\XA"});
  Store({.Name = "davi", .Group = "root\\A"});
  list_.LoadGroup("root\\A");
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.Items(0).Name(), "ana");
  EXPECT_EQ(list_.Items(1).Name(), "davi");
}

TEST_F(UserList, ModeOneKeepsTheSignatureCheckForLater) {
  Store({});
  std::string& record = storage_.Values.begin()->second;
  TUserRecord parts = ReadUserRecord(record);
  // Flips one bit of the signature, so the record still reads and its password still opens it, but
  // the signature no longer verifies.
  parts.Signature.B[0] ^= 1;
  record = WriteUserRecord(parts);
  EXPECT_EQ(LoginError("ana", "segredo"), kViolated);
  TUser* user = list_.Login("ana", "segredo", 1);
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(user->SignatureDeferred());
  EXPECT_EQ(ErrorOf([&] { user->VerifyDeferredSignature(); }), kViolated);
  Store({});
  // Uses a fresh record with an intact signature. This login also replaces the logged-in user, so
  // the earlier pointer is no longer valid.
  EXPECT_NO_THROW(list_.Login("ana", "segredo", 1)->VerifyDeferredSignature());
}

TEST_F(UserList, ModeTwoChecksWithoutReplacingTheUser) {
  Store({});
  Store({.Name = "bia"});
  TUser* ana = list_.Login("ana", "segredo", 0);
  // Login answers the logged-in user, not the one checked, so the pointer for "ana" comes back
  // after "bia" passes.
  EXPECT_EQ(list_.Login("bia", "segredo", 2), ana);
  EXPECT_EQ(LoginError("bia", "errada", 2), kInvalid);
}

TEST_F(UserList, ModeThreeTakesOnlyTheRootPublicKeyForAPassword) {
  Store({});
  TPublicKey pub = *root_;
  pub.X.reset();
  EXPECT_EQ(list_.Login("ana", PublicKeyToStr(pub), 3)->Name(), "ana");
  TPublicKey other = *other_;
  other.X.reset();
  // The key is compared with the root before the user's record is authenticated, which is why the
  // signature message comes and not the one for a wrong password.
  EXPECT_EQ(LoginError("ana", PublicKeyToStr(other), 3), kViolated);
}

TEST_F(UserList, RecordsOfAnotherKeyAreRefused) {
  Store({}, other_);
  EXPECT_EQ(LoginError("ana", "segredo"), kViolated) << "credentials naming another key";
  // The credentials name the root, but another key signed the data.
  TUserData data;
  data.Texts[TUserData::kName] = "ana";
  TUserCredentials credentials{"ana", *root_, {}, {}};
  std::string forged = MakeUserRecord(data, credentials, "segredo", *other_);
  TUserRecord parts = ReadUserRecord(forged);
  // The data enciphered under the root's key, signed by the other key.
  parts.Data = TGroupCipher(GroupPassword(*root_)).Encipher(TGroupCipher(GroupPassword(*other_)).Decipher(parts.Data));
  // The signature covers the SHA-1 text of the enciphered data, so it is made after the data was
  // enciphered again. Only the signing key is then wrong.
  ASSERT_TRUE(ElGamalSign(*other_, {}, Sha1Text(parts.Data), parts.Signature));
  storage_.Values["USER=ana;GROUP=root\\USUARIOS"] = WriteUserRecord(parts);
  EXPECT_EQ(LoginError("ana", "segredo"), kViolated);
}

TEST_F(UserList, ACredentialBlockFromAnotherRecordIsRefused) {
  Store({});
  Store({.Name = "bia", .Password = "outra"});
  TUserRecord ana = ReadUserRecord(storage_.Values["USER=ana;GROUP=root\\USUARIOS"]);
  TUserRecord bia = ReadUserRecord(storage_.Values["USER=bia;GROUP=root\\USUARIOS"]);
  // Both blocks come from the same signer and bia's opens with bia's password, so the name inside
  // the block is what gives the exchange away.
  ana.Credentials = bia.Credentials;
  storage_.Values["USER=ana;GROUP=root\\USUARIOS"] = WriteUserRecord(ana);
  EXPECT_EQ(LoginError("bia", "outra"), "<no error>");
  EXPECT_EQ(LoginError("ana", "outra"), kInvalid) << "the block names bia";
}

TEST_F(UserList, AStoredNameOverFiftyBytesFailsAsAWrongPassword) {
  const std::string name(51, 'n');
  TUserCredentials credentials{"x", *root_, {}, {}};
  std::string block = WriteUserCredentials(credentials, kUserRecordVersion);
  // The braces make a string of two bytes, 51 and 0, the length put before the name; parentheses
  // would make 51 zero characters. substr(3) drops the old two length bytes and the one-letter
  // name "x".
  block = std::string{51, 0} + name + block.substr(3);
  TUserData data;
  data.Texts[TUserData::kName] = name;
  TUserRecord record;
  record.Credentials = TGroupCipher(PasswordKey("segredo")).Encipher(block);
  // The digest is taken from the altered block and the data is signed afterwards, so both agree
  // with the record and the name's length is left as the cause of the refusal.
  data.Texts[TUserData::kCredentialDigest] = Sha1Text(record.Credentials);
  record.Data = TGroupCipher(GroupPassword(*root_)).Encipher(WriteUserData(data, kUserRecordVersion));
  ASSERT_TRUE(ElGamalSign(*root_, {}, Sha1Text(record.Data), record.Signature));
  storage_.Values[UserRecordKey(name, "root")] = WriteUserRecord(record);
  EXPECT_EQ(LoginError(name, "segredo"), kInvalid);
}

TEST_F(UserList, ASecondLoginWaitsForTheFirst) {
  Store({});
  std::vector<std::string> outcomes;
  auto done = [&](TUserList&, TUser* user, const std::string& error) {
    outcomes.push_back(user ? user->Name() : error);
  };
  // Not synchronous, so the login stays pending until DeliverAnswers runs both reads. The second
  // attempt is refused at once, not queued, and leaves the first untouched.
  list_.BeginLogin("ana", "segredo", false, false, done, 0);
  EXPECT_TRUE(list_.LoggingIn());
  EXPECT_EQ(ErrorOf([&] { list_.BeginLogin("ana", "segredo", false, false, done, 0); }),
            std::string(kLoginRunningText));
  storage_.DeliverAnswers();
  EXPECT_EQ(outcomes, std::vector<std::string>{"ana"});
  EXPECT_FALSE(list_.LoggingIn());
  // A routine that fails is told once more, with its own message.
  int calls = 0;
  list_.BeginLogin("ana", "segredo", false, true,
                   [&](TUserList&, TUser* user, const std::string& error) {
                     ++calls;
                     if (user) throw Exception("recusado");
                     outcomes.push_back(error);
                   },
                   0);
  // The first call receives the user and throws; Finish then calls once more with no user and the
  // thrown text, which is what gets recorded.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(outcomes.back(), "recusado");
  // Mode 0 ignores the request for an optional password. The result is null because a synchronous
  // login has already ended when BeginLogin returns.
  EXPECT_EQ(list_.BeginLogin("ana", "", true, true, done, 0), nullptr);
  EXPECT_EQ(outcomes.back(), std::string(kBlankLoginText)) << "a password is optional only by key";
}

// Every record version logs in; damaged bytes of each, strange names and
// passwords end in a login message, never in a login or a write.
TEST_F(UserList, DamagedRecordsNamesAndPasswordsFailWithALoginMessage) {
  const std::set<std::string> messages{kInvalid, kViolated, std::string(kBlankLoginText), UserNotFoundText("ana")};
  // A fixed seed gives the same sequence of numbers in every run.
  std::mt19937 random(7);
  for (uint8_t version = 1; version <= 9; ++version) {
    Store({.Admin = version % 2 == 0, .Version = version});
    const std::string good = storage_.Values.begin()->second;
    ASSERT_EQ(LoginError("ana", "segredo"), "<no error>") << int{version};
    TUser* before = list_.LoggedInUser();
    for (int round = 0; round < 40; ++round) {
      std::string damaged = good;
      const size_t at = random() % damaged.size();
      // The mask lies between 1 and 255, never 0, so the chosen byte really changes.
      damaged[at] = static_cast<char>(damaged[at] ^ (1 + random() % 255));
      // Rounds 9, 19, 29 and 39 also cut the record just before the changed byte. A cut at 0
      // leaves it empty, which UserAnswered reports as a user not found.
      if (round % 10 == 9) damaged.resize(at);
      storage_.Values.begin()->second = damaged;
      const std::string error = LoginError("ana", "segredo");
      EXPECT_TRUE(messages.count(error)) << int{version} << " byte " << at << ": " << error;
      EXPECT_EQ(list_.LoggedInUser(), before);
    }
    // Puts the intact record back, so that after the last version the names and passwords below
    // are tried against a record that logs in.
    storage_.Values.begin()->second = good;
  }
  // The explicit length 3 keeps the zero byte inside the name. The "Usu" prefix accepts the
  // not-found text, which quotes each of these names and so is not in the set.
  for (const std::string& name : {std::string("ana%"), std::string("%"), std::string(300, 'a'), std::string("a\0b", 3),
                                 std::string("ana;GROUP=root\\USUARIOS")})
    EXPECT_TRUE(messages.count(LoginError(name, "segredo")) || LoginError(name, "segredo").starts_with("Usu"))
        << name;
  for (const std::string& password : {std::string(1, '\0'), std::string(5000, 'x'), std::string("\xFF\x80", 2)})
    EXPECT_EQ(LoginError("ana", password), kInvalid);
  EXPECT_EQ(storage_.Writes, 0);
  EXPECT_FALSE(list_.LoggingIn());
}

}  // namespace
}  // namespace kuv
