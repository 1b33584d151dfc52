#pragma once
// The plug-in's provider table, in registration order: the data-edit
// provider under the default data-form name (and "standard.tdataedit" when
// that is another name), then the forms of the settings' [FORMS] section.
namespace kuv {

void RegisterStandardProviders();

}  // namespace kuv
