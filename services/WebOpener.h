#pragma once
// Opening a web address in the desktop's browser. Only plain https addresses pass, and the address
// goes to xdg-open as one argument of its own, never through a shell.
#include <functional>
#include <string>
#include <vector>

namespace svc {

// Whether url is an https address we are willing to hand to the browser: "https://", a host name of
// letters, digits, dots and hyphens (labels neither start nor end with a hyphen), an optional port,
// then a path, query and fragment of URL-safe characters only (letters, digits, -._~/?#&=+:@, and
// %XX escapes), at most kMaxWebAddressLength characters in all.
bool IsSafeWebAddress(const std::string& url);
constexpr size_t kMaxWebAddressLength = 2048;

// Starts a program with an argument vector (argv[0] is looked up on PATH); false when it could not
// be started.
using SpawnFunction = std::function<bool(const std::vector<std::string>& argv)>;

// The real spawner: posix_spawnp, the child reaped by a waiting thread so no zombie is left behind.
bool SpawnDetached(const std::vector<std::string>& argv);

// Validates and opens; false (logged) when the address is refused or the opener cannot be started.
bool OpenWebAddress(const std::string& url);
bool OpenWebAddress(const std::string& url, const SpawnFunction& spawn);

}  // namespace svc
