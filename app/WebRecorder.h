#pragma once
// Headless runs open no browser: the web addresses the game asks for are checked as the real opener checks
// them, written to the log and kept, and the state snapshot lists them ("webAddresses").
#include <string>
#include <vector>

namespace app {

// True when the address would have been opened (a plain https address).
bool RecordWebAddress(const std::string& url);
const std::vector<std::string>& RecordedWebAddresses();

}  // namespace app
