/*
 * Keeps the addresses that pass the check in a process-wide list, in the order asked and with
 * repeats; a refused address is logged without its text and not kept.
 */
#include "app/WebRecorder.h"

#include "engine/Log.h"
#include "services/WebOpener.h"

namespace app {

namespace {
std::vector<std::string>& recorded() {
    static std::vector<std::string> addresses;
    return addresses;
}
}  // namespace

bool RecordWebAddress(const std::string& url) {
    if (!svc::IsSafeWebAddress(url)) {
        eng::log::error("web address refused: not a plain https address");
        return false;
    }
    eng::log::infof("web address asked for (headless: not opened): {}", url);
    recorded().push_back(url);
    return true;
}

const std::vector<std::string>& RecordedWebAddresses() {
    return recorded();
}

}  // namespace app
