/*
 * Answers three questions from fixed tables and signatures: which class a name, a file extension
 * or the first bytes of a picture stand for. The two string answers are class names that can be
 * passed on to CreateGraphic, which looks them up ignoring case and calls the maker stored beside
 * the name. A caller must still expect nullptr, since a TIFF is recognised but has no maker.
 */
#include "platform/graphics/picture_kinds.h"

#include "platform/core/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/png_image.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

template <class T>
std::unique_ptr<TGraphic> MakeGraphic() {
  return std::make_unique<T>();
}

struct TGraphicClass {
  const char* Name;
  std::unique_ptr<TGraphic> (*Make)();  // nullptr: registered without a kind
};

const TGraphicClass kGraphicClasses[] = {
    {"TBitmap", MakeGraphic<TBitmap>},       {"TMetafile", MakeGraphic<TMetafile>},
    {"TIcon", MakeGraphic<TIcon>},           {"TGifImage", MakeGraphic<TGifImage>},
    {"TJpegImage", MakeGraphic<TJpegImage>}, {"TPngImage", MakeGraphic<TPngImage>},
    {"TTiffImage", nullptr},
};

struct TExtension {
  const char* Extension;
  const char* Class;
};

const TExtension kExtensions[] = {
    {"bmp", "TBitmap"},   {"ico", "TIcon"},      {"emf", "TMetafile"},  {"wmf", "TMetafile"},
    {"gif", "TGifImage"}, {"jpg", "TJpegImage"}, {"jpeg", "TJpegImage"}, {"png", "TPngImage"},
    {"tif", "TTiffImage"}, {"tiff", "TTiffImage"},
};

const TGraphicClass* FindGraphicClass(std::string_view name) {
  for (const TGraphicClass& c : kGraphicClasses)
    if (SameTextAscii(c.Name, name)) return &c;
  return nullptr;
}

// A head shorter than the prefix gives a shorter substr, which compares unequal, so short input
// needs no check of its own.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

bool IsGraphicClassRegistered(std::string_view className) { return FindGraphicClass(className) != nullptr; }

std::unique_ptr<TGraphic> CreateGraphic(std::string_view className) {
  const TGraphicClass* c = FindGraphicClass(className);
  return c && c->Make ? c->Make() : nullptr;
}

std::string GraphicClassOfFile(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension and ends in the
  // exception below.
  std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
  for (const TExtension& e : kExtensions)
    if (SameTextAscii(e.Extension, ext)) return e.Class;
  throw Exception("Unknown picture file extension (." + ext + ")");
}

std::string SniffGraphicClass(std::string_view head) {
  if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a")) return "TGifImage";
  if (StartsWith(head, std::string_view("\x89PNG\r\n\x1A\n", 8))) return "TPngImage";
  if (StartsWith(head, "\xFF\xD8\xFF")) return "TJPEGImage";
  // The explicit length keeps the zero byte inside the signature.
  if (StartsWith(head, std::string_view("II*\0", 4)) || StartsWith(head, std::string_view("MM\0*", 4)))
    return "TTiffImage";
  if (StartsWith(head, "BM")) return "TBitmap";
  // Without the 4 the literal would end at its first zero, and the empty prefix would match any
  // head.
  if (StartsWith(head, std::string_view("\0\0\1\0", 4))) return "TIcon";
  if (StartsWith(head, "KMF1") || IsEnhancedMetafile(head)) return "TMetafile";
  return {};
}

}  // namespace kuv
