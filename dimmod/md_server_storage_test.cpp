// The server-bound metadata storage against a host context in process that
// answers the metadata methods from a few files and counts the calls.
#include "dimmod/md_server_storage.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/remote/remote_call_test_util.h"
#include "server/common/remote/remote_error.h"

namespace kuv::MDModel {
namespace {

// The metadata methods' definitions (parameters and fields alike).
class TMetadataInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    TKUVSymbolDefs defs(mode);
    defs.SetDefName(fullName);
    defs.SetDefVersion(1);
    auto add = [&](const char* name, char type, uint16_t size) {
      defs.AddSymbol(name).SetDataType(type);
      defs.SymbolByName(name).SetSize(size);
    };
    if (SameTextAscii(fullName, "kuvsystem.internaltypes.stringarray")) {
      add("VALUE", 'A', 255);
    } else if (SameTextAscii(fullName, "kuvsystem.mdmeta.listextensions")) {
      add("EXTENSIONNAME", 'A', 255);
    } else {
      add("OBJNAME", 'A', 255);
      add("DATA", 'I', 0);
      add("OBJNAMES", 'R', 0);
      add("HEADER_ELEMENT_NAMES", 'R', 0);
      defs.SymbolByName("OBJNAMES").SetTypeName("kuvsystem.internaltypes.stringarray");
      defs.SymbolByName("HEADER_ELEMENT_NAMES").SetTypeName("kuvsystem.internaltypes.stringarray");
      add("ELEMENTNAME", 'A', 60);
    }
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

std::vector<std::string> Texts(TkuvRecordset& rs, int32_t field) {
  std::vector<std::string> texts;
  for (rs.First(); !rs.Eof(); rs.Next()) texts.push_back(rs.GetValueByIndex(field).ToString());
  return texts;
}

// The host's side: files by name; "mdmeta.read" answers a file with its
// extension files ("<base>!..."), or the files of a saved name list.
class TMetadataContext : public remote_test::TAnsweringContext {
 public:
  void Execute(const std::string& method, const std::string&, IStream* params, IntfPtr<IStream>& result,
               uint8_t& kind) override {
    Calls.push_back(method);
    TkuvRecordset in;
    in.SetDefinitionName(method);
    TMemoryStream bytes(ReadWholeStream(*params));
    in.LoadFromStream(bytes, true);
    in.First();
    if (Fail) throw Exception("servidor fora");
    TkuvRecordset out;
    out.SetDefinitionName(method);
    if (method == "kuvsystem.mdmeta.read") {
      std::vector<std::string> names;
      if (in.IsNull(0)) names = Texts(*in.GetNestedRecordset("OBJNAMES"), 0);
      else names.push_back(in.GetValue("OBJNAME").ToString());
      for (const std::string& name : names) {
        const std::string prefix = name.substr(0, name.rfind('.')) + "!";
        for (const auto& [file, data] : Files)
          if (SameTextAscii(file, name) || SameTextAscii(file.substr(0, prefix.size()), prefix))
            out.AppendValues(std::vector<Variant>{Variant(file), Variant(data)});
      }
    } else if (method == "kuvsystem.mdmeta.readheader") {
      ObjNames = Texts(*in.GetNestedRecordset("OBJNAMES"), 0);
      ElementNames = Texts(*in.GetNestedRecordset("HEADER_ELEMENT_NAMES"), 0);
      out.AppendValues(std::vector<Variant>{Variant("venda.mdo"), Variant("a=1\r\nsolta\r\nb=x=y\r\n"), Variant(),
                                            Variant(), Variant("fact")});
    } else if (method == "kuvsystem.mdmeta.write") {
      Files[in.GetValue("OBJNAME").ToString()] = in.GetValue("DATA").ToString();
    } else if (method == "kuvsystem.mdmeta.listextensions") {
      for (const auto& [file, data] : Files)
        if (file.find('!') != std::string::npos) out.AppendValues(std::vector<Variant>{Variant(file)});
    }
    kind = 1;
    result = BytesToStream(out.SaveToString());
  }

  std::map<std::string, std::string> Files;
  std::vector<std::string> Calls, ObjNames, ElementNames;
  bool Fail = false;
};

std::string Content(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
  stream.Seek(0, SeekOrigin::Begin);
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

class ServerStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetInterfaceDefsSource(&interfaces_);
    remote_test::SetTestServerContext(context_.get());
    context_->Files = {{"venda.mdo", "<fact/>"},
                       {"VENDA!loja.mdo", "<ext1/>"},
                       {"vendas.mdo", "<outro/>"},
                       {"venda!web.mdo", "<ext2/>"}};
  }
  void TearDown() override {
    remote_test::SetTestServerContext(nullptr);
    SetInterfaceDefsSource(previous_);
  }

