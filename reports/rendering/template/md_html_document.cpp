/*
 * Walks the rows of a result and builds one page of text for each. The rows are the view's when
 * there is a view, otherwise the document's own, read from a stream behind the template XML. The
 * first page cuts the template into segments and finds each macro's field; later pages reuse that
 * plan and just fill in the current row. First drops the plan, so call it after the template or
 * the result changes, and also after a load, which builds no page itself.
 */
#include "reports/rendering/template/md_html_document.h"

#include "client/methodviews/custom_method_view.h"
#include "dimmod/md_session.h"
#include "dimmod/md_translate.h"
#include "platform/core/exception.h"
#include "platform/values/display_locale.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv::Reports {
namespace {

// Both are negative, so the single test Field >= 0 in BuildPage passes over macros without a field
// and the closing literal alike.
constexpr int32_t kNoField = -1;
constexpr int32_t kNoMacro = -2;

// The name the query compiler gives the column of an expression: measures
// expanded, then translated in a session of its own.
std::string ResultFieldName(MDModel::TMDUniverse& universe, const std::string& expression) {
  std::string caption;
  std::string expanded;
  universe.ExpandMeasures(expression, caption, expanded, false);
  MDModel::TMDSession session(&universe, false);
  return MDModel::Translate(session, expanded);
}

// A number as the reader sees it; any other value as its text.
std::string ShownValue(const Variant& value, const std::string& format) {
  return value.IsNumeric() ? ShownNumber(format, value.ToDouble()) : value.ToString();
}

}  // namespace

std::string HtmlValueText(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    // Each source character is looked at once, so the "&" of an entity just written is not escaped
    // again: "a<b" becomes "a&lt;b".
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

TMDHtmlDocument::TMDHtmlDocument(TMDHtmlLayout* templateDocument, TkuvCustomMethodView* view)
    : template_(templateDocument), view_(view) {}

// Defined here, where TkuvRecordset is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TMDHtmlDocument::~TMDHtmlDocument() = default;

TkuvRecordset* TMDHtmlDocument::Rows() const { return view_ ? view_->GetResultRecordset() : ownRows_.get(); }

TMDHtmlLayout& TMDHtmlDocument::Template() {
  if (!template_) {
    ownTemplate_ = std::make_unique<TMDHtmlLayout>();
    template_ = ownTemplate_.get();
  }
  return *template_;
}

void TMDHtmlDocument::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  TkuvStream in(stream);
  // The 4 bytes of the length itself are taken off: a stream of 100 bytes can hold at most 96
  // bytes of XML.
  const int64_t left = stream.GetSize() - 4;
  const int32_t length = in.ReadInteger();
  // Checked before the string is allocated, since a negative length would turn into a huge size_t.
  if (length < 0 || length > left) throw Exception("Invalid HTML template result");
  std::string xml(static_cast<size_t>(length), '\0');
  stream.ReadBuffer(xml.data(), length);
  Template().LoadFromBytes(xml);
  view_ = nullptr;  // the stored rows are walked, not a view's
  // Loaded into a local first, so a load that throws leaves ownRows_ as it was.
  auto rows = std::make_unique<TkuvRecordset>();
  rows->LoadFromStream(stream, true, TkuvRecordset::TStreamOrigin::Outside);
  ownRows_ = std::move(rows);
  planned_ = false;
}

void TMDHtmlDocument::SaveToStream(TStream& stream) {
  const std::string xml = Template().SaveToBytes();
  TkuvStream out(stream);
  out.WriteInteger(static_cast<int32_t>(xml.size()));
  stream.WriteBuffer(xml.data(), static_cast<int64_t>(xml.size()));
  // Without rows an empty recordset is written, so the stream still has the recordset part that
  // LoadFromStream reads.
  TkuvRecordset empty;
  TkuvRecordset* rows = Rows();
  (rows ? *rows : empty).SaveToStream(stream, TkuvRecordset::kFlagDefinitions | TkuvRecordset::kFlagFullDefinitions);
}

int32_t TMDHtmlDocument::ResultField(const std::string& expression) {
  TkuvRecordset* rows = Rows();
  MDModel::TMDUniverse* universe = Template().Universe();
  if (!rows || !universe) return kNoField;
  return rows->FieldIndex(ResultFieldName(*universe, expression));
}

// A result kept from before its universe changed may hold a field the
// universe no longer knows: its values are shown in the plain form.
std::string TMDHtmlDocument::DisplayFormatOf(const std::string& expression) {
  MDModel::TExprInfo info;
  try {
    // Universe() is not null here: Plan calls this only for a field of 0 or more, which
    // ResultField gives only with a universe.
    Template().Universe()->CheckExpression(expression, info);
  } catch (const Exception&) {
    return {};
  }
  return info.DisplayFormat;
}

void TMDHtmlDocument::Plan() {
  segments_.clear();
  const std::string& text = Template().GetText();
  const TMacroList& macros = Template().Parser().Macros();
  // Both lists run parallel to macros and share its index.
  std::vector<int32_t> fields;
  std::vector<std::string> formats;
  for (const TMacro& macro : macros) {
    fields.push_back(ResultField(macro.Expression));
    formats.push_back(fields.back() >= 0 ? DisplayFormatOf(macro.Expression) : std::string());
  }
  std::string literal;
  for (size_t i = 0; i < text.size();) {
    size_t found = macros.size();
    // The first match is the only possible one: a macro's text has its single "}" at the end, so
    // no distinct macro can be a prefix of another. An unclosed "{$" matches none and is copied as
    // literal text.
    if (text.compare(i, 2, "{$") == 0)
      for (size_t m = 0; m < macros.size() && found == macros.size(); ++m)
        if (text.compare(i, macros[m].Text.size(), macros[m].Text) == 0) found = m;
    if (found == macros.size()) {
      literal += text[i++];
      continue;
    }
    segments_.push_back({std::move(literal), fields[found], formats[found]});
    // A moved-from string has an unspecified value, so it is emptied before the next literal is
    // gathered.
    literal.clear();
    i += macros[found].Text.size();
  }
  // Added even when empty: "a{$x}b" gives "a" with the field of x, then "b" without one.
  segments_.push_back({std::move(literal), kNoMacro, {}});
  planned_ = true;
}

void TMDHtmlDocument::BuildPage() {
  if (!planned_) Plan();
  TkuvRecordset* rows = Rows();
  page_.clear();
  for (const TSegment& segment : segments_) {
    page_ += segment.Literal;
    // Past the last row, or without rows, the page holds just the literal text.
    if (segment.Field >= 0 && rows && !rows->Eof())
      page_ += HtmlValueText(ShownValue(rows->GetValueByIndex(segment.Field), segment.Format));
  }
}

void TMDHtmlDocument::First() {
  planned_ = false;
  if (TkuvRecordset* rows = Rows()) rows->First();
  BuildPage();
}

void TMDHtmlDocument::Next() {
  if (TkuvRecordset* rows = Rows()) rows->Next();
  BuildPage();
}

bool TMDHtmlDocument::Eof() {
  TkuvRecordset* rows = Rows();
  return !rows || rows->Eof();
}

std::string TMDHtmlDocument::FieldValue(const std::string& expression) {
  TkuvRecordset* rows = Rows();
  const int32_t field = ResultField(expression);
  // A field of 0 or more means that ResultField found rows, so rows is tested for its end only.
  if (field < 0 || rows->Eof()) return {};
  return rows->GetValueByIndex(field).ToString();
}

}  // namespace kuv::Reports
