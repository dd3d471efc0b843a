/*
 * Replaces spdlog's default logger with an unnamed one over a single thread-safe sink, so later
 * calls through the eng::log wrappers go there.
 */
#include "engine/Log.h"

#include <memory>

#ifdef __ANDROID__
#include <spdlog/sinks/android_sink.h>
#else
#include <spdlog/sinks/stdout_color_sinks.h>
#endif

namespace eng::log {

void UseProgramLog() {
#ifdef __ANDROID__
    auto sink = std::make_shared<spdlog::sinks::android_sink_mt>("Wrenchworks");
#else
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
#endif
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("", std::move(sink)));
}

}  // namespace eng::log
