// Mesa's EGL library and its software driver are loaded and unloaded with every window. What
// they still hold when unloaded is reported by LeakSanitizer against modules that are gone,
// which no suppression can name. Kept loaded for the whole run, their allocations stay named
// (and mostly reachable); tests/lsan-mesa.supp suppresses exactly those of Mesa that remain.

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor)) void KeepMesaLoaded() {
    void* egl = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    if (!egl) return;
    // The driver is found where Mesa looks: LIBGL_DRIVERS_PATH, else dri/ beside the library
    // (the same file under /lib and /usr/lib on a merged system).
    std::string dirs;
    if (const char* env = std::getenv("LIBGL_DRIVERS_PATH")) dirs = std::string(env) + ":";
    Dl_info info{};
    if (void* symbol = dlsym(egl, "__egl_Main"); symbol && dladdr(symbol, &info) && info.dli_fname) {
        std::string lib = info.dli_fname;
        dirs += lib.substr(0, lib.rfind('/')) + "/dri";
    }
    size_t from = 0;
    while (from <= dirs.size()) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::string dir = dirs.substr(from, to - from);
        if (!dir.empty() && dlopen((dir + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE)) return;
        from = to + 1;
    }
}

}  // namespace
