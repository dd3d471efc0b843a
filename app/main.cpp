#include "app/Game.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    auto parsed = app::ParseOptions(argc, argv);
    if (parsed.exitCode) return *parsed.exitCode;
    return app::Run(parsed.options);
}
