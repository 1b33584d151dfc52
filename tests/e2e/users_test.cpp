// The users of the host's security store: logins and password changes in
// process, and `kuvhost user ...` as a process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "host/call_as_user.h"
#include "host/host.h"
#include "host/user_login.h"
#include "host/user_store.h"
#include "server/common/security/users/login_clock.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/security/users/user_store_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/security/security_bytes.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/test_user_store.h"

namespace kuv {
namespace {

using test::ErrorOf;

const std::string kInvalid(kInvalidPasswordText);
const std::string kViolated(kSignatureFailedText);

// One host and one store serve every test of this suite, so a test that changes ana or adds a
// record of its own must put things back, or the tests after it see the change.
class HostUsers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    // The schema and the root key must be in place before the host is built. had_users_ is read
    // before the test users are added, so a test can check that the store began empty.
    test::InstallUserStoreFiles(PROGRAMS_FOLDER);
    host_.emplace(THostOptions{});
    host_->LoadLibrary(KUVSYSTEM_PATH);
    had_users_ = HasUsers(*host_);
    test::AddTestUsers(*host_);
  }
  static void TearDownTestSuite() { host_.reset(); }
  // The test clock outlives a test, so it is removed here; otherwise the next login would be
  // judged by a fixed date.
  void TearDown() override { SetLoginClockForTests(nullptr); }

  static std::string Read(const std::string& key) {
    std::string bytes;
    InSecurityStore(*host_, [&](TkuvStorage& storage) {
      bytes = ReadRest(*storage.OpenStream(key, TCustomStorage::kModeRead, nullptr));
    });
    return bytes;
  }
  static void Write(const std::string& key, const std::string& bytes) {
    InSecurityStore(*host_, [&](TkuvStorage& storage) {
      std::unique_ptr<TStream> stream = storage.OpenStream(key, TCustomStorage::kModeWrite, nullptr);
      stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      // The stream is destroyed before Flush is called, rather than at the end of the lambda.
      stream.reset();
      storage.Flush();
    });
  }
  static void Remove(const std::string& key) {
    InSecurityStore(*host_, [&](TkuvStorage& storage) { storage.Delete(key); });
  }
  static std::string LoginError(const std::string& name, const std::string& password) {
    return ErrorOf([&] { LoginUser(*host_, name, password); });
  }

  // Optional because the host can only be built once its files are installed, and has to be
  // destroyed at a chosen moment, in TearDownTestSuite.
  static inline std::optional<THost> host_;
  // Starts as true, so the check for an empty store fails unless the set-up really looked.
  static inline bool had_users_ = true;  // before the test users were added
};

TEST_F(HostUsers, ALoginAnswersTheUserAndItsGroupWithoutATaskOrJournalRow) {
  // The journal is compared with its size at the start, so rows written before this test do not
  // matter.
  const size_t journal = host_->Tasks().Journal("").size();
  const THostIdentity ana = LoginUser(*host_, "ana", test::kAnaPassword);
  EXPECT_EQ(ana.User, "ana");
  EXPECT_EQ(ana.GroupPath, "root\\USUARIOS");
  EXPECT_EQ(ana.Group, "USUARIOS");
  const THostIdentity admin = LoginUser(*host_, "admin", test::kAdminPassword);
  EXPECT_EQ(admin.GroupPath, "root\\ADMIN");
  EXPECT_EQ(admin.Group, "ADMIN");

  // A wrong password and an empty one get the same text, while an unknown name is told as such.
  // Names are matched by case at login: "ANA" is unknown although ana exists.
  EXPECT_EQ(LoginError("ana", test::kAdminPassword), kInvalid);
  EXPECT_EQ(LoginError("ana", ""), kInvalid);
  EXPECT_EQ(LoginError("bia", "x"), UserNotFoundText("bia"));
  EXPECT_EQ(LoginError("a%", test::kAnaPassword), kInvalid) << "\"%\" reads ana's record, whose block names ana";
  EXPECT_EQ(LoginError("ANA", test::kAnaPassword), UserNotFoundText("ANA"));
  EXPECT_FALSE(had_users_);
  EXPECT_TRUE(HasUsers(*host_));
  EXPECT_EQ(host_->Tasks().Journal("").size(), journal);
  EXPECT_TRUE(host_->Tasks().List().empty());
}