  TMetadataInterfaces interfaces_;
  TKUVInterfaceDefsSource* previous_ = nullptr;
  IntfPtr<TMetadataContext> context_{new TMetadataContext};
  TMDOMetaStorage storage_;
};

TEST_F(ServerStorage, ReadsOnceAndAnswersLaterReadsFromTheCache) {
  TStringList extensions;
  auto first = storage_.Read("VENDA.MDO", &extensions);
  ASSERT_TRUE(first);
  EXPECT_EQ(Content(*first), "<fact/>");
  EXPECT_EQ(extensions, (TStringList{"VENDA!loja.mdo", "venda!web.mdo"}));
  EXPECT_EQ(context_->Calls, std::vector<std::string>{"kuvsystem.mdmeta.read"});

  // From the cache: the same bytes, independent streams, no duplicate names.
  auto second = storage_.Read("venda.mdo", &extensions);
  auto third = storage_.Read("venda.mdo", nullptr);
  ASSERT_TRUE(second && third);
  second->Seek(3, SeekOrigin::Begin);
  EXPECT_EQ(Content(*third), "<fact/>");
  EXPECT_EQ(extensions, (TStringList{"VENDA!loja.mdo", "venda!web.mdo"}));
  EXPECT_EQ(context_->Calls.size(), 1u);
}

TEST_F(ServerStorage, PrefetchFillsTheCacheAndItsFailureLeavesNone) {
  storage_.Prefetch({"venda.mdo", "vendas.mdo"});
  TStringList extensions;
  auto venda = storage_.Read("venda.mdo", &extensions);
  ASSERT_TRUE(venda);
  // "vendas.mdo" begins with the same letters but is no extension of venda.
  EXPECT_EQ(extensions, (TStringList{"VENDA!loja.mdo", "venda!web.mdo"}));
  EXPECT_EQ(context_->Calls.size(), 1u);

  context_->Fail = true;
  EXPECT_THROW(storage_.Prefetch({"venda.mdo"}), EkuvRemoteError);
  EXPECT_FALSE(storage_.Cache.has_value());
  context_->Fail = false;
  EXPECT_TRUE(storage_.Read("venda.mdo", nullptr));
  EXPECT_TRUE(storage_.Read("venda.mdo", nullptr));
  EXPECT_EQ(context_->Calls.size(), 4u);  // without a cache every read calls
}

TEST_F(ServerStorage, AFileTheServerDoesNotAnswerGivesNoStream) {
  EXPECT_FALSE(storage_.Read("nada.mdo", nullptr));
}

TEST_F(ServerStorage, WriteSendsTheWholeContentAndReadThenGivesIt) {
  ASSERT_TRUE(storage_.Read("venda.mdo", nullptr));
  TMemoryStream content(std::string("<fact novo='1'/>"));
  content.Seek(5, SeekOrigin::Begin);
  storage_.Write("venda.mdo", content);
  EXPECT_EQ(context_->Files["venda.mdo"], "<fact novo='1'/>");
  EXPECT_EQ(Content(*storage_.Read("venda.mdo", nullptr)), "<fact novo='1'/>");
}

TEST_F(ServerStorage, ReadHeadersSendsBothListsAndSplitsAttributesAtTheFirstEquals) {
  TMDOHeaderInfoArray headers;
  storage_.ReadHeaders({}, {"fact", "dimension"}, headers);
  EXPECT_TRUE(context_->ObjNames.empty());
  EXPECT_EQ(context_->ElementNames, (std::vector<std::string>{"fact", "dimension"}));
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].Name, "venda");
  EXPECT_EQ(headers[0].ElementName, "fact");
  ASSERT_EQ(headers[0].Attributes.size(), 2u);
  EXPECT_EQ(headers[0].Attributes[1].Name, "b");
  EXPECT_EQ(headers[0].Attributes[1].Value, "x=y");
}

TEST_F(ServerStorage, ListExtensionsAnswersTheFirstFieldOfEachRow) {
  EXPECT_EQ(storage_.ListExtensions("venda.mdu"), (std::vector<std::string>{"VENDA!loja.mdo", "venda!web.mdo"}));
  context_->Files.clear();
  EXPECT_TRUE(storage_.ListExtensions("venda.mdu").empty());
}

}  // namespace
}  // namespace kuv::MDModel
