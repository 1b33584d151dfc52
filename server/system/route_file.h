#pragma once
// The route file (".lin") of a generated module: eight lines, each ending in
// CR LF, the placeholders XML-escaped.
//
// | line | text                                                                   |
// |------|------------------------------------------------------------------------|
// | 1    | <?xml version="1.0"?>                                                  |
// | 2    | <root>                                                                 |
// | 3    |   <_currentid>{Id}_001</_currentid>                                    |
// | 4    |   <_name>RULES.{Id}</_name>                                            |
// | 5    |   <link category="{Router}\{Caption}" target="standard.tdataedit"      |
// |      |    _id="{Id}_001" {B} Caption="{Caption}">   (one line)                |
// | 6    |     <OBJECT {V}>{Object}</OBJECT>                                      |
// | 7    |   </link>                                                              |
// | 8    | </root>                                                                |
//
// {B} is _baseid="<base id>" and {V} View="<view>", each empty when its
// value is; the blanks around them stay.
#include <string>

namespace kuv {

struct TRouteFileValues {
  std::string Id;       // the module's name
  std::string Caption;  // the model's description in caption case
  std::string Router;
  std::string Object;  // module file + "." + model name
  std::string BaseId;
  std::string View;
};

std::string RouteFileText(const TRouteFileValues& values);

}  // namespace kuv
