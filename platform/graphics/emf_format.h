#pragma once
// The enhanced-metafile records that TMetafile writes and reads: the subset
// it draws. Every record: u32 type | u32 size (bytes, a multiple of 4,
// header included) | fields, little-endian. RECTL is 4 x i32 (left, top,
// right, bottom), POINTL 2 x i32, SIZEL 2 x i32, COLORREF u32 0x00BBGGRR.
//
//   1  HEADER            bounds RECTL (pixels, inclusive) | frame RECTL (0.01 mm) |
//                        u32 signature " EMF" | u32 version 0x10000 | u32 file bytes |
//                        u32 records | u16 handles | u16 0 | u32 0 | u32 0 | u32 0 |
//                        device SIZEL | millimetres SIZEL | u32 0 | u32 0 | u32 0 |
//                        micrometres SIZEL                                        (108 bytes)
//   2  POLYBEZIER, 3 POLYGON, 4 POLYLINE, 5 POLYBEZIERTO, 6 POLYLINETO:
//                        bounds RECTL | u32 count | count x POINTL
//   9  SETWINDOWEXTEX, 11 SETVIEWPORTEXTEX: SIZEL extent
//  10  SETWINDOWORGEX, 12 SETVIEWPORTORGEX: POINTL origin
//  14  EOF               u32 0 | u32 16 | u32 20
//  17  SETMAPMODE        u32 mode (1 text, 2-6 metric and English, 7 isotropic, 8 anisotropic)
//  18  SETBKMODE         u32 mode (1 transparent, 2 opaque)
//  22  SETTEXTALIGN      u32 alignment (read: only 0, top left, is drawn as such)
//  24  SETTEXTCOLOR      COLORREF
//  25  SETBKCOLOR        COLORREF
//  27  MOVETOEX          POINTL
//  30  INTERSECTCLIPRECT RECTL
//  33  SAVEDC
//  34  RESTOREDC         i32 relative (-1)
//  37  SELECTOBJECT      u32 handle (0x80000000 | n: stock object n)
//  38  CREATEPEN         u32 handle | u32 style | POINTL width (x) | COLORREF
//  39  CREATEBRUSHINDIRECT u32 handle | u32 style (0 solid, 1 hollow) | COLORREF | u32 hatch
//  40  DELETEOBJECT      u32 handle
//  41  ANGLEARC          POINTL centre | u32 radius | f32 start | f32 sweep (degrees)
//  42  ELLIPSE, 43 RECTANGLE: RECTL
//  44  ROUNDRECT         RECTL | SIZEL corner
//  45  ARC, 46 CHORD, 47 PIE: RECTL | POINTL start | POINTL end
//  54  LINETO            POINTL
//  59  BEGINPATH, 60 ENDPATH, 61 CLOSEFIGURE
//  62  FILLPATH, 63 STROKEANDFILLPATH, 64 STROKEPATH: bounds RECTL
//  67  SELECTCLIPPATH    u32 mode (5 copy)
//  75  EXTSELECTCLIPRGN  u32 region bytes (0) | u32 mode (5 copy): no clip
//  81  STRETCHDIBITS     bounds RECTL | i32 x, y dest | i32 x, y, cx, cy source |
//                        u32 bitmap-info offset, size | u32 bits offset, size |
//                        u32 usage (0) | u32 raster operation | i32 cx, cy dest | info | bits
//  82  EXTCREATEFONTINDIRECTW u32 handle | LOGFONTW: i32 height (negative: character
//                        height in pixels) | i32 width | i32 escapement | i32 orientation |
//                        i32 weight | u8 italic, underline, strike-out, charset |
//                        u8 x 4 | 32 UTF-16 units of face name                     (92 bytes)
//  84  EXTTEXTOUTW       bounds RECTL | u32 graphics mode (1) | f32 x, y scale |
//                        reference POINTL | u32 characters | u32 text offset | u32 options
//                        (4 clipped) | RECTL clip | u32 advances offset | UTF-16 text
//                        (padded to 4) | one i32 advance per character
//  95  EXTCREATEPEN      u32 handle | u32 0, 0, 0, 0 | u32 style | u32 width |
//                        u32 brush style (0) | COLORREF | u32 hatch | u32 0 entries
// 114  ALPHABLEND        bounds RECTL | i32 x, y, cx, cy dest | u8 operation (0 over),
//                        u8 flags (0), u8 constant alpha, u8 format (1: the pixels
//                        carry premultiplied alpha) | i32 x, y source | 6 x f32
//                        source transform | COLORREF | u32 usage (0) | u32 bitmap-info
//                        offset, size | u32 bits offset, size | i32 cx, cy source | info | bits
// 118  GRADIENTFILL      bounds RECTL | u32 vertices | u32 rectangles | u32 mode (0 left
//                        to right, 1 top to bottom, 2 triangles: not drawn here) |
//                        per vertex i32 x, y, u16 red, green, blue, alpha (colour x 256) |
//                        per rectangle u32 upper-left vertex, u32 lower-right vertex
// Offsets count from the record's start. Records of other types are skipped
// when read.
#include <cstdint>

namespace kuv::emf {

enum : uint32_t {
  kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6, kEof = 14,
  kSetWindowExtEx = 9, kSetWindowOrgEx = 10, kSetViewportExtEx = 11, kSetViewportOrgEx = 12, kSetMapMode = 17,
  kSetBkMode = 18, kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kMoveToEx = 27,
  kIntersectClipRect = 30, kSaveDC = 33, kRestoreDC = 34, kSelectObject = 37, kCreatePen = 38,
  kCreateBrushIndirect = 39, kDeleteObject = 40, kAngleArc = 41, kEllipse = 42, kRectangle = 43, kRoundRect = 44,
  kArc = 45, kChord = 46, kPie = 47, kLineTo = 54, kBeginPath = 59, kEndPath = 60, kCloseFigure = 61,
  kFillPath = 62, kStrokeAndFillPath = 63, kStrokePath = 64, kSelectClipPath = 67, kExtSelectClipRgn = 75,
  kStretchDIBits = 81, kExtCreateFontIndirectW = 82, kExtTextOutW = 84, kExtCreatePen = 95,
  kAlphaBlend = 114, kGradientFill = 118,
};

inline constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
inline constexpr uint32_t kHeaderSize = 108;
inline constexpr uint32_t kStockObject = 0x80000000;
inline constexpr uint32_t kNullBrush = 5, kNullPen = 8;
inline constexpr uint32_t kRgnCopy = 5;
inline constexpr uint32_t kEtoClipped = 4;
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
inline constexpr uint8_t kAcSrcAlpha = 1;
inline constexpr uint32_t kGradientRectH = 0, kGradientRectV = 1;
// Pen styles and the flags of a geometric pen.
inline constexpr uint32_t kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5;
inline constexpr uint32_t kPsEndcapRound = 0, kPsEndcapSquare = 0x100, kPsEndcapFlat = 0x200;
inline constexpr uint32_t kPsJoinRound = 0, kPsJoinBevel = 0x1000, kPsJoinMiter = 0x2000;
inline constexpr uint32_t kPsGeometric = 0x10000;
// The reference device: 96 pixels per inch.
inline constexpr int32_t kDevicePixels = 9600, kDeviceMillimetres = 2540;

}  // namespace kuv::emf
