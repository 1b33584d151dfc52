#include "platform/mail/html_text.h"

#include <libxml/HTMLparser.h>

#include <array>
#include <cstring>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

constexpr std::array kBlockElements = {"address", "article", "aside", "blockquote", "center", "dd", "div", "dl",
                                       "dt", "fieldset", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5",
                                       "h6", "header", "hr", "li", "main", "nav", "ol", "p", "pre", "section",
                                       "table", "tr", "ul"};

bool NameIs(const xmlNode* node, const char* name) {
  return node->name != nullptr && SameTextAscii(reinterpret_cast<const char*>(node->name), name);
}

bool IsBlock(const xmlNode* node) {
  for (const char* name : kBlockElements)
    if (NameIs(node, name)) return true;
  return false;
}

// Collects the text, one blank for each run of white space, lines ended once.
class TTextWriter {
 public:
  void Text(const char* utf8, bool keepBlanks) {
    for (const char* c = utf8; *c; ++c) {
      bool blank = *c == ' ' || *c == '\t' || *c == '\r' || *c == '\n';
      if (keepBlanks && *c == '\n') {
        EndLine(true);
      } else if (blank && !keepBlanks) {
        pendingBlank_ = !line_.empty();
      } else {
        if (pendingBlank_) line_ += ' ';
        pendingBlank_ = false;
        line_ += *c;
      }
    }
  }
  // Ends the current line; an empty one only when forced (<br>).
  void EndLine(bool force) {
    if (line_.empty() && !force) return;
    out_ += line_ + "\r\n";
    line_.clear();
    pendingBlank_ = false;
  }
  std::string Result() {
    EndLine(false);
    while (out_.size() >= 2 && out_.compare(out_.size() - 2, 2, "\r\n") == 0) out_.resize(out_.size() - 2);
    return out_;
  }

 private:
  std::string out_, line_;
  bool pendingBlank_ = false;
};

void Walk(const xmlNode* node, TTextWriter& out, bool inPre) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      out.Text(reinterpret_cast<const char*>(node->content ? node->content : BAD_CAST ""), inPre);
    } else if (node->type == XML_ELEMENT_NODE) {
      if (NameIs(node, "script") || NameIs(node, "style") || NameIs(node, "head")) continue;
      if (NameIs(node, "br")) {
        out.EndLine(true);
        continue;
      }
      bool block = IsBlock(node);
      if (block) out.EndLine(false);
      Walk(node->children, out, inPre || NameIs(node, "pre"));
      if (block) out.EndLine(false);
    }
  }
}

const xmlNode* FindBody(const xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (NameIs(node, "body")) return node;
    if (const xmlNode* inner = FindBody(node->children)) return inner;
  }
  return nullptr;
}

}  // namespace

std::string HtmlToPlainText(const std::string& html) {
  if (html.empty()) return {};
  std::string utf8 = Cp1252ToUtf8(html);
  htmlDocPtr doc = htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER |
                                      HTML_PARSE_NOIMPLIED);
  if (doc == nullptr) throw Exception("HTML inválido"_w.data());
  TTextWriter out;
  const xmlNode* body = FindBody(xmlDocGetRootElement(doc));
  Walk(body ? body->children : doc->children, out, false);
  xmlFreeDoc(doc);
  return Utf8ToCp1252(out.Result());
}

}  // namespace kuv
