// The program's entry. SDL_main.h renames main to SDL_main where the platform starts the program itself
// (Android's activity calls SDL_main in libmain.so); on the desktop main stays main.
#include <SDL_main.h>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
    eng::log::UseProgramLog();
    auto parsed = app::ParseOptions(argc, argv);
    if (parsed.exitCode) return *parsed.exitCode;
    return app::Run(parsed.options);
}
