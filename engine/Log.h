#pragma once
// One place for logging. Error texts the game relies on are passed through unchanged.
#include <spdlog/spdlog.h>

#include <string_view>

namespace eng::log {

// The program logs to standard error (to the system log on Android), so standard output carries only
// what the program prints on purpose (--help, --version). Tests keep spdlog's default.
void UseProgramLog();

inline void info(std::string_view text) {
    spdlog::info("{}", text);
}
inline void warn(std::string_view text) {
    spdlog::warn("{}", text);
}
inline void error(std::string_view text) {
    spdlog::error("{}", text);
}

template <class... A>
void infof(fmt::format_string<A...> f, A&&... a) {
    spdlog::info(f, std::forward<A>(a)...);
}
template <class... A>
void warnf(fmt::format_string<A...> f, A&&... a) {
    spdlog::warn(f, std::forward<A>(a)...);
}
template <class... A>
void errorf(fmt::format_string<A...> f, A&&... a) {
    spdlog::error(f, std::forward<A>(a)...);
}

}  // namespace eng::log
