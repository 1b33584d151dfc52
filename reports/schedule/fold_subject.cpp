#include "reports/schedule/fold_subject.h"

#include <cstdint>

namespace kuv::Reports {
namespace {

// Windows-1252 code ranges that fold to one plain letter; codes 32 to 128
// are copied unchanged and every other code is dropped.
struct TFoldRange {
  uint8_t First, Last;
  char Plain;
};

constexpr TFoldRange kFolds[] = {
    {192, 196, 'A'}, {200, 203, 'E'}, {204, 207, 'I'}, {209, 209, 'N'}, {210, 214, 'O'}, {217, 220, 'U'},
    {224, 228, 'a'}, {232, 235, 'e'}, {236, 239, 'i'}, {241, 241, 'n'}, {242, 246, 'o'}, {249, 252, 'u'},
};

// The folded character, or 0 when the code is dropped.
char Folded(uint8_t code) {
  if (code >= 32 && code <= 128) return static_cast<char>(code);
  for (const TFoldRange& range : kFolds)
    if (code >= range.First && code <= range.Last) return range.Plain;
  return 0;
}

}  // namespace

std::string FoldSubject(const std::string& text) {
  std::string folded;
  folded.reserve(text.size());
  for (char c : text)
    if (char plain = Folded(static_cast<uint8_t>(c))) folded += plain;
  return folded;
}

}  // namespace kuv::Reports