// The viewlet refresh's nested call as another user: only for an
// administrator or the scheduler's user, only as a stored user of that group.
TEST_F(HostUsers, ACallAsAnotherUserRunsAsTheStoredUserForTheSchedulerOnly) {
  // Runs body as the given user, inside a request made by caller. The check after Call holds that
  // the outer request is current again once the nested one has ended; when Call throws, that check
  // is not reached and the error goes to ErrorOf.
  const auto callAs = [](const std::string& caller, const std::string& group, const std::string& user,
                          const std::string& userGroup, const std::function<void()>& body) {
    THostRequest request(*host_, "viewlets.teste", {}, caller, "");
    request.SetGroup(group);
    host_->RunUntracked(request, [&] {
      TCallAsUser(request).Call(user, userGroup, body);
      EXPECT_EQ(THost::CurrentRequest(), &request);
    });
  };
  // Both permitted callers are tried. The group is asked for as "usuarios" and the nested request
  // carries "USUARIOS", so groups match without regard to case and the stored spelling wins.
  for (const auto& [caller, group] : {std::pair{"admin", "ADMIN"}, std::pair{"system", "AGENDA"}}) {
    std::vector<std::string> seen;
    callAs(caller, group, "ana", "usuarios", [&] {
      THostRequest& as = *THost::CurrentRequest();
      seen = {as.User(), as.Group(), as.Nested() ? "nested" : "top"};
      // The database sees the page's owner too.
      TScriptRows rows = host_->RunScript(
          as, "QUILLOMAR", "select cast(#user() as varchar(60)), cast(#group() as varchar(60)) from rdb$database", {});
      rows->Recordset().First();
      seen.push_back(rows->Recordset().GetValueByIndex(0).ToString() + "\\" +
                     rows->Recordset().GetValueByIndex(1).ToString());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"ana", "USUARIOS", "nested", "ana\\USUARIOS"})) << caller;
  }
  // Shared by the four refusals below: it stays false only if none of them ran the body.
  bool ran = false;
  const auto mark = [&] { ran = true; };
  // ana is no administrator, so she is refused even though the user and group she asks for match a
  // stored user.
  EXPECT_EQ(ErrorOf([&] { callAs("ana", "USUARIOS", "admin", "ADMIN", mark); }),
            std::string("Acesso negado: chamada como outro usuário"_w));
  // ana exists, but in USUARIOS. The next call has the right group and the wrong case in the name:
  // unlike groups, user names must match exactly.
  EXPECT_EQ(ErrorOf([&] { callAs("admin", "ADMIN", "ana", "VENDAS", mark); }), PageUserMismatchText("ana", "VENDAS"));
  EXPECT_EQ(ErrorOf([&] { callAs("admin", "ADMIN", "ANA", "USUARIOS", mark); }), PageUserMismatchText("ANA", "USUARIOS"));
  // An unknown user gets the same kind of mismatch text as a wrong group, with the group written
  // before the name.
  EXPECT_EQ(ErrorOf([&] { callAs("admin", "ADMIN", "ninguem", "USUARIOS", mark); }),
            std::string("Usuário da página não confere: USUARIOS\\ninguem"_w));
  EXPECT_FALSE(ran);
}

