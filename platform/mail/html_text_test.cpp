#include "platform/mail/html_text.h"

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"

using namespace kuv;

TEST(HtmlToPlainText, BodyTextWithBlockElementsEndingLines) {
  struct Case {
    std::string html, text;
  } cases[] = {
      {"", ""},
      {"texto solto", "texto solto"},
      {"<html><head><title>T</title><style>p{}</style></head><body><p>Um   par\xe1grafo</p>"
       "<div>dois<br>tr\xeas</div><script>x=1</script><ul><li>a</li><li>b <b>negrito</b></li></ul></body></html>",
       "Um par\xe1grafo\r\ndois\r\ntr\xeas\r\na\r\nb negrito"},
      {"<body>a&amp;b &lt;c&gt; &eacute;</body>", "a&b <c> \xe9"},
      {"<body><pre>x  y\nz</pre></body>", "x  y\r\nz"},
      {"<body><p>unclosed<div>nested</p>", "unclosed\r\nnested"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlToPlainText(c.html), c.text) << c.html;
}
