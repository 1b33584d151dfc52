#pragma once
// The sample's product pictures: the PNG files of samples/images/, compiled
// into the host so that a new database needs no file beside it.
#include <string_view>

namespace kuv {

struct TSampleImage {
  std::string_view Name;   // the file's name, without its folder
  std::string_view Bytes;  // the file's contents
};

// cafe.png, pao.png and queijo.png, in that order.
extern const TSampleImage kSampleImages[3];

}  // namespace kuv
