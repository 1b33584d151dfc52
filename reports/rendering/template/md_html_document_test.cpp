// The rendered result of an HTML template, read from bytes written by hand
// from its layout, and the pages made from it.
#include "reports/rendering/template/md_html_document.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "reports/model/md_drag_source_for_tests.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv::Reports {
namespace {

using test::LE;

std::string U8(int v) { return std::string(1, static_cast<char>(v)); }
std::string U16(int v) { return U8(v & 0xFF) + U8((v >> 8) & 0xFF); }
std::string S8(const std::string& s) { return U8(static_cast<int>(s.size())) + s; }
std::string S16(const std::string& s) { return U16(static_cast<int>(s.size())) + s; }
std::string S32(const std::string& s) { return LE<int32_t>(static_cast<int32_t>(s.size())) + s; }

const std::string kTemplateXml =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
    "<root><template universe=\"vendas.mdu\">&lt;p title=\"{$clientes.nome}\"&gt;{$clientes.nome} \x80"
    "{$clientes.uf}&lt;/p&gt;</template></root>";

// One full version-37 definition record of an `A` field of 20 characters.
std::string TextFieldRecord(const std::string& name) {
  return S8(name) + U8('A') + U16(20) + U16(0) + U8(0)        // name, type, size, flags, decimals
         + S8("") + U16(0xFFFF) + S16("") + S8("") + S8("") + S8("") + S8("")  // mask .. caption
         + S8("")                                              // type name
         + U16(0) + S8("") + S16("") + U8(0) + S16("") + S16("") + S16("") + S16("") + U8(0)
         + S16("") + U8(0)                                     // expression, measure kind
         + U8(0)                                               // no nested layout
         + S16("");                                            // origin name
}

// A record of one not-null `A` value: null bits (field 0 clear), length, characters.
std::string TextRow(const std::string& value) {
  return U8(4) + U8(0xFE) + U8(0xFF) + U8(0xFF) + U8(0xFF) + LE<int32_t>(static_cast<int32_t>(value.size())) + value;
}

// The query result: CLIENTES_NOME, rows "Ana & <b>" and "O'Bia", flags 0x11.
std::string ResultStream(const std::string& field = "CLIENTES_NOME") {
  const std::string defs =
      U8(0) + S32("") + S32("") + U16(0) + U16(37) + U8(0) + LE<int32_t>(1) + TextFieldRecord(field);
  const std::string a = TextRow("Ana & <b>");
  const std::string b = TextRow("O'Bia\"");
  const std::string data = a + b;
  const std::string index = LE<int32_t>(0) + LE<int32_t>(static_cast<int32_t>(a.size())) +
                            LE<int32_t>(static_cast<int32_t>(a.size())) + LE<int32_t>(static_cast<int32_t>(b.size()));
  return U8(1) + U8(0x11) + LE<int32_t>(4) + LE<int32_t>(0) + S32(defs) + S32(data) + S32(index);
}

std::string RenderedResult() { return S32(kTemplateXml) + ResultStream(); }

class HtmlDocumentTest : public ::testing::Test {
 protected:
  HtmlDocumentTest() { layout_.SetUniverse(&universe_); }
  Testing::TClientsUniverse universe_;
  TMDHtmlLayout layout_;
  TMDHtmlDocument document_{&layout_, nullptr};
};

TEST_F(HtmlDocumentTest, ReadsTheRenderedResultAndMakesOnePagePerRow) {
  TMemoryStream stream(RenderedResult());
  stream.SetPosition(7);  // the reader rewinds
  document_.LoadFromStream(stream);
  EXPECT_EQ(universe_.Loaded, std::vector<std::string>{"vendas.mdu"});
  std::vector<std::string> pages;
  std::vector<std::string> values;
  for (document_.First(); !document_.Eof(); document_.Next()) {
    pages.push_back(document_.PageText());
    values.push_back(document_.FieldValue("clientes.nome"));
    EXPECT_EQ(document_.FieldValue("clientes.uf"), "");  // no such result field
  }
  // Values escaped, in attributes and text alike; the template's own markup
  // and bytes unchanged; the macro without a field empty.
  EXPECT_EQ(pages, (std::vector<std::string>{"<p title=\"Ana &amp; &lt;b&gt;\">Ana &amp; &lt;b&gt; \x80</p>",
                                             "<p title=\"O&#39;Bia&quot;\">O&#39;Bia&quot; \x80</p>"}));
  EXPECT_EQ(values, (std::vector<std::string>{"Ana & <b>", "O'Bia\""}));  // raw
}

// A result kept from before its universe lost the macro's attribute (or
// made over another universe) still shows its values, in the plain form.
TEST_F(HtmlDocumentTest, AFieldTheUniverseDoesNotKnowShowsItsPlainValue) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
      "<root><template universe=\"vendas.mdu\">&lt;p&gt;{$F01}&lt;/p&gt;</template></root>";
  TMemoryStream stream(S32(xml) + ResultStream("F01"));
  document_.LoadFromStream(stream);
  document_.First();
  EXPECT_EQ(document_.PageText(), "<p>Ana &amp; &lt;b&gt;</p>");
}

TEST_F(HtmlDocumentTest, WritesWhatItReads) {
  TMemoryStream in(RenderedResult());
  document_.LoadFromStream(in);
  TMemoryStream out;
  document_.SaveToStream(out);
  const std::string bytes = out.ToString();
  const std::string xml = layout_.SaveToBytes();
  ASSERT_GT(bytes.size(), 6 + xml.size());
  EXPECT_EQ(bytes.substr(0, 4 + xml.size()), S32(xml));
  EXPECT_EQ(bytes.substr(4 + xml.size(), 2), U8(1) + U8(0x11));  // version, flags

  TMDHtmlLayout layout;
  layout.SetUniverse(&universe_);
  TMDHtmlDocument again(&layout, nullptr);
  again.LoadFromStream(out);
  again.First();
  EXPECT_EQ(again.FieldValue("clientes.nome"), "Ana & <b>");
  again.Next();
  again.Next();
  EXPECT_TRUE(again.Eof());
}

TEST_F(HtmlDocumentTest, AnEmptyResultHasNoPages) {
  TkuvRecordset empty;
  TMemoryStream stream(S32(kTemplateXml) + [&] {
    TMemoryStream rows;
    empty.SaveToStream(rows, 0x11);
    return rows.ToString();
  }());
  document_.LoadFromStream(stream);
  document_.First();
  EXPECT_TRUE(document_.Eof());
}

TEST_F(HtmlDocumentTest, LengthsBeyondTheStreamAreRefused) {
  const std::string whole = RenderedResult();
  for (const std::string& bytes : {LE<int32_t>(-1) + whole.substr(4), LE<int32_t>(static_cast<int32_t>(whole.size())) + whole.substr(4),
                                   LE<int32_t>(INT32_MAX) + whole.substr(4), whole.substr(0, 3), std::string()}) {
    TMemoryStream stream(bytes);
    EXPECT_THROW(document_.LoadFromStream(stream), Exception);
  }
}

}  // namespace
}  // namespace kuv::Reports
