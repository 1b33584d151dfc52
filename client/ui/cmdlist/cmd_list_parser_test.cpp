/*
 * Checks how command-list text becomes groups and items, which texts are refused, and how both are
 * written back. Shape flattens a parser's groups into one string, so a table row can compare a
 * whole parse at once. The later tests follow variables through GetText, with and without a
 * handler, and end with generated texts that may fail only with the syntax error.
 */
#include "client/ui/cmdlist/cmd_list_parser.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

// Groups as "group(name:value:source[flags],...)", flags v variable, p prompt, =default.
std::string Shape(const TcmdListParser& parser) {
  std::string out;
  for (const auto& group : parser.Groups()) {
    // Group and first item usually share a name, because the items are read from the same token
    // that named the group: "a=1" gives "a(a:1:1)".
    out += (out.empty() ? "" : " ") + group->Name + "(";
    for (size_t i = 0; i < group->Items.size(); ++i) {
      const TcmdItem& item = *group->Items[i];
      out += (i ? "," : "") + item.Name + ":" + item.Value + ":" + item.Source;
      if (item.IsVariable) out += item.Prompt ? "[vp=" + item.Default + "]" : "[v]";
    }
    out += ")";
  }
  return out;
}

TEST(CmdListParser, ReadsGroupsAndItems) {
  struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {"a=1;b=2,c=3", "a(a:1:1,b:2:2) c(c:3:3)"},
      {"a=?x;b=2", "a(a:x:x[vp=],b:2:2)"},
      {"a=?x=5", "a(a:x:x[vp=5])"},
      {"a=[x=\"d e\"]", "a(a:x:x[vp=d e])"},
      {"doc.open#1=\"x y\";k={z}", "doc.open#1(doc.open#1:x y:\"x y\",k:z:{z})"},
      {"a=ref", "a(a:ref:ref[v])"},
      {"{blk};a=1", "blk(link:blk:{blk},a:1:1)"},  // a leading brace block opens a group
      {"12,a=b", "a(a:b:b[v])"},                  // other tokens between groups are passed over
      {"a=1 2 b=3", "a(a:1:1,b:3:3)"},            // any separator but "," is passed over
      {"a=1,,;b=2", "a(a:1:1) b(b:2:2)"},
      // After "]" a ";" begins the next item as a delimiter value: a prompt
      // for the identifier after it, named "link".
      {"a=[x];b=1", "a(a:x:x[vp=],link:b:b[vp=1])"},
      {"a=[x],b=1", "a(a:x:x[vp=],link:b:b[vp=1])"},  // even a "," after "]" stays in the group
      {"", ""},
  };
  for (const auto& c : cases) {
    // A new parser per row, so the identifier characters and groups of one case can't reach the
    // next.
    TcmdListParser parser;
    parser.Parse(c.text);
    EXPECT_EQ(Shape(parser), c.shape) << c.text;
  }
}

TEST(CmdListParser, AdditionalIdentifierCharacters) {
  TcmdListParser parser;
  parser.AdditionalIdentChars = "-";
  parser.Parse("my-doc=x-y");
  EXPECT_EQ(Shape(parser), "my-doc(my-doc:x-y:x-y[v])");
}

TEST(CmdListParser, MalformedListsRaiseAndKeepWhatWasRead) {
  // A prompt without a default needs a token after its name, so "a=?x" fails at the end of the
  // text, while "a=?x=5" may end there. In "a=[x=1 2" the token after the default is a number
  // where a delimiter must stand.
  for (const char* text : {"a=?x", "a=", "a", "a b", "a=1;b", "a=?1", "a=?x=", "a=?x 5", "a=[x=1 2"}) {
    TcmdListParser parser;
    try {
      parser.Parse(text);
      ADD_FAILURE() << text;
    } catch (const ESyntaxError& e) {
      EXPECT_EQ(e.Message(), "Syntax error in command line");
    }
  }
  TcmdListParser parser;
  EXPECT_THROW(parser.Parse("a=1,b=2;c"), ESyntaxError);
  // A group is stored before its items are read, so b counts although its second item, c, failed.
  EXPECT_EQ(parser.Groups().size(), 2u);
}

TEST(CmdListParser, GetTextResolvesVariables) {
  TcmdListParser parser;
  // A bracketed prompt ends the list: what follows its "]" begins a new item.
  parser.Parse("d={x};e=7,a=ref;c=\"lit\";b=[p=\"dflt\"]");
  std::string text;
  // No handler is set and ref is not a prompt, so nothing can supply its value.
  EXPECT_THROW(
      try { parser.GetText(text); } catch (const EVarNotFound& e) {
        EXPECT_EQ(e.Message(), "Variable ref not found");
        throw;
      },
      EVarNotFound);

  std::vector<std::string> asked;
  parser.OnGetVariable = [&](TcmdListParser&, const std::string& name, bool& handled, std::string& value) {
    asked.push_back(name);
    // The handler declines p, so the "V" it also sets is dropped and the prompt's default is
    // written.
    handled = name == "ref";
    value = "V";
  };
  parser.GetText(text);
  EXPECT_EQ(text, "d={x};e=7,a=\"V\";c=\"lit\";b=\"dflt\"");
  // Literals are never asked for, and variables are asked for in list order.
  EXPECT_EQ(asked, (std::vector<std::string>{"ref", "p"}));

  // A handler that declines counts the same as none: ref raises again.
  parser.OnGetVariable = [](TcmdListParser&, const std::string&, bool& handled, std::string&) { handled = false; };
  EXPECT_THROW(parser.GetText(text), EVarNotFound);
}

TEST(CmdListParser, GroupTextWritesPromptsAndLiterals) {
  TcmdListParser parser;
  parser.Parse("a=v;c=?q;e=\"lit\";b=[p=\"d\"]");
  // "?q" comes back as "[q]" and the quoted literal in braces; the last item's ";" is cut off.
  EXPECT_EQ(parser.Groups()[0]->GetValue(), "a=v;c=[q];e={lit};b=[p=\"d\"]");
}

TEST(CmdListParser, ArbitraryTextParsesOrRaisesTheSyntaxError) {
  const std::string alphabet = ";,=?[]{}\"ab.#1 ";
  // A fixed seed makes each run try the same texts.
  uint32_t seed = 11;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int i = 0, n = int(seed % 24); i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat after few steps, so the choice uses higher ones.
      text += alphabet[(seed >> 8) % alphabet.size()];
    }
    TcmdListParser parser;
    // Leaves handled true, so EVarNotFound can't arise; an exception other than ESyntaxError fails
    // the test.
    parser.OnGetVariable = [](TcmdListParser&, const std::string&, bool&, std::string& value) { value = "v"; };
    try {
      parser.Parse(text);
      std::string out;
      parser.GetText(out);
      for (const auto& group : parser.Groups()) (void)group->GetValue();
    } catch (const ESyntaxError&) {
    }
  }
}

}  // namespace
}  // namespace kuv