// A request reads each user's record once: a user deleted after its first
// call still runs the same request's later calls; a new request refuses it.
TEST_F(HostUsers, ACallAsAnotherUserReadsTheStoreOncePerRequest) {
  AddUser(*host_, {.Name = "dora", .Group = "VENDAS"}, "senha-dora");
  THostRequest request(*host_, "viewlets.teste", {}, "admin", "");
  request.SetGroup("ADMIN");
  std::vector<std::string> ran;
  const auto mark = [&] { ran.push_back(THost::CurrentRequest()->User()); };
  host_->RunUntracked(request, [&] {
    // This object keeps what it read of dora at the first call, so the second succeeds after her
    // deletion, with the group in another case. The kept record is still compared: COMPRAS is
    // refused.
    TCallAsUser asUser(request);
    asUser.Call("dora", "VENDAS", mark);
    DeleteUser(*host_, "dora");
    asUser.Call("dora", "vendas", mark);
    EXPECT_EQ(ErrorOf([&] { asUser.Call("dora", "COMPRAS", mark); }), PageUserMismatchText("dora", "COMPRAS"));
    // A second TCallAsUser has nothing kept, even over the same request, so it looks for dora in
    // the store and fails.
    EXPECT_EQ(ErrorOf([&] { TCallAsUser(request).Call("dora", "VENDAS", mark); }),
              PageUserMismatchText("dora", "VENDAS"));
  });
  // Two entries, from the calls before and after the deletion; the two refused calls add none.
  EXPECT_EQ(ran, (std::vector<std::string>{"dora", "dora"}));
}

// Without a test clock a list asks the server's "KUVSYSTEM.SYSTEM.NOW", in process here.
TEST_F(HostUsers, TheServerClockIsTheSystemLibrarysNow) {
  TDateTime now = 0;
  InSecurityStore(*host_, [&](TkuvStorage&) { now = ServerMethodNow(); });
  // A TDateTime counts days, so 1.0 / 24 / 60 allows one minute between the two readings.
  EXPECT_NEAR(now, Now(), 1.0 / 24 / 60);
  // With a test clock set, LoginNow answers its value and not that of the function passed in.
  SetLoginClockForTests([] { return 1.5; });
  EXPECT_EQ(LoginNow(&ServerMethodNow), 1.5);
}

TEST_F(HostUsers, AUserChangesItsOwnPassword) {
  // The new password would be acceptable here, so the old one is the only ground for refusal.
  // Further down, "1234567" is one character short of the minimum of 8.
  EXPECT_EQ(ErrorOf([] { ChangeUserPassword(*host_, "ana", "errada", "nova-senha"); }), kInvalid);
  EXPECT_EQ(ErrorOf([] { ChangeUserPassword(*host_, "ana", test::kAnaPassword, ""); }),
            std::string(kBlankLoginText));
  // The rule is told whatever the old password.
  for (const char* old : {test::kAnaPassword, "errada"})
    for (const char* weak : {"x", "1234567"})
      EXPECT_EQ(ErrorOf([&] { ChangeUserPassword(*host_, "ana", old, weak); }), std::string(kWeakPasswordText)) << weak;
  ChangeUserPassword(*host_, "ana", test::kAnaPassword, "nova-senha");
  EXPECT_EQ(LoginError("ana", test::kAnaPassword), kInvalid);
  EXPECT_EQ(LoginUser(*host_, "ana", "nova-senha").Group, "USUARIOS");
  // Puts the first password back, since the other tests log in as ana with it.
  ChangeUserPassword(*host_, "ana", "nova-senha", test::kAnaPassword);
  EXPECT_EQ(LoginUser(*host_, "ana", test::kAnaPassword).User, "ana");
}

