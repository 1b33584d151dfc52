// The streaming writer: a hand-written document, the same bytes as the
// libxml2 tree for every Windows-1252 character, control characters refused
// by both, and writes out of document order refused.
#include "dimmod/kuv_xml_writer.h"

#include <gtest/gtest.h>

#include <functional>

#include "dimmod/md_model_test_util.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

using TWrite = std::function<void(TXmlElement)>;

// Replays the writes against the streaming writer. Taking a callback lets the same writes run
// through ThroughTheTree as well, so a test can compare the two results byte for byte.
std::string Streamed(const TWrite& write) {
  TXmlTextWriter writer("r");
  write(writer.Root());
  return writer.Finish();
}

std::string ThroughTheTree(const TWrite& write) {
  TxpObjModelEx xml;
  write(xml.NewDocument("r"));
  return xml.SaveToString();
}

TEST(XmlTextWriterTest, WritesAHandWrittenDocument) {
  const std::string text = Streamed([](TXmlElement root) {
    root.SetAttribute("a", "1");
    // Escaping depends on the place. In an attribute the quote, tab, newline and carriage return
    // become references, because a reader would turn raw white space there into blanks. In text,
    // as at "item" below, just the carriage return does.
    root.SetAttribute("b", "x\"<&>'\t\n\r y");
    root.SetAttribute("a", std::string("três"_w));  // takes the first place back
    TXmlElement item = root.AppendElement("item");
    // The two bytes at the end check opposite outcomes: 0x81 comes out as the reference &#x81;,
    // while 0x7f passes through as a raw byte.
    item.AppendElement("empty").SetAttribute("v", std::string("€"_w) + "\x81\x7f");
    item.AppendText("a\"<&>'\t\n\r b");
    item.AppendText(std::string("é"_w));
    // An empty text still counts as content, so this element gets a separate end tag, while
    // "last", which receives nothing, is written as <last/>.
    root.AppendElement("blank").AppendText("");
    root.AppendElement("last");
  });
  EXPECT_EQ(text,
            "<?xml version=\"1.0\"?>\n"
            "<r a=\"tr&#xEA;s\" b=\"x&quot;&lt;&amp;&gt;'&#9;&#10;&#13; y\">"
            "<item><empty v=\"&#x20AC;&#x81;\x7f\"/>a\"&lt;&amp;&gt;'\t\n&#xD; b&#xE9;</item>"
            "<blank></blank><last/></r>\n");
}

// Each byte in an attribute value and in text, alone and between others.
TEST(XmlTextWriterTest, EveryCharacterIsWrittenAsTheTreeWritesIt) {
  // The counter is an int because a one-byte type could not pass 0xFF and the loop would not end.
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') continue;
    const std::string alone(1, static_cast<char>(byte));
    const TWrite write = [&](TXmlElement root) {
      root.SetAttribute("v", alone);
      // The byte stands once between letters and once at the end, so an escape that swallowed or
      // lost its neighbour would show.
      root.SetAttribute("w", "a" + alone + "b" + alone);
      TXmlElement child = root.AppendElement("c");
      child.AppendText(alone);
      child.AppendText("a" + alone + "b");
    };
    const std::string streamed = Streamed(write);
    ASSERT_EQ(streamed, ThroughTheTree(write)) << "byte " << byte;
    TxpObjModelEx xml;
    xml.LoadMemory(streamed);
    // Equal output could still be wrong in both writers, so the value is read back too. A raw tab
    // or newline would return as a blank here.
    EXPECT_EQ(xml.DocumentElement().Attribute("w"), "a" + alone + "b" + alone) << "byte " << byte;
  }
}

// A text holding "]]>" spans sections; reading joins them again.
TEST(XmlTextWriterTest, CDataIsWrittenAsTheTreeWritesItAndReadBackWhole) {
  // The samples cover no text at all, markup that must stay unescaped, the section end inside a
  // text and twice in a row, brackets that only begin a section end, and bytes above 0x7F.
  for (const std::string& text : {std::string(), std::string("{\\rtf1 <&> \"x\"\n}"), std::string("a]]>b"),
                                 std::string("]]>]]>"), std::string("]]"), std::string("caf\xe9 \x80")}) {
    const TWrite write = [&](TXmlElement root) { root.AppendElement("content").AppendCData(text); };
    const std::string streamed = Streamed(write);
    ASSERT_EQ(streamed, ThroughTheTree(write)) << text;
    TxpObjModelEx xml;
    xml.LoadMemory(streamed);
    EXPECT_EQ(xml.DocumentElement().FirstChildElement().LeadingCData(), text);
  }
}

