// Linked into every test program: the tests run with the attributes the program sets before its
// application object exists, as the window and the model preview meet them in use.

#include "cstartup.h"

namespace {

const bool kPrepared = (CStartup::prepareApplication(), true);

} // namespace
