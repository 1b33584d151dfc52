#pragma once
// TMDHtmlDocument: the pages of a rendered HTML template, one per result
// row, built from the rendered result without querying again.
//
// Rendered result (all integers little-endian):
//   int32 n      length of the template document XML; 0 <= n <= bytes left
//   n bytes      the template document XML (md_html_layout.h)
//   the rest     the query result as a recordset stream saved with flags
//                0x11 (definitions included, full definition records)
//
// A page is the template text with every macro replaced by the text of the
// result field that holds its expression in the current row (a number as a
// reader sees it: by the expression's display format, in the host's display
// locale), with "&", "<", ">", '"' and "'" escaped; a macro whose expression is no result
// field becomes "". The template is walked once per page, so a value that
// looks like a macro stays as it is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/stream.h"
#include "reports/rendering/template/md_html_layout.h"

namespace kuv {
class TkuvCustomMethodView;
class TkuvRecordset;
}  // namespace kuv

namespace kuv::Reports {

class TMDHtmlDocument {
 public:
  // Either may be nullptr: the document then makes its own when it loads
  // (a template document reading its universe by name, and the rows).
  TMDHtmlDocument(TMDHtmlLayout* templateDocument, TkuvCustomMethodView* view);
  ~TMDHtmlDocument();

  // Reads a rendered result from the stream's start. A length beyond the
  // stream raises "Invalid HTML template result".
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream);

  void First();
  void Next();
  bool Eof();
  const std::string& PageText() const { return page_; }
  // The raw text of the result field of the expression in the current
  // row; empty when the result has no such field.
  std::string FieldValue(const std::string& expression);

 private:
  TkuvRecordset* Rows() const;
  TMDHtmlLayout& Template();
  // The result field of each macro, found once per result.
  void Plan();
  int32_t ResultField(const std::string& expression);
  // The display format the universe gives the expression.
  std::string DisplayFormatOf(const std::string& expression);
  void BuildPage();

  TMDHtmlLayout* template_;
  TkuvCustomMethodView* view_;
  std::unique_ptr<TMDHtmlLayout> ownTemplate_;
  std::unique_ptr<TkuvRecordset> ownRows_;
  // The template cut at its macros: literal text, then the macro's field
  // (-1: none, -2: no macro) and its display format, in order.
  struct TSegment {
    std::string Literal;
    int32_t Field;
    std::string Format;
  };
  std::vector<TSegment> segments_;
  bool planned_ = false;
  std::string page_;
};

// The page text of a value: "&", "<", ">", '"' and "'" as entities.
std::string HtmlValueText(const std::string& value);

}  // namespace kuv::Reports
