#include "app/Game.h"
#include "app/Options.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
    eng::log::UseProgramLog();
    auto parsed = app::ParseOptions(argc, argv);
    if (parsed.exitCode) return *parsed.exitCode;
    return app::Run(parsed.options);
}
