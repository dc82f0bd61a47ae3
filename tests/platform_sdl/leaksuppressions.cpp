// Libraries that SDL opens on X11 keep some memory until the process ends and are unloaded before
// the leak checker runs, which then cannot see who holds it. The X11 tests pin them
// (PinSystemLibraries): Mesa's driver then stays reachable, and the D-Bus library's own leak is
// passed over by the list below, which the sanitizer build reads.
#include "platform_sdl/leaksuppressions.h"

#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace orvex_test {

void PinSystemLibraries() {
  for (const char* library : {"libdbus-1.so.3", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    dlopen(library, RTLD_NOW | RTLD_NODELETE);  // absent elsewhere, and then nothing to pin
  }
}

}  // namespace orvex_test
