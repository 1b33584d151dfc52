/*
 * Measures font faces and writes the PDF font and descriptor dictionaries made from them.
 * fontconfig picks the file for a name and style, FreeType reads it, and the numbers are scaled to
 * thousandths of the font size. Use measures a font when it is first asked for, reserves its
 * object number and keeps the result for later calls. ResourceEntries and WriteAll go through the
 * kept fonts by object number. WriteAll belongs after the last Use, since a font added later would
 * have a number but no object behind it.
 */
#include "reports/rendering/pdf/pdf_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <memory>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

// The file and face index fontconfig matches for the name and style, with
// the process's rules (the page font rules when loaded).
std::pair<std::string, int> MatchFace(const std::string& name, bool bold, bool italic) {
  // The pattern and the match are held by pointers that destroy them, so the throw below leaks
  // neither.
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  std::string family = Cp1252ToUtf8(name);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // fontconfig expects both substitutions before matching: the configured rules first, then
  // defaults for what is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                FcPatternDestroy);
  FcChar8* file = nullptr;
  int index = 0;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
    throw Exception("No font face for " + name);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  // The path belongs to the matched pattern, so it is copied into the result before the pattern is
  // destroyed.
  return {reinterpret_cast<const char*>(file), index};
}

// Owns the FreeType handles, also when MeasureFace throws halfway. The face is released before the
// library, because closing the library would destroy the face with it.
struct TFreeType {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  ~TFreeType() {
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
};

int32_t Thousandths(FT_Pos units, FT_UShort unitsPerEm) {
  // Font units are scaled by the em size and rounded to the nearest whole number: -434 of 2048
  // units gives -212. The em size must not be zero.
  return int32_t(std::lround(double(units) * 1000 / unitsPerEm));
}

void ReadDescriptor(FT_Face face, bool bold, bool italic, TPdfFaceMetrics& m) {
  const FT_UShort em = face->units_per_EM;
  m.BBox[0] = Thousandths(face->bbox.xMin, em);
  m.BBox[1] = Thousandths(face->bbox.yMin, em);
  m.BBox[2] = Thousandths(face->bbox.xMax, em);
  m.BBox[3] = Thousandths(face->bbox.yMax, em);
  m.Ascent = Thousandths(face->ascender, em);
  m.Descent = Thousandths(face->descender, em);
  // The ascent stands in for the cap height unless the OS/2 table gives a positive one.
  m.CapHeight = m.Ascent;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->sCapHeight > 0)
    m.CapHeight = Thousandths(os2->sCapHeight, em);
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // The angle is a 16.16 fixed-point number, so -786432 means -12 degrees.
  if (post) m.ItalicAngle = int32_t(std::lround(post->italicAngle / 65536.0));
  // An italic style may be matched to a face that states no slant, and then -12 degrees is
  // assumed.
  if (italic && m.ItalicAngle == 0) m.ItalicAngle = -12;
  m.UnderlinePosition = Thousandths(face->underline_position, em);
  // At least 1, so that an underline keeps some thickness after rounding.
  m.UnderlineThickness = std::max(1, Thousandths(face->underline_thickness, em));
  // Flags: fixed pitch 1, serif 2, nonsymbolic 32, italic 64, force bold.
  m.Flags = 32;
  if (FT_IS_FIXED_WIDTH(face)) m.Flags |= 1;
  // The high byte of the family class is the class itself. Classes 1 to 7 set the serif flag;
  // 0805, for instance, is class 8 and leaves it clear.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && (os2->sFamilyClass >> 8) >= 1 &&
                                                                               (os2->sFamilyClass >> 8) <= 7)
    m.Flags |= 2;
  if (italic) m.Flags |= 64;
  if (bold) m.Flags |= 262144;
  m.StemV = bold ? 140 : 80;  // TrueType faces do not carry it; the usual estimates
}

}  // namespace

