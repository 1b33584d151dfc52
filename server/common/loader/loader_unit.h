#pragma once
// The module update loader as the interface libraries' file fetcher: one
// TkuvLoader of the process, used by one thread at a time. Method libraries
// install it when they load (library_units.cpp); other programs that want
// it call InstallModuleLoader.
namespace kuv {

// Installs the process's loader as the interface file fetcher (again).
void InstallModuleLoader();

}  // namespace kuv
