// Random place texts through both data texts: every output must be a
// literal of the grammar the pages read, and a sample of them must draw in
// Chromium without a script error.
#include <gtest/gtest.h>

#include <random>

#include "reports/dashboards/map/map_page_fixture_for_tests.h"

namespace kuv::Reports::Testing {
namespace {

// The literal grammar, checked apart from the code that writes it:
//   value  = number | string | "null" | array | object
//   array  = "[" [value] *("," [value]) "]"        (holes and a trailing "," allowed)
//   object = "{" [string ":" value *("," string ":" value)] "}"
//   string = '"' *(printable ASCII but '"' '\' '<' | '\' ("\"" | "\\" | "u" 4hex)) '"'
//   number = ["-"] ("0" | digit1-9 *digit) ["." 1*digit] [("e"|"E") ["+"|"-"] 1*digit]
class TLiteralChecker {
 public:
  explicit TLiteralChecker(const std::string& text) : text_(text) {}

  // A valid start is not enough: the value must reach the end of the text, or "[1]);alert(1)//"
  // would pass on its first three characters.
  bool Check() {
    Blanks();
    if (!Value(0)) return false;
    Blanks();
    return pos_ == text_.size();
  }

 private:
  // Answers '\0' at the end, which no rule of the grammar accepts, so callers need no bounds check
  // of their own.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  void Blanks() {
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n') ++pos_;
  }
  bool Digits() {
    const size_t start = pos_;
    while (isdigit(static_cast<unsigned char>(Peek()))) ++pos_;
    return pos_ > start;
  }
  bool Number() {
    Take('-');
    // A leading "0" is taken alone. In "[01]" the number therefore ends after "0", and Array fails
    // on the "1" where it wants "," or "]".
    if (!Take('0') && !(Peek() >= '1' && Peek() <= '9' && Digits())) return false;
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }
  bool String() {
    if (!Take('"')) return false;
    for (;;) {
      const char c = Peek();
      if (c == '"') return Take('"');
      // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7e). The
      // '\0' of Peek fails too, which ends the loop on an unclosed string.
      if (c < 0x20 || c > 0x7e || c == '<') return false;
      ++pos_;
      // A backslash passes the range test above but must be followed by one of the three escapes.
      if (c != '\\') continue;
      if (Take('"') || Take('\\')) continue;
      if (!Take('u')) return false;
      for (int i = 0; i < 4; ++i)
        if (!isxdigit(static_cast<unsigned char>(Peek()))) return false;
        else ++pos_;
    }
  }
  // Runs after "[" was taken. In "[1,,]" the 1 is a value, the second "," stands where a value
  // could and counts as a hole, and "]" after a comma closes the array.
  bool Array(int depth) {
    for (;;) {
      Blanks();
      if (Take(']')) return true;
      if (Peek() != ',' && !Value(depth + 1)) return false;
      Blanks();
      if (Take(']')) return true;
      if (!Take(',')) return false;
    }
  }
  // Unlike Array, this allows no trailing comma: once a "," is taken, a string key must follow.
  bool Object(int depth) {
    Blanks();
    if (Take('}')) return true;
    for (;;) {
      Blanks();
      if (!String()) return false;
      Blanks();
      if (!Take(':')) return false;
      Blanks();
      if (!Value(depth + 1)) return false;
      Blanks();
      if (Take('}')) return true;
      if (!Take(',')) return false;
    }
  }
  bool Value(int depth) {
    // Bounds the recursion; the data texts nest far less, since a shape adds at most
    // kMaxShapeDepth levels.
    if (depth > 64) return false;
    if (Take('[')) return Array(depth);
    if (Take('{')) return Object(depth);
    if (Peek() == '"') return String();
    // compare stops at the end of the text, so a cut-off "nul" is merely unequal, and pos_ never
    // exceeds the size, which would throw.
    if (text_.compare(pos_, 4, "null") == 0) {
      pos_ += 4;
      return true;
    }
    return Number();
  }