// An empty string means that the element has no content, and nullopt that something else comes
// before the section. White space and comments are passed over; text or a child element is not.
TEST(XmlTextWriterTest, LeadingCDataTellsOtherContentFromNone) {
  TxpObjModelEx xml;
  const auto first = [&](const char* text) {
    xml.LoadMemory(text);
    return xml.DocumentElement().LeadingCData();
  };
  EXPECT_EQ(first("<c/>"), std::string());
  EXPECT_EQ(first("<c>\n  <!-- rich text --><![CDATA[x]]>\n</c>"), "x");
  EXPECT_EQ(first("<c>text<![CDATA[x]]></c>"), std::nullopt);
  EXPECT_EQ(first("<c><e/><![CDATA[x]]></c>"), std::nullopt);
}

TEST(XmlTextWriterTest, ControlCharactersAreRefusedByBothWriters) {
  // One case for each way in: attribute, text, CDATA and an attribute of a child. Each runs
  // through both writers, which must raise the same message, so callers need not know which one
  // they use.
  for (const TWrite& write : {TWrite([](TXmlElement root) { root.SetAttribute("v", "a\x01"); }),
                              TWrite([](TXmlElement root) { root.AppendText("a\x1f"); }),
                              TWrite([](TXmlElement root) { root.AppendCData("a\x02"); }),
                              TWrite([](TXmlElement root) { root.AppendElement("c").SetAttribute("v", "\x0b"); })}) {
    const std::string streamed = ErrorOf([&] { Streamed(write); });
    EXPECT_NE(streamed.find("Caractere de controle #"), std::string::npos) << streamed;
    EXPECT_EQ(ErrorOf([&] { ThroughTheTree(write); }), streamed);
  }
}

// An element stays open for attributes until a sibling follows it or its parent goes on, even when
// it already has content. The streaming writer must then put the attribute back into a start tag
// it has already written.
TEST(XmlTextWriterTest, AttributesSetAfterContentGoIntoTheStartTagAsInTheTree) {
  const TWrite cases[] = {
      [](TXmlElement root) {
        root.AppendElement("c").SetAttribute("x", "1");
        root.SetAttribute("late", "<&\"");
      },
      [](TXmlElement root) {
        root.SetAttribute("a", "1");
        root.AppendText("t");
        root.SetAttribute("b", "2");
        // The new value is longer than "1", so whatever was written behind it, the text "t"
        // included, has to move.
        root.SetAttribute("a", "longer value");
      },
      [](TXmlElement root) {
        TXmlElement outer = root.AppendElement("o");
        TXmlElement inner = outer.AppendElement("i");
        inner.SetAttribute("k", "v");
        inner.AppendElement("leaf").SetAttribute("z", "9");
        // Late writes to outer and root shift the start tag of inner, which is changed again
        // afterwards. A position remembered for inner has to follow these shifts.
        outer.SetAttribute("late", "x");
        inner.SetAttribute("k", "");
        inner.SetAttribute("m", "\xe9");
        root.SetAttribute("r", "2");
        inner.AppendText("end");
      },
  };
  for (const TWrite& write : cases) EXPECT_EQ(Streamed(write), ThroughTheTree(write));
}

TEST(XmlTextWriterTest, WritesOutOfDocumentOrderAreRefused) {
  const std::pair<const char*, TWrite> cases[] = {
      {"an attribute of a closed element",
       [](TXmlElement root) {
         TXmlElement first = root.AppendElement("a");
         // Appending a sibling closes "a", and from then on its handle accepts neither attributes
         // nor children.
         root.AppendElement("b");
         first.SetAttribute("late", "1");
       }},
      {"a child of a closed element",
       [](TXmlElement root) {
         TXmlElement first = root.AppendElement("a");
         root.AppendElement("b");
         first.AppendElement("late");
       }},
      {"reading an element being written", [](TXmlElement root) { root.Attribute("a"); }},
  };
  for (const auto& [what, write] : cases) EXPECT_NE(ErrorOf([&] { Streamed(write); }), "(no error)") << what;
  TXmlTextWriter spent("r");
  // The handle is taken before Finish, so this checks that an old handle raises once the document
  // is complete.
  const TXmlElement root = spent.Root();
  spent.Finish();
  EXPECT_NE(ErrorOf([&] { root.AppendElement("after"); }), "(no error)");
}

}  // namespace
}  // namespace kuv::MDModel
