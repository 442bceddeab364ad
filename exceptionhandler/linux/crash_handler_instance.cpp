// The one installer of the crash filter. Linked whole into each program (see
// veltrane_add_crash_handler) so that nothing can drop it, and constructed ahead of the
// default-priority static objects, so that the application object already runs under it.
#include "sehexceptionhandler.h"

[[gnu::init_priority(200)]] CSEHExceptionHandler g_crashHandlerInstaller;
