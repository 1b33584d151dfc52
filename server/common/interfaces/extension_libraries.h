#pragma once
// Extension libraries: files "<ns>!<extension>.kuv" (also "<ns>!<a>!<b>.kuv")
// beside a library "<ns>.kuv", whose interfaces extend the interfaces of ns.
#include <string>
#include <vector>

namespace kuv {

class TKUVInterface;
class TKUVInterfaceLib;

// Runs at the end of a library's load (under the registry's lock):
// 1. gathers the extension files into the process-wide list: inside the
//    server every "*!*.kuv" of the library's folder; outside the server the
//    module loader's list of "apps\*!*.kuv", asked once per process;
// 2. registers each noted interface of the library (LinkKind 2) as an
//    extension of the library.method its LinkName names;
// 3. opens every listed file that belongs to the library's namespace as a
//    sub-library and registers its linked interfaces: LinkKind 0 under
//    LinkName as written, LinkKind 2 under LinkName's library.method when
//    LinkName's namespace is the library's.
// A sub-library that cannot be opened is left out (noted on the debugger
// output), so that a broken extension does not take its base library down.
void ScanExtensionLibraries(TKUVInterfaceLib& library, const std::vector<TKUVInterface*>& noted);

// Empties that list and lets the next scan outside the server ask again.
void ForgetExtensionFiles();

}  // namespace kuv
