/*
 * Writes the shared objects of a PDF file and hands out the names by which content refers to them.
 * Image, Jpeg, Form, Hatch and Shading first look up a key describing the whole object. On a miss
 * they take a number from the writer, write the object at once and record name and number.
 * WriteAll finally lists the recorded numbers in one dictionary, whose own number was taken at
 * construction.
 */
#include "reports/rendering/pdf/pdf_resources.h"

namespace kuv {
namespace {

// Gives entries such as "/Im1 5 0 R /Im2 7 0 R ". They follow the map's name order, so equal input
// gives equal bytes.
std::string NamedEntries(const std::map<std::string, int32_t>& objects) {
  std::string out;
  for (const auto& [name, object] : objects) out += "/" + name + " " + std::to_string(object) + " 0 R ";
  return out;
}

// The strokes of a hatch within its 8 x 8 cell, in pattern space (y up).
std::string HatchStrokes(uint8_t style) {
  static const char* const kHorizontal = "0 4 m 8 4 l ";
  static const char* const kVertical = "4 0 m 4 8 l ";
  // Down to the right on the page is a falling line in y-up pattern space.
  static const char* const kForward = "0 8 m 8 0 l -1 1 m 1 -1 l 7 9 m 9 7 l ";
  // The cell's box clips a wide diagonal at the corners. The two short strokes run through the
  // other corners, (0, 8) and (8, 0), and draw the slivers of the neighbouring cells' lines that
  // fall inside this one.
  static const char* const kBackward = "0 0 m 8 8 l -1 7 m 1 9 l 7 -1 m 9 1 l ";
  switch (style) {
    case 2: return kHorizontal;
    case 3: return kVertical;
    case 4: return kForward;
    case 5: return kBackward;
    case 6: return std::string(kHorizontal) + kVertical;
    // Style 7 lands here, as does a value outside 2 to 6.
    default: return std::string(kForward) + kBackward;
  }
}

}  // namespace

// A red of 128 becomes 128 / 255, written as 0.502 after rounding to four decimals.
std::string PdfColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  std::string out;
  AppendPdfNumber(out, GetRValue(rgb) / 255.0);
  out += ' ';
  AppendPdfNumber(out, GetGValue(rgb) / 255.0);
  out += ' ';
  AppendPdfNumber(out, GetBValue(rgb) / 255.0);
  return out;
}

// The dictionary's number is reserved now so that forms and pages can refer to it long before
// WriteAll writes it.
TPdfResources::TPdfResources(TPdfWriter& writer) : writer_(writer), fonts_(writer), dictionary_(writer.NewObject()) {}

std::string TPdfResources::AddXObject(const std::string& prefix, const std::string& key, const std::string& dictionary,
                                      const std::string& bytes, bool deflate) {
  auto found = xobjectsByBytes_.find(key);
  if (found != xobjectsByBytes_.end()) return found->second;
  // Images and forms share one count: after Im1 the first form is Fm2. Entries are never removed,
  // so a name is not reused.
  std::string name = prefix + std::to_string(xobjects_.size() + 1);
  int32_t object = writer_.NewObject();
  writer_.WriteStream(object, dictionary, bytes, deflate);
  xobjects_[name] = object;
  xobjectsByBytes_[key] = name;
  return name;
}

