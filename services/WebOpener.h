#pragma once
// Opening a web address in the platform's browser (SDL_OpenURL: the desktop's opener on Linux, an intent
// on Android). Only plain https addresses pass; everything else is refused before SDL sees it.
#include <functional>
#include <string>

namespace svc {

// Whether url is an https address we are willing to hand to the browser: "https://", a host name of
// letters, digits, dots and hyphens (labels neither start nor end with a hyphen), an optional port,
// then a path, query and fragment of URL-safe characters only (letters, digits, -._~/?#&=+:@, and
// %XX escapes), at most kMaxWebAddressLength characters in all.
bool IsSafeWebAddress(const std::string& url);
constexpr size_t kMaxWebAddressLength = 2048;

// Hands a checked address to the browser; false (with the reason in *error) when it could not.
using BrowserFunction = std::function<bool(const std::string& url, std::string* error)>;

// The real one: SDL_OpenURL.
bool OpenInBrowser(const std::string& url, std::string* error);

// Validates and opens; false (logged) when the address is refused or the browser cannot be reached.
bool OpenWebAddress(const std::string& url);
bool OpenWebAddress(const std::string& url, const BrowserFunction& open);

}  // namespace svc
