// The XML settings registry: values as attributes, texts as CDATA, keys
// that share one set of values, registries made by others on one document.
#include "reports/model/xml_registry.h"

#include <gtest/gtest.h>

#include "platform/core/stream.h"
#include "reports/model/md_test_items.h"
#include "server/common/objects/stream_istream_adapter.h"

namespace kuv::Reports {
namespace {

using Testing::ErrorOf;

// Receive takes over the reference that ReadValue hands out, and IntfPtr releases it on return. A
// missing attribute reads as an empty text.
std::string Read(IRegistry& registry, const char* name) {
  IntfPtr<IString> value;
  registry.ReadValue(name, value.Receive());
  return IStringToStr(value.get());
}

std::string Data(IRegistry& registry) {
  IntfPtr<IString> value;
  registry.GetData(value.Receive());
  return IStringToStr(value.get());
}

// Gives the whole document with its XML declaration, so the tests can compare the exact text.
std::string Saved(IRegistry& registry) {
  TMemoryStream stream;
  registry.SaveToStream(StreamToIStream(stream).get());
  return stream.ToString();
}

// A parse error leaves this helper as an exception; tests that expect one wrap the call in
// ErrorOf.
void Load(IRegistry& registry, const std::string& text) {
  TMemoryStream stream(text);
  registry.LoadFromStream(StreamToIStream(stream).get());
}

TEST(XmlRegistryTest, ValuesAreAttributesAndTextsAreCDataSections) {
  const IntfPtr<IRegistry> registry(new TXMLRegistry());
  // A new registry already holds both elements, so values can be written without a load first.
  EXPECT_EQ(Saved(*registry), "<?xml version=\"1.0\"?>\n<root><XMLRegistry/></root>\n");
  registry->OpenKey(2, "Relatorios\\vendas");
  registry->WriteValue("a", StrToIString("1").get());
  // Writing the same name again replaces the attribute: the saved text below has a single "a".
  registry->WriteValue("a", StrToIString(std::string("Ação"_w)).get());
  registry->SetData(StrToIString("x").get());
  // SetData adds a section instead of replacing the first: both are saved, but reading gives only
  // the last, "y".
  registry->SetData(StrToIString("y").get());
  EXPECT_EQ(Read(*registry, "a"), std::string("Ação"_w));
  EXPECT_EQ(Read(*registry, "b"), "");
  EXPECT_TRUE(registry->ValueExists("a"));
  EXPECT_FALSE(registry->ValueExists("b"));
  EXPECT_EQ(Data(*registry), "y");
  // With no encoding declared, libxml2 writes letters beyond ASCII as numeric references, here E7
  // and E3 in hexadecimal.
  const std::string saved =
      "<?xml version=\"1.0\"?>\n<root><XMLRegistry a=\"A&#xE7;&#xE3;o\"><![CDATA[x]]><![CDATA[y]]></XMLRegistry></root>\n";
  EXPECT_EQ(Saved(*registry), saved);
  // Closing stores nothing; another key sees the same values.
  registry->CloseKey(true);
  registry->OpenKey(0, "outra");
  EXPECT_EQ(Saved(*registry), saved);
  // Clearing removes the attributes and the CDATA children together, so both kinds of content are
  // checked.
  registry->ClearValues();
  EXPECT_EQ(Data(*registry), "");
  EXPECT_FALSE(registry->ValueExists("a"));
}

TEST(XmlRegistryTest, NamesAndVersionAsGiven) {
  // A string object serves as the application: GetRoot only hands the pointer back, so any
  // interface will do.
  IntfPtr<IInterface> application(StrToIString("app"));
  const IntfPtr<IRegistry> registry(new TXMLRegistry(application));
  registry->OpenKey(1, "chave");
  registry->SetUser("ana");
  registry->SetGroup("USUARIOS");
  // The getters share one signature, so a member pointer lets one helper call each of them and
  // release its string.
  const auto text = [&](void (IRegistry::*get)(IString**)) {
    IntfPtr<IString> value;
    ((*registry).*get)(value.Receive());
    return IStringToStr(value.get());
  };
  EXPECT_EQ(text(&IRegistry::GetKeyName), "chave");
  EXPECT_EQ(text(&IRegistry::GetUser), "ana");
  EXPECT_EQ(text(&IRegistry::GetGroup), "USUARIOS");
  EXPECT_EQ(text(&IRegistry::GetAppName), "");
  EXPECT_EQ(text(&IRegistry::GetVersion), "");
  IntfPtr<IInterface> root;
  registry->GetRoot(root.Receive());
  EXPECT_EQ(root.get(), application.get());
}

TEST(XmlRegistryTest, MadeRegistriesWorkOnTheFirstOnesDocument) {
  const IntfPtr<IRegistry> first(new TXMLRegistry());
  IntfPtr<IRegistry> child;
  first->CreateChild(child.Receive());
  IntfPtr<IRegistry> grandchild;
  // Two steps from the first registry, so the calls below prove that makers are followed all the
  // way and not just once.
  child->CreateChild(grandchild.Receive());
  first->WriteValue("a", StrToIString("1").get());
  grandchild->WriteValue("b", StrToIString("2").get());
  EXPECT_EQ(Read(*grandchild, "a"), "1");
  EXPECT_EQ(Read(*first, "b"), "2");
  EXPECT_EQ(Saved(*child), Saved(*first));
  // Replaces the document held by the first registry, so "c" appears there and the earlier "a" is
  // gone for the child too.
  Load(*grandchild, "<root><XMLRegistry c=\"3\"/></root>");
  EXPECT_EQ(Read(*first, "c"), "3");
  EXPECT_FALSE(child->ValueExists("a"));
  // A made registry keeps its maker alive.
  child.reset();
  // The grandchild reaches the document through the child, so this read works only because its
  // maker reference still holds the child.
  EXPECT_EQ(Read(*grandchild, "c"), "3");
}

TEST(XmlRegistryTest, DocumentsThatDoNotParseChangeNothing) {
  const IntfPtr<IRegistry> registry(new TXMLRegistry());
  registry->WriteValue("a", StrToIString("1").get());
  // An Error of "(any)" accepts whatever message the parser gives for the cut-off text; the other
  // cases need the exact one.
  const struct {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"<root><XMLRegistry", "(any)"},
      {"", "Document is empty"},
      {"<!DOCTYPE r [<!ENTITY e \"x\">]><root><XMLRegistry a=\"&e;\"/></root>", "DOCTYPE is not allowed"},
  };
  for (const auto& c : cases) {
    const std::string error = ErrorOf([&] { Load(*registry, c.Text); });
    if (std::string(c.Error) == "(any)")
      EXPECT_NE(error, "(no error)") << c.Text;
    else
      EXPECT_EQ(error, c.Error) << c.Text;
    // One registry goes through all the cases, so the value written before the loop must survive
    // every failed load.
    EXPECT_EQ(Read(*registry, "a"), "1") << c.Text;
  }
}

TEST(XmlRegistryTest, RootWithoutElementFailsEveryValueOperation) {
  const IntfPtr<IRegistry> registry(new TXMLRegistry());
  // The root holds a text and a comment but no element. The load itself succeeds; only the later
  // search for the registry element throws.
  Load(*registry, "<root>texto<!-- nada --></root>");
  const char* const typecast = "Invalid class typecast";
  EXPECT_EQ(ErrorOf([&] { Read(*registry, "a"); }), typecast);
  EXPECT_EQ(ErrorOf([&] { registry->WriteValue("a", StrToIString("1").get()); }), typecast);
  EXPECT_EQ(ErrorOf([&] { registry->ValueExists("a"); }), typecast);
  EXPECT_EQ(ErrorOf([&] { registry->ClearValues(); }), typecast);
  EXPECT_EQ(ErrorOf([&] { Data(*registry); }), typecast);
  // Saving works on the document and needs no registry element. The unchanged text also shows that
  // the failed calls wrote nothing.
  EXPECT_EQ(Saved(*registry), "<?xml version=\"1.0\"?>\n<root>texto<!-- nada --></root>\n");
}

}  // namespace
}  // namespace kuv::Reports
