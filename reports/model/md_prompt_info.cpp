// The prompt-information stream "MDPI", version 1 (integers 32-bit
// little-endian; a text is a 32-bit byte count and the bytes):
//
//   signature             5 bytes: "MDPI" and a zero byte
//   version               1 byte: 1 (a reader takes any version from 1 up)
//   universe              text
//   parameters model      text
//   description           text
//   filters               the simple filter list's stream form (md_simple_filter_stream.cpp)
//   data area count       int32
//   per area:
//     first text          text
//     second text         text
//     field count         int32
//     per field:
//       caption           text
//       aux text          text
//       expression        text
//       selected          1 byte
//       aux flag          1 byte
//
// Empty information takes 26 bytes: 4D 44 50 49 00 01 and five zero counts.
#include "reports/model/md_prompt_info.h"

#include "dimmod/md_stream_fields.h"
#include "platform/core/exception.h"

namespace kuv::Reports {

namespace {

constexpr char kSignature[5] = {'M', 'D', 'P', 'I', '\0'};
constexpr uint8_t kVersion = 1;
// The least an area and a field take in the stream.
constexpr int32_t kAreaBytes = 4 + 4 + 4;
constexpr int32_t kFieldBytes = 4 + 4 + 4 + 1 + 1;

void ReadSignature(TStream& stream) {
  char signature[sizeof kSignature] = {};
  if (stream.Read(signature, sizeof signature) != sizeof signature ||
      std::string_view(signature, sizeof signature) != std::string_view(kSignature, sizeof kSignature))
    throw Exception("Invalid signature reading prompt info");
}

TMDDataAreaList ReadDataAreas(MDModel::TMDStreamReader& in) {
  TMDDataAreaList areas;
  for (int32_t count = in.Count("data area", kAreaBytes); count > 0; --count) {
    TMDDataAreaInfo& area = areas.AddItem();
    area.FirstText = in.String();
    area.SecondText = in.String();
    for (int32_t fields = in.Count("field", kFieldBytes); fields > 0; --fields) {
      TMDDataAreaField& field = area.AddField();
      field.Caption = in.String();
      field.AuxText = in.String();
      field.Expression = in.String();
      field.Selected = in.Byte();
      field.AuxFlag = in.Byte();
    }
  }
  return areas;
}

}  // namespace

void TMDPromptInfo::SaveToStream(TStream& stream) const {
  MDModel::TMDStreamWriter out(stream);
  out.Raw(std::string_view(kSignature, sizeof kSignature));
  out.Byte(kVersion);
  out.String(Universe);
  out.String(ParamsModel);
  out.String(Description);
  Filters.SaveToStream(stream);
  out.Int32(DataAreas.Count());
  for (int i = 0; i < DataAreas.Count(); ++i) {
    const TMDDataAreaInfo& area = DataAreas.Item(i);
    out.String(area.FirstText);
    out.String(area.SecondText);
    out.Int32(area.Fields.Count());
    for (int f = 0; f < area.Fields.Count(); ++f) {
      const TMDDataAreaField& field = area.Fields.Item(f);
      out.String(field.Caption);
      out.String(field.AuxText);
      out.String(field.Expression);
      out.Byte(field.Selected);
      out.Byte(field.AuxFlag);
    }
  }
}

void TMDPromptInfo::LoadFromStream(TStream& stream) {
  ReadSignature(stream);
  MDModel::TMDStreamReader in(stream);
  const uint8_t version = in.Byte();
  if (version < kVersion) throw Exception("Unsupported version reading prompt info (" + std::to_string(version) + ")");
  Universe = in.String();
  ParamsModel = in.String();
  Description = in.String();
  Filters.LoadFromStream(stream);
  DataAreas = ReadDataAreas(in);
}

}  // namespace kuv::Reports
