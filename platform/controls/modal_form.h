#pragma once
// Showing a form modally. There is no user at a desktop: the process's modal
// user stands for one, gets the shown form and does with it what a user
// would (look, click, close). Without one, nobody is there to answer and the
// form closes at once. Whatever the user did, a form still shown afterwards
// is closed.
#include <functional>

#include "platform/controls/form.h"

namespace kuv {

using TModalUser = std::function<void(TCustomForm& form)>;
// Answers the user it replaces.
TModalUser SetModalUser(TModalUser user);

void ShowModal(TCustomForm& form);

}  // namespace kuv
