/*
 * Checks a web address piece by piece and hands it to the browser once every piece has passed.
 * OpenWebAddress runs IsSafeWebAddress first, then calls the given browser function, which is
 * OpenInBrowser unless the caller supplies another. The check splits the text into scheme, host,
 * port and rest, and the first broken rule refuses the whole address. OpenInBrowser itself checks
 * nothing, so an unchecked address has to go through OpenWebAddress.
 */
#include "services/WebOpener.h"

#include <SDL.h>

#include <cctype>
#include <cstring>

#include "engine/Log.h"

namespace svc {

namespace {

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool validHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    // The bound is <= so that a trailing dot is noticed: for "a." start becomes 2, the label found
    // there is empty and the host is refused.
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        if (dot == std::string::npos) dot = host.size();
        const size_t len = dot - start;
        if (len == 0 || len > 63) return false;
        if (host[start] == '-' || host[dot - 1] == '-') return false;
        for (size_t i = start; i < dot; ++i)
            if (!isAlnum(host[i]) && host[i] != '-') return false;
        start = dot + 1;
    }
    return true;
}

bool validPort(const std::string& port) {
    // Five digits at most keep value at 99999 or below, so it cannot overflow before the range
    // test.
    if (port.empty() || port.size() > 5) return false;
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Characters that mean nothing to a shell or to the launch scripts behind the desktop's opener.
bool safeRestChar(char c) {
    // strchr also matches the terminating zero of its set, so a NUL character has to be excluded
    // first.
    return isAlnum(c) || (c != '\0' && std::strchr("-._~/?#&=+:@", c) != nullptr);
}

}  // namespace

bool IsSafeWebAddress(const std::string& url) {
    static constexpr char kScheme[] = "https://";
    constexpr size_t kSchemeLength = sizeof kScheme - 1;
    if (url.size() > kMaxWebAddressLength || url.compare(0, kSchemeLength, kScheme) != 0) return false;
    const size_t authorityEnd = url.find_first_of("/?#", kSchemeLength);
    const std::string authority = url.substr(
        kSchemeLength, (authorityEnd == std::string::npos ? url.size() : authorityEnd) - kSchemeLength);
    const size_t colon = authority.find(':');
    // Without a colon, substr(0, npos) takes the whole authority. A user name before "@" is
    // refused here or by the port test, as neither accepts "@".
    if (!validHost(authority.substr(0, colon))) return false;
    if (colon != std::string::npos && !validPort(authority.substr(colon + 1))) return false;
    if (authorityEnd == std::string::npos) return true;

    bool inFragment = false;
    for (size_t i = authorityEnd; i < url.size(); ++i) {
        const char c = url[i];
        if (c == '%') {
            if (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])) return false;
            i += 2;
        } else if (c == '#') {
            // A second "#" is refused here, before safeRestChar, which would accept it.
            if (inFragment) return false;
            inFragment = true;
        } else if (!safeRestChar(c)) {
            return false;
        }
    }
    return true;
}

bool OpenInBrowser(const std::string& url, std::string* error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

bool OpenWebAddress(const std::string& url) {
    return OpenWebAddress(url, OpenInBrowser);
}

bool OpenWebAddress(const std::string& url, const BrowserFunction& open) {
    if (!IsSafeWebAddress(url)) {
        eng::log::errorf("refused to open a web address that is not a plain https address ({} characters)",
                         url.size());
        return false;
    }
    std::string why;
    if (!open(url, &why)) {
        eng::log::errorf("cannot open the web address: {}", why.empty() ? "no browser" : why);
        return false;
    }
    eng::log::infof("opening {}", url);
    return true;
}

}  // namespace svc