TPdfFaceMetrics MeasureFace(const std::string& name, bool bold, bool italic) {
  auto [file, index] = MatchFace(name, bold, italic);
  TFreeType ft;
  // The face is opened only if the library started, as the second call is skipped when the first
  // one fails.
  if (FT_Init_FreeType(&ft.Library) || FT_New_Face(ft.Library, file.c_str(), index, &ft.Face))
    throw Exception("Cannot read the font face " + file);
  TPdfFaceMetrics m;
  // The 224 codes are converted in one go, one UTF-16 unit for each, so entry i stands for
  // character 32 + i.
  std::string codes(224, '\0');
  for (int c = 32; c < 256; ++c) codes[c - 32] = char(c);
  std::u16string unicode = Cp1252ToUtf16(codes);
  for (size_t i = 0; i < m.Widths.size() && i < unicode.size(); ++i) {
    // A character the face lacks gives glyph 0, and so the width of the face's missing-glyph
    // shape. Without scaling the advance stays in font units, free of hinting. A glyph that fails
    // to load keeps the width 0.
    FT_UInt glyph = FT_Get_Char_Index(ft.Face, unicode[i]);
    if (FT_Load_Glyph(ft.Face, glyph, FT_LOAD_NO_SCALE) == 0)
      m.Widths[i] = Thousandths(ft.Face->glyph->advance.x, ft.Face->units_per_EM);
  }
  ReadDescriptor(ft.Face, bold, italic, m);
  return m;
}

std::string PdfBaseFont(const std::string& name, bool bold, bool italic) {
  std::string base;
  for (char c : name)
    if (c != ' ') base += c;
  if (bold || italic) base += std::string(",") + (bold ? "Bold" : "") + (italic ? "Italic" : "");
  return base;
}

// The key is name, bold and italic, so one font serves every size. The returned reference stays
// valid when more fonts are added, as map entries don't move.
const TPdfFonts::TFont& TPdfFonts::Use(const TFontState& font) {
  auto key = std::make_tuple(font.Name, font.Bold, font.Italic);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  TFont added;
  added.Resource = "F" + std::to_string(fonts_.size() + 1);
  // The number is taken now so that pages can refer to the font, while its dictionary is written
  // in WriteAll.
  added.Object = writer_.NewObject();
  added.BaseFont = PdfBaseFont(font.Name, font.Bold, font.Italic);
  added.Metrics = MeasureFace(font.Name, font.Bold, font.Italic);
  return fonts_.emplace(std::move(key), std::move(added)).first->second;
}

std::map<int32_t, const TPdfFonts::TFont*> TPdfFonts::InOrder() const {
  std::map<int32_t, const TFont*> byObject;
  for (const auto& [key, font] : fonts_) byObject[font.Object] = &font;
  return byObject;
}

std::string TPdfFonts::ResourceEntries() const {
  std::string out;
  for (const auto& [object, font] : InOrder()) out += "/" + font->Resource + " " + std::to_string(object) + " 0 R ";
  return out;
}

void TPdfFonts::WriteAll() {
  for (const auto& [object, font] : InOrder()) {
    const TPdfFaceMetrics& m = font->Metrics;
    const std::string name = PdfName(font->BaseFont);
    // Descriptors get their numbers only here, so they come after those of all the fonts.
    int32_t descriptor = writer_.NewObject();
    std::string dict = "<< /Type /Font /Subtype /TrueType /BaseFont " + name + " /FirstChar 32 /LastChar 255 /Widths [";
    for (size_t i = 0; i < m.Widths.size(); ++i) dict += (i ? " " : "") + std::to_string(m.Widths[i]);
    dict += "] /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) + " 0 R >>";
    writer_.WriteObject(object, dict);
    writer_.WriteObject(descriptor, "<< /Type /FontDescriptor /FontName " + name + " /Flags " +
                                        std::to_string(m.Flags) + " /FontBBox [" + std::to_string(m.BBox[0]) + " " +
                                        std::to_string(m.BBox[1]) + " " + std::to_string(m.BBox[2]) + " " +
                                        std::to_string(m.BBox[3]) + "] /ItalicAngle " +
                                        std::to_string(m.ItalicAngle) + " /Ascent " + std::to_string(m.Ascent) +
                                        " /Descent " + std::to_string(m.Descent) + " /CapHeight " +
                                        std::to_string(m.CapHeight) + " /StemV " + std::to_string(m.StemV) + " >>");
  }
}

}  // namespace kuv