TEST_F(HostUsers, TheStoreKeepsHoursValidityPasswordsAndDeletions) {
  // The clock is fixed so that the hours, the validity and the listed time can be checked exactly.
  SetLoginClockForTests([] { return EncodeDate(2026, 5, 4) + EncodeTime(10, 0, 0, 0); });
  AddUser(*host_, {.Name = "caio", .Group = "root\\VENDAS", .Recipient = "caio@x", .FirstHour = "8",
                   .LastHour = "17", .ValidityDays = "30"}, "caio-senha-1");
  // The name alone decides: another group and another password do not make a second caio.
  EXPECT_EQ(ErrorOf([] { AddUser(*host_, {.Name = "caio", .Group = "X"}, "caio-senha-2"); }),
            "kuvhost: the user exists: caio");
  bool listed = false;
  // The fields are separated by tabs, the last being the time the test clock gave when the user
  // was added. The |= finds the line wherever it stands among the other users.
  for (const std::string& line : ListUsers(*host_))
    listed |= line == "caio\troot\\VENDAS\tcaio@x\t8-17\t30\t2026-05-04 10:00";
  EXPECT_TRUE(listed);
  EXPECT_EQ(LoginUser(*host_, "caio", "caio-senha-1").Group, "VENDAS");
  // 18:00 on the same day lies outside the hours 8-17, while the password is still valid.
  SetLoginClockForTests([] { return EncodeDate(2026, 5, 4) + EncodeTime(18, 0, 0, 0); });
  EXPECT_EQ(LoginError("caio", "caio-senha-1"), std::string(kAccessPeriodText));
  // 4 June 09:00 is 30 days and 23 hours after 4 May 10:00, past the 30 days. The hour is within
  // 8-17, so only the validity can refuse this login.
  SetLoginClockForTests([] { return EncodeDate(2026, 6, 4) + EncodeTime(9, 0, 0, 0); });
  EXPECT_EQ(LoginError("caio", "caio-senha-1"), std::string(kPasswordExpiredText));
  // Set while the clock stands at 4 June, so the 30 days count from there and the login works at
  // once.
  SetUserPassword(*host_, "caio", "caio-senha-3");
  EXPECT_EQ(LoginUser(*host_, "caio", "caio-senha-3").User, "caio") << "a new password starts a new validity";
  DeleteUser(*host_, "caio");
  EXPECT_EQ(LoginError("caio", "caio-senha-3"), UserNotFoundText("caio"));
  EXPECT_EQ(ErrorOf([] { DeleteUser(*host_, "caio"); }), UserNotFoundText("caio"));
}

TEST_F(HostUsers, MovedAndForeignRecordsAreRefused) {
  // ana's record under a key naming ADMIN (read first: "root\A" sorts before "root\U").
  Write("USER=ana;GROUP=root\\ADMIN", Read("USER=ana;GROUP=root\\USUARIOS"));
  // The record's bytes are unchanged and the password is right; it fails because the record lies
  // under a key that names another group.
  EXPECT_EQ(LoginError("ana", test::kAnaPassword), kViolated);
  // With the copy gone ana logs in as before, which shows that the refusal left her own record
  // intact.
  Remove("USER=ana;GROUP=root\\ADMIN");
  EXPECT_EQ(LoginUser(*host_, "ana", test::kAnaPassword).Group, "USUARIOS");

  // Here the name and group agree with the record's key, but the record is made with a test key
  // that is not the host's root key.
  const TPublicKey other = test::TestKey("other");
  TUserData data;
  data.Texts[TUserData::kName] = "eva";
  data.Texts[TUserData::kGroupPath] = "root\\ADMIN";
  Write("USER=eva;GROUP=root\\ADMIN", MakeUserRecord(data, {"eva", other, {}, {}}, "eva", other));
  EXPECT_EQ(LoginError("eva", "eva"), kViolated);
  // Removed so that no unreadable user is left in the shared store.
  Remove("USER=eva;GROUP=root\\ADMIN");
}

// `kuvhost user ...` as a process, with a store of its own.
class KuvHostUsers : public KuvHost {
 protected:
  // Each test gets a fresh folder and so an empty store. The password in the file has 9
  // characters, enough for the minimum of 8.
  void SetUp() override {
    KuvHost::SetUp();
    InstallSchema();
    WriteFileAtomic(folder_ + "/senha", "segredo-1\n");
  }
  // The password reaches the program on standard input, through a shell redirection from a file in
  // the test's folder. The shell also reads args, so names with special characters need quoting.
  HostRun User(const std::string& args, const std::string& input = "senha") {
    return Host("user " + args + " <" + folder_ + "/" + input);
  }
  // Other users' records are listed to administrators only.
  std::string Names() { return Host("--group ADMIN call quillomar.users.listagrupos PADRAO=%").out; }
};

