#pragma once
// A real SDL platform for engine tests: SDL's dummy video driver (no window on screen) and its software
// renderer. Where SDL cannot start, the platform is null and `why` says what failed, for the test to skip.
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "platform/sdl/SdlPlatform.h"

namespace test {

inline std::unique_ptr<plat::SdlPlatform> DummySdlPlatform(std::string& why,
                                                           plat::SdlPlatformOptions o = {}) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    o.softwareRenderer = true;
    try {
        return std::make_unique<plat::SdlPlatform>(o);
    } catch (const std::exception& e) {
        why = e.what();
        return nullptr;
    }
}

}  // namespace test
