#pragma once
// The process-wide default data-form name: "#dataform", or
// "standard.tdataedit" when "appmap/STANDARD_WIN32" exists in the host
// program's folder (looked at once, on first use).
namespace kuv {

const char* DefaultDataFormName();

}  // namespace kuv