std::string TPdfResources::Image(int32_t width, int32_t height, const std::string& rgb, const std::string& alpha) {
  std::string size = " /Width " + std::to_string(width) + " /Height " + std::to_string(height);
  // The size is part of the key because 2 x 3 and 3 x 2 pictures can have the same 18 bytes. The
  // leading I, J or F keeps images, JPEGs and forms apart in the one map.
  std::string key = "I" + size + "\n" + rgb + alpha;
  // AddXObject would find the key too, but only after the mask below had been written again for a
  // repeated picture.
  if (auto found = xobjectsByBytes_.find(key); found != xobjectsByBytes_.end()) return found->second;
  std::string dictionary = "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
  if (!alpha.empty()) {
    // The mask is reached only through /SMask, so it gets no resource name and no entry in
    // xobjects_.
    int32_t mask = writer_.NewObject();
    writer_.WriteStream(mask, "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                        alpha, true);
    dictionary += " /SMask " + std::to_string(mask) + " 0 R";
  }
  return AddXObject("Im", key, dictionary, rgb, true);
}

std::string TPdfResources::Jpeg(int32_t width, int32_t height, int32_t components, const std::string& bytes) {
  const char* space = components == 1 ? "/DeviceGray" : components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
  std::string dictionary = "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                           std::to_string(height) + " /ColorSpace " + space +
                           " /BitsPerComponent 8 /Filter /DCTDecode";
  // Adobe's CMYK JPEGs store inverted values.
  if (components == 4) dictionary += " /Decode [1 0 1 0 1 0 1 0]";
  // Not deflated: the dictionary already names its filter, and the writer would add a second
  // /Filter entry. The key is the file's bytes alone, so a repeat gets the object with the size
  // and components of the first call.
  return AddXObject("Im", "J" + bytes, dictionary, bytes, false);
}

std::string TPdfResources::Form(const std::string& content, double left, double top, double right, double bottom) {
  std::string dictionary = "/Type /XObject /Subtype /Form /BBox [" + PdfNumber(left) + " " + PdfNumber(top) + " " +
                           PdfNumber(right) + " " + PdfNumber(bottom) + "] /Resources " +
                           std::to_string(dictionary_) + " 0 R";
  // The key holds the dictionary, so the same content in another box becomes a form of its own.
  return AddXObject("Fm", "F" + dictionary + "\n" + content, dictionary, content, true);
}

std::string TPdfResources::Hatch(uint8_t style, TColor color) {
  // The colour is keyed as given, before system colours are resolved. A system colour and its
  // equal RGB value therefore make two patterns.
  auto key = std::make_tuple(style, color);
  if (auto found = patternsByStyle_.find(key); found != patternsByStyle_.end()) return found->second;
  // PaintType 1 means the cell carries its own colour, hence the RG here. The matrix scales the
  // line too: 0.75 x 0.75 is about 0.56 points.
  std::string content = "0.75 w " + PdfColor(color) + " RG " + HatchStrokes(style) + "S";
  // Pattern space is the page's default space: a cell of 8 pixels at 96
  // per inch is 6 points.
  std::string dictionary =
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
      "/Matrix [0.75 0 0 0.75 0 0] /Resources << >>";
  std::string name = "P" + std::to_string(patterns_.size() + 1);
  int32_t object = writer_.NewObject();
  writer_.WriteStream(object, dictionary, content, true);
  patterns_[name] = object;
  patternsByStyle_[key] = name;
  return name;
}

std::string TPdfResources::Shading(double x1, double y1, double x2, double y2, TColor color1, TColor color2) {
  std::string dictionary = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + PdfNumber(x1) + " " +
                           PdfNumber(y1) + " " + PdfNumber(x2) + " " + PdfNumber(y2) +
                           "] /Function << /FunctionType 2 /Domain [0 1] /C0 [" + PdfColor(color1) + "] /C1 [" +
                           PdfColor(color2) + "] /N 1 >> /Extend [true true] >>";
  // The dictionary text is itself the key, so coordinates that agree to four decimals share one
  // shading.
  if (auto found = shadingsByDictionary_.find(dictionary); found != shadingsByDictionary_.end()) return found->second;
  std::string name = "Sh" + std::to_string(shadings_.size() + 1);
  int32_t object = writer_.NewObject();
  writer_.WriteObject(object, dictionary);
  shadings_[name] = object;
  shadingsByDictionary_[dictionary] = name;
  return name;
}

// Call once, after the last resource is asked for: a later name would be missing from the
// dictionary, and a second call would raise because the number is already written.
void TPdfResources::WriteAll() {
  fonts_.WriteAll();
  writer_.WriteObject(dictionary_, "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " + fonts_.ResourceEntries() +
                                       ">> /XObject << " + NamedEntries(xobjects_) + ">> /Pattern << " +
                                       NamedEntries(patterns_) + ">> /Shading << " + NamedEntries(shadings_) +
                                       ">> >>");
}

}  // namespace kuv
