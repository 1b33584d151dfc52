// The XML document model: direct-children queries, kept lists, refused
// DOCTYPEs and entities, Windows-1252 at the edges, damaged documents.
#include "dimmod/kuv_xml_dom.h"

#include <gtest/gtest.h>

#include <random>

#include "dimmod/md_model_test_util.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

const char* kDoc =
    "<?xml version=\"1.0\"?>\n"
    "<root xmlns:x=\"urn:x\">\n"
    "  <!-- a comment -->\n"
    "  <cube><objects><object fullname=\"a\"/><x:object fullname=\"b\"/>\n"
    "    <group><object fullname=\"grandchild\"/></group></objects></cube>\n"
    "  <object fullname=\"top\" n=\"42\" bad=\"4x\"/>\n"
    "</root>";

std::vector<std::string> Fullnames(const TXmlNodeList& list) {
  std::vector<std::string> names;
  for (TXmlElement e : list) names.push_back(e.Name() + "=" + e.Attribute("fullname"));
  return names;
}

TEST(XmlDomTest, QueriesAnswerDirectChildrenOnly) {
  TxpObjModelEx xml;
  xml.LoadMemory(kDoc);
  TXmlElement root = xml.DocumentElement();
  EXPECT_EQ(Fullnames(xml.ElementsByTagName(root, "object")), std::vector<std::string>{"object=top"});
  TXmlElement objects = xml.FirstElementByTagName(xml.FirstElementByTagName(root, "cube"), "objects");
  EXPECT_EQ(Fullnames(xml.ElementsByTagName(objects, "object")), std::vector<std::string>{"object=a"});
  EXPECT_EQ(Fullnames(xml.ElementsByTagName(objects, "x:*")), std::vector<std::string>{"x:object=b"});
  EXPECT_EQ(xml.ElementsByTagName(objects, "*").size(), 3u);
  // Comments and blank text between elements are not listed.
  EXPECT_EQ(xml.ChildNodesOf(root, "cube").size(), 1u);
  EXPECT_FALSE(xml.FirstElementByTagName(root, "nothing"));
}

TEST(XmlDomTest, MissingListIsOneSharedEmptyList) {
  TxpObjModelEx xml;
  xml.LoadMemory(kDoc);
  const TXmlNodeList& first = xml.ChildNodesOf(xml.DocumentElement(), "missing");
  const TXmlNodeList& second = xml.ChildNodesOf(xml.DocumentElement(), "other");
  EXPECT_EQ(first.size(), 0u);
  EXPECT_EQ(&first, &second);
  xml.ReleaseLists();
  EXPECT_EQ(&xml.ChildNodesOf(xml.DocumentElement(), "missing"), &first);
}

TEST(XmlDomTest, AttributesReadAsWindows1252AndIntegersDefaultToZero) {
  TxpObjModelEx xml;
  xml.LoadMemory("<?xml version=\"1.0\"?><r a=\"Implementação €\" n=\"-7\" bad=\"4x\"/>");
  TXmlElement root = xml.DocumentElement();
  EXPECT_EQ(root.Attribute("a"), std::string("Implementação €"_w));
  EXPECT_EQ(root.Attribute("absent"), "");
  EXPECT_EQ(root.IntAttribute("n"), -7);
  EXPECT_EQ(root.IntAttribute("bad"), 0);
  EXPECT_EQ(root.IntAttribute("absent"), 0);
  xml.LoadMemory("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe7\"/>");
  EXPECT_EQ(xml.DocumentElement().Attribute("a"), "\xe7");
  xml.LoadMemory("<r a=\"\xe2\x86\x92\"/>");  // U+2192 has no Windows-1252 byte
  EXPECT_NE(ErrorOf([&] { xml.DocumentElement().Attribute("a"); }), "(no error)");
}

TEST(XmlDomTest, WrittenDocumentIsUtf8AndReadsBack) {
  TxpObjModelEx xml;
  xml.FormattedOutput = true;
  xml.LoadMemory("<?xml version=\"1.0\"?><root/>");
  xml.DocumentElement().AppendElement("cube").SetAttribute("caption", "Ação"_w);
  const std::string text = xml.SaveToString();
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?>\n<root>\n  <cube")) << text;
  TxpObjModelEx again;
  again.LoadMemory(text);
  EXPECT_EQ(again.FirstElementByTagName(again.DocumentElement(), "cube").Attribute("caption"), std::string("Ação"_w));
}

TEST(XmlDomTest, DoctypeEntitiesAndBrokenDocumentsAreRefused) {
  const char* refused[] = {
      "<!DOCTYPE r><r/>",
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"boom\">]><r a=\"&e;\"/>",
      "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r>&x;</r>",
      "<!DOCTYPE r SYSTEM \"http://127.0.0.1:1/x.dtd\"><r/>",
      "<r a=\"&undeclared;\"/>",
      "<r><a></r>",
      "<r>",
      "",
      "not xml",
  };
  for (const char* text : refused) {
    TxpObjModelEx xml;
    const std::string error = ErrorOf([&] { xml.LoadMemory(text); });
    EXPECT_NE(error, "(no error)") << text;
    EXPECT_FALSE(xml.HasDocument()) << text;
  }
  TxpObjModelEx xml;
  EXPECT_EQ(ErrorOf([&] { xml.LoadMemory("<!DOCTYPE r><r/>"); }), "DOCTYPE is not allowed");
}

TEST(XmlDomTest, DamagedDocumentsFailCleanly) {
  const std::string valid = kDoc;
  std::mt19937 random(7);
  int loaded = 0;
  for (int i = 0; i < 3000; ++i) {
    TxpObjModelEx xml;
    try {
      xml.LoadMemory(test::MutateBytes(valid, random));
      for (TXmlElement e : xml.ElementsByTagName(xml.DocumentElement(), "*")) e.Attribute("fullname");
      ++loaded;
    } catch (const Exception&) {
    }
  }
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace kuv::MDModel
