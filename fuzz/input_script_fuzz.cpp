// The input-script parser, fed anything; a script it accepts is then played for a while.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "loop/Input.h"
#include "loop/InputScript.h"

// Sets up quiet logging once, then parses each input and plays accepted scripts against a fresh
// Input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::SetLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    sky::InputScript script;
    std::string error;
    if (!script.Parse(text, &error)) return 0;
    // Empty names and those starting with 'x' report failure, so scripts meet both answers.
    script.SetWidgetHook([](const std::string& name, bool) { return !name.empty() && name[0] != 'x'; });
    sky::Input input;
    // The cap ends scripts that would run longer.
    for (int frame = 0; frame < 300 && !script.Finished(); ++frame) {
        script.BeforeFrame(input);
        input.BeginFrame();
    }
    return 0;
}
