/*
 * Drives the registry object against a test store: the bodies open a key at a level, change its
 * values or raw data, close it with or without saving, and the checks then read the store's
 * entries and recorded calls. The registry reaches its store only while a config call runs, so the
 * fixture's Call wraps the work in one, and one registry object may live through several of them.
 * What it keeps between calls, such as the user and values not cleared, therefore carries over
 * within a test. Each test gets a new store and registry.
 */
#include "server/system/registry_impl.h"

#include <gtest/gtest.h>

#include "platform/values/number_format.h"
#include "server/system/system_store_for_tests.h"

using namespace kuv;

namespace {

class RegistryImpl : public ::testing::Test {
 protected:
  IntfPtr<TSystemStoreForTests> store_{new TSystemStoreForTests};
  IntfPtr<IRegistry> reg_{new TkuvRegistryImpl("ctx", "ana", "vendas")};

  void Call(const std::function<void()>& body) { RunInConfigCall(*store_, body); }
  // The getters hand their string out through a pointer; Attach takes over that reference, so it
  // is released when the helper returns.
  static std::string Text(const std::function<void(IString**)>& get) {
    IString* s = nullptr;
    get(&s);
    IntfPtr<IString> owned = IntfPtr<IString>::Attach(s);
    return IStringToStr(owned.get());
  }
  std::string Read(const char* name) { return Text([&](IString** s) { reg_->ReadValue(name, s); }); }
  std::string Version() { return Text([&](IString** s) { reg_->GetVersion(s); }); }
  // A lookup with at raises for a missing name, so a wrong path fails the test instead of quietly
  // adding an empty entry.
  const TConfigEntry& Entry(const std::string& name) { return store_->entries_.at(name); }
};

TEST_F(RegistryImpl, KeyPathsPerLevelAreStoredUpperCased) {
  // The level decides the path's middle part: a fixed "tm" for 0, the group for 1, group and user
  // for 2; the context from the constructor comes before the key name.
  const struct {
    int32_t level;
    const char* keyName;
  } cases[] = {{0, "quillomar\\winreg\\0\\tm\\ctx\\k"},
               {1, "quillomar\\winreg\\1\\vendas\\ctx\\k"},
               {2, "quillomar\\winreg\\2\\vendas\\ana\\ctx\\k"}};
  for (const auto& c : cases) {
    Call([&] {
      reg_->OpenKey(c.level, "k");
      EXPECT_EQ(Text([&](IString** s) { reg_->GetKeyName(s); }), c.keyName);
      reg_->WriteValue("A", StrToIString("1").get());
      reg_->CloseKey(true);
    });
    const std::string stored = UpperCaseAscii(c.keyName);
    EXPECT_EQ(store_->entries_.count(stored), 1u) << stored;
    EXPECT_EQ(Entry(stored).TipoV, 0);
    // The stamp belongs to the level, not to the key: a save at level 2 writes
    // QUILLOMAR\WINREG\2\_VERSION.
    const std::string version = "QUILLOMAR\\WINREG\\" + std::to_string(c.level) + "\\_VERSION";
    EXPECT_EQ(Entry(version).TipoV, 0) << version;
  }
  EXPECT_EQ(store_->calls_.front(), "#call quillomar.users.carregaconf(nome=:nome)");
}

TEST_F(RegistryImpl, StructuredValuesRoundTripAndEmptySetIsStillStored) {
  Call([&] {
    reg_->OpenKey(2, "k");
    reg_->WriteValue("Label", StrToIString("Cliente").get());
    reg_->CloseKey(true);
    // Emptied first, so that "Cliente" below can only have come back from the store; the reopening
    // "K" also shows that key names ignore case.
    reg_->ClearValues();
    reg_->OpenKey(2, "K");
    EXPECT_TRUE(reg_->ValueExists("LABEL"));
    EXPECT_EQ(Read("label"), "Cliente");
    EXPECT_EQ(Read("missing"), "");
    reg_->ClearValues();
    reg_->CloseKey(true);
  });
  std::string empty;
  TkuvValueHolder().SaveToString(empty);
  EXPECT_EQ(Entry("QUILLOMAR\\WINREG\\2\\VENDAS\\ANA\\CTX\\K").ValorG, empty);
}

TEST_F(RegistryImpl, RawDataIsStoredWithTypeOneAndAnEmptyRawTextDeletes) {
  // The length is given for the 11 bytes; the high byte and the tab must come back unchanged.
  const std::string raw("a\x81 raw\ttext", 11);
  Call([&] {
    reg_->OpenKey(1, "r");
    reg_->WriteValue("kept", StrToIString("v").get());
    // Raw data set after a value wins at the close: the entry holds the raw text with type 1.
    reg_->SetData(StrToIString(raw).get());
    reg_->CloseKey(true);
  });
  EXPECT_EQ(Entry("QUILLOMAR\\WINREG\\1\\VENDAS\\CTX\\R").ValorG, raw);
  EXPECT_EQ(Entry("QUILLOMAR\\WINREG\\1\\VENDAS\\CTX\\R").TipoV, 1);
  Call([&] {
    reg_->OpenKey(1, "r");
    EXPECT_EQ(Text([&](IString** s) { reg_->GetData(s); }), raw);
    EXPECT_EQ(Read("kept"), "v") << "a raw key leaves the values as they were";
    reg_->SetData(nullptr);
    reg_->CloseKey(true);
  });
  EXPECT_EQ(store_->entries_.count("QUILLOMAR\\WINREG\\1\\VENDAS\\CTX\\R"), 0u);
  EXPECT_NE(store_->calls_.back().find("salvaconf"), std::string::npos) << "the stamp is written after the delete";
}

TEST_F(RegistryImpl, OnlyASavedCloseChangesTheVersion) {
  std::string first, afterUnsaved, afterSaved;
  Call([&] {
    reg_->OpenKey(0, "k");
    EXPECT_EQ(Version(), "") << "a level never saved has no stamp";
    reg_->WriteValue("a", StrToIString("1").get());
    reg_->CloseKey(true);
    reg_->OpenKey(0, "k");
    first = Version();
    reg_->WriteValue("a", StrToIString("2").get());
    reg_->CloseKey(false);
    reg_->OpenKey(0, "k");
    afterUnsaved = Version();
    EXPECT_EQ(Read("a"), "1");
  });
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(afterUnsaved, first);
  // Two quick saves could get the same clock reading, so the stored stamp is replaced by a text no
  // save produces.
  store_->entries_["QUILLOMAR\\WINREG\\0\\_VERSION"].ValorG = "older";
  Call([&] {
    // Saving a different key is enough, since both share level 0.
    reg_->OpenKey(0, "other");
    reg_->CloseKey(true);
    reg_->OpenKey(0, "k");
    afterSaved = Version();
  });
  EXPECT_NE(afterSaved, "older");
}

TEST_F(RegistryImpl, NowStampUsesAPointWhateverTheDecimalSeparator) {
  SetDecimalSeparator(',');
  const std::string stamp = TkuvRegistryImpl::NowStamp();
  // Put back before the checks, so StrToFloat reads the stamp under the point.
  SetDecimalSeparator('.');
  EXPECT_EQ(stamp.find(','), std::string::npos) << stamp;
  EXPECT_NE(stamp.find('.'), std::string::npos) << stamp;
  EXPECT_GT(StrToFloat(stamp), 40000.0);
}

TEST_F(RegistryImpl, FailuresKeepTheirTexts) {
  Call([&] {
    EXPECT_THROW(
        {
          try {
            reg_->OpenKey(3, "k");
          } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "KuvRegistry level must me 0(app), 1(group) or 2(user)");
            // Thrown again after the text check, because EXPECT_THROW must see the exception too.
            throw;
          }
        },
        Exception);
    reg_->OpenKey(2, "k");
    // The unary plus turns each lambda into a plain function pointer; without it the list would
    // hold unrelated types and not compile.
    for (auto op : {+[](IRegistry& r) { r.SetUser("bia"); }, +[](IRegistry& r) { r.SetGroup("g"); }}) {
      try {
        op(*reg_);
        ADD_FAILURE() << "allowed with a key open";
      } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid registry operation .A key is open.");
      }
    }
    reg_->CloseKey(false);
    reg_->SetUser("bia");
    EXPECT_EQ(Text([&](IString** s) { reg_->GetUser(s); }), "bia");
    for (auto op : {+[](IRegistry& r) { r.SaveToStream(nullptr); }, +[](IRegistry& r) { r.LoadFromStream(nullptr); },
                    +[](IRegistry& r) {
                      IInterface* root = nullptr;
                      r.GetRoot(&root);
                    },
                    +[](IRegistry& r) {
                      IRegistry* child = nullptr;
                      r.CreateChild(&child);
                    }}) {
      try {
        op(*reg_);
        ADD_FAILURE() << "offered";
      } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Not implemented");
      }
    }
  });
}

TEST_F(RegistryImpl, AFailedReadLeavesTheOpenKeyAsItWas) {
  Call([&] {
    reg_->OpenKey(2, "k");
    store_->fail_ = true;
    // The read must succeed before the registry gives up its current key, or the name checked
    // below would be lost.
    EXPECT_THROW(reg_->OpenKey(1, "other"), Exception);
    store_->fail_ = false;
    EXPECT_EQ(Text([&](IString** s) { reg_->GetKeyName(s); }), "quillomar\\winreg\\2\\vendas\\ana\\ctx\\k");
  });
  IntfPtr<IRegistry> outside(new TkuvRegistryImpl("c", "u", "g"));
  EXPECT_THROW(outside->OpenKey(0, "k"), Exception) << "no store outside a call";
}

}  // namespace