TEST_F(KuvHostUsers, TheFirstUserMakesThePrivateKeyFileAndTheRootRecord) {
  HostRun added = User("add ana --group USUARIOS --recipient ana@x --hours 22-6 --valid-days 30");
  ASSERT_EQ(added.code, 0) << added.err;
  struct stat st;
  ASSERT_EQ(stat((folder_ + "/kuvroot.key").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: only the owner may read and
  // write the key.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Four backslashes in the source are two for the shell, which passes one on: root\ADMIN.
  ASSERT_EQ(User("add admin --group root\\\\ADMIN").code, 0);
  const std::string names = Names();
  EXPECT_NE(names.find("USERROOT=ROOT"), std::string::npos) << names;
  EXPECT_NE(names.find("USER=ana;GROUP=root\\USUARIOS"), std::string::npos);
  EXPECT_NE(names.find("USER=admin;GROUP=root\\ADMIN"), std::string::npos);
  HostRun list = User("list");
  EXPECT_EQ(list.code, 0) << list.err;
  // The group was given as USUARIOS and is stored under the root. Hours may run past midnight:
  // 22-6 is accepted and listed as given.
  EXPECT_NE(list.out.find("ana\troot\\USUARIOS\tana@x\t22-6\t30\t"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("admin\troot\\ADMIN\t"), std::string::npos);
  ASSERT_EQ(User("passwd ana").code, 0);
  ASSERT_EQ(User("del ana").code, 0);
  EXPECT_EQ(User("list").out.find("ana\t"), std::string::npos);
  // Deleting twice is an error, and the text is compared whole, so nothing else may be written to
  // the error output.
  EXPECT_EQ(User("del ana").err, "kuvhost: Usuário \"ana\" não encontrado.\n");
}

TEST_F(KuvHostUsers, RefusedNamesGroupsAndPasswordsStoreNothing) {
  ASSERT_EQ(User("add ana --group USUARIOS").code, 0);
  // Three inputs, each refused for its own reason: an empty password, one of a single character,
  // and "Carolina", which has the required 8 characters but equals the user name carolina apart
  // from case.
  WriteFileAtomic(folder_ + "/vazia", "\n");
  WriteFileAtomic(folder_ + "/curta", "x\n");
  WriteFileAtomic(folder_ + "/nome", "Carolina\n");
  const std::string weak = "A nova senha deve ter ao menos 8 caracteres";
  // Taken after ana was added; the same listing at the end proves that no refused command stored
  // anything.
  const std::string before = Names();
  struct Case {
    std::string Args, Error, Input = "senha";
  };
  for (const Case& c : std::vector<Case>{
           {"add '' --group X", "kuvhost: a user name may not be empty"},
           {"add " + std::string(51, 'n') + " --group X", "kuvhost: a user name has at most 50 bytes"},
           {"add 'a%b' --group X", "may not hold"},
           {"add 'a;b' --group X", "may not hold"},
           {"add 'a=b' --group X", "may not hold"},
           {"add 'a\\b' --group X", "may not hold"},
           {"add ana --group X", "kuvhost: the user exists: ana"},
           {"add bia --group 'X;Y'", "kuvhost: not a group"},
           {"add bia --group 'root\\'", "kuvhost: not a group"},
           {"add bia --group X --hours 25-3", "an hour must be a number from 0 to 23"},
           {"add bia --group X --hours 8", "--hours takes FIRST-LAST"},
           {"add bia --group X --valid-days 0", "the validity in days must be"},
           {"add bia", "usage: kuvhost user"},
           {"add bia --group X segredo", "usage: kuvhost user"},
           {"add bia --group X", "Usuário ou senha em branco.", "vazia"},
           {"add bia --group X", weak, "curta"},
           {"add carolina --group X", weak, "nome"},
           {"passwd ana", weak, "curta"},
           {"add Ana --group X", "kuvhost: the user exists: ana"},
           {"add ANA --group X", "kuvhost: the user exists: ana"},
           {"passwd bia", "Usuário \"bia\" não encontrado."},
           {"remove ana", "usage: kuvhost user"}}) {
    HostRun r = User(c.Args, c.Input);
    EXPECT_EQ(r.code, 1) << c.Args;
    EXPECT_NE(r.err.find(c.Error), std::string::npos) << c.Args << ": " << r.err;
  }
  EXPECT_EQ(Names(), before);
}

// Rights follow a group's last path element, so two paths may not end
// alike: a user or group whose path (or a group above it) would share its
// last element with another path is refused, and nothing is stored.
TEST_F(KuvHostUsers, AGroupPathEndingLikeAnotherIsRefused) {
  ASSERT_EQ(User("add ana --group USUARIOS").code, 0);
  // A group may exist without users, and its path counts in the comparisons below all the same.
  HostRun group = Host("group add 'root\\VENDAS'");
  ASSERT_EQ(group.code, 0) << group.err;
  const std::string before = Names();
  // Paths collide without regard to case (usuarios with USUARIOS), at any depth, and with the root
  // itself, as in root\VENDAS\root. Both commands that can create a path are tried.
  const std::pair<std::string, std::string> refused[] = {
      {"user add bia --group 'root\\OUTRO\\VENDAS'", "kuvhost: the group VENDAS is root\\VENDAS already"},
      {"user add bia --group 'root\\OUTRO\\usuarios'", "kuvhost: the group usuarios is root\\USUARIOS already"},
      {"user add bia --group 'root\\VENDAS\\root'", "kuvhost: the group root is root already"},
      {"group add 'root\\OUTRO\\VENDAS'", "kuvhost: the group VENDAS is root\\VENDAS already"},
      {"group add 'root\\USUARIOS\\VENDAS'", "kuvhost: the group VENDAS is root\\VENDAS already"},
  };
  for (const auto& [args, error] : refused) {
    HostRun r = Host(args + " <" + folder_ + "/senha");
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_NE(r.err.find(error), std::string::npos) << args << ": " << r.err;
  }
  EXPECT_EQ(Names(), before);
  // A path under a known group, and the same path in another case, are that group's.
  EXPECT_EQ(User("add bia --group 'root\\vendas\\NORTE'").code, 0);
  // Adding bia has created NORTE under the existing VENDAS, so this names the same path in another
  // case and succeeds.
  EXPECT_EQ(Host("group add 'root\\VENDAS\\norte'").code, 0);
  // NORTE now ends the path root\VENDAS\NORTE, so the same last element directly under the root is
  // refused.
  EXPECT_EQ(Host("group add 'root\\NORTE'").code, 1);
}

TEST_F(KuvHostUsers, AKeyFileOthersMayReadIsRefused) {
  ForceDirectories(folder_ + "/keys", 0700);
  // KEY_FILE is relative and is taken from the test's folder. The first user added makes the key
  // there, and none appears under the default name.
  WriteFileAtomic(folder_ + "/kuvserver.ini",
                  "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n[SECURITY]\r\nKEY_FILE=keys/root.key\r\n");
  ASSERT_EQ(User("add ana --group USUARIOS").code, 0);
  ASSERT_TRUE(FileExists(folder_ + "/keys/root.key"));
  EXPECT_FALSE(FileExists(folder_ + "/kuvroot.key"));
  // 0640 lets the group read the key. That alone must stop the next command, which is otherwise a
  // valid one.
  chmod((folder_ + "/keys/root.key").c_str(), 0640);
  HostRun refused = User("add bia --group USUARIOS");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("privado ao dono: use o modo 0600"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace kuv
