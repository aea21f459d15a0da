#include "Persist.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sky {

#ifdef __EMSCRIPTEN__
// The page's script (app/web/pre.js) mounts the folder and runs the copies one at a time.
void PersistFlushedFiles() {
    EM_ASM({
        if (Module.skyliftPersist) Module.skyliftPersist();
    });
}
#else
void PersistFlushedFiles() {}
#endif

}  // namespace sky