  // Holds a reference only. When built from a character array it refers to a temporary string, so
  // Check must be called in the same full expression, as the tests below do.
  const std::string& text_;
  size_t pos_ = 0;
};

// Checks the checker itself, since the fuzz test proves nothing if it accepts script or refuses
// holes.
TEST(MapLiteralChecker, TellsLiteralsFromScript) {
  for (const char* good : {"[]", "[[1,2,\"a\",,],]", R"({"a": -1.5e3, "b": [null,]})", R"(["\u003c\"\\"])"})
    EXPECT_TRUE(TLiteralChecker(good).Check()) << good;
  for (const char* bad : {"[1", "[1]);alert(1)//", R"(["</script>"])", "[01]", "['a']", "{a: 1}", "[1,2]x"})
    EXPECT_FALSE(TLiteralChecker(bad).Check()) << bad;
}

// Texts drawn from the characters that break literals, pages and scripts.
class TRandomPlaces {
 public:
  // A fixed seed makes the generator repeat its sequence, so a failing round can be run again.
  explicit TRandomPlaces(uint32_t seed) : random_(seed) {}

  // Joins none to five pieces, so empty texts occur as well as broken mixtures such as a quote
  // next to a backslash.
  std::string Text() {
    static const std::string kPieces[] = {"a",   "Z",  "0",  "9",  "-",   ",",  ".",  "[",    "]",   "'",
                                          "\"",  "\\", "<",  ">",  "&",   " ",  "\n", "\x01", "\x80", "\xe3",
                                          "\x81", "e", "1e5", "</script>", "-23,5", "12.5", "[1,2]", ")", ";"};
    std::string text;
    for (int n = Pick(6); n > 0; --n) text += kPieces[Pick(std::size(kPieces))];
    return text;
  }
  // Adds up to four places to those already there. About half the coordinates and values are well
  // formed, because purely random texts would mostly be skipped before their tooltips and shapes
  // were written.
  void Fill(TMapData& data) {
    for (int n = Pick(5); n > 0; --n) {
      TMapPlace& place = data.Places.Add();
      for (std::string& part : place.AddressParts) part = Pick(2) ? Text() : "";
      place.SetLatitude(Pick(2) ? Text() : std::to_string(Pick(180) - 90));
      place.SetLongitude(Pick(2) ? Text() : std::to_string(Pick(360) - 180) + ".5");
      place.Shape = Text();
      for (int i = Pick(3); i > 0; --i) {
        TMapPlaceInfo& info = place.Infos.Add();
        info.Caption = Text();
        info.Value = Pick(2) ? Text() : std::to_string(Pick(1000));
      }
    }
  }
  // Answers 0 to below - 1; below must not be 0.
  int Pick(size_t below) { return static_cast<int>(random_() % below); }

 private:
  std::mt19937 random_;
};

TEST(MapLiteralFuzz, EveryDataTextIsALiteral) {
  TRandomPlaces random(20261216);
  for (int round = 0; round < 3000; ++round) {
    TMapData data;
    random.Fill(data);
    const std::string markers = data.MarkersText();
    // The upper end is 0, 1e300 or 2e300, so RangeEnd also meets very large numbers.
    const std::string gradient = data.GradientText(random.Pick(100) - 50, 1e300 * random.Pick(3));
    ASSERT_TRUE(TLiteralChecker(markers).Check()) << markers;
    ASSERT_TRUE(TLiteralChecker(gradient).Check()) << gradient;
  }
}

TEST_F(MapPageTest, RandomPlacesDrawWithoutScriptErrors) {
  TRandomPlaces random(4242);
  for (TMapType type : {mtMarkers, mtGradient}) {
    TMapBrowser browser;
    browser.MapType = type;
    // Fill appends, so the 40 rounds pile up in one browser and a single Chromium run draws them
    // all.
    for (int round = 0; round < 40; ++round) random.Fill(browser.Data());
    int shown = 0;
    for (size_t i = 0; i < browser.Data().Places.Count(); ++i) {
      TMapData one;
      TMapPlace& copy = one.Places.Add();
      copy.SetLatitude(browser.Data().Places.Items(i).Latitude());
      copy.SetLongitude(browser.Data().Places.Items(i).Longitude());
      // A lone place with the same coordinates gives "[]" exactly when it is left out, so this
      // adds 1 for each place the page should draw.
      shown += one.MarkersText() != "[]";
    }
    // Without a single shown place the count below would match on an empty page and prove nothing.
    EXPECT_GT(shown, 0);
    const TChromiumRun run = DumpDom(SavePage(browser, "fuzz.html"));
    ASSERT_EQ(run.Status, 0);
    EXPECT_EQ(run.ScriptErrors, "");
    EXPECT_EQ(CountOf(run.Dom, type == mtMarkers ? R"(class="marker")" : R"(class="region")"), shown);
  }
}

}  // namespace
}  // namespace kuv::Reports::Testing
