#pragma once
// Every test fails on an error-level log line it did not say it expects. Linked into every test program.
//
//   testlog::ExpectError("cannot write");   // lines containing this text are expected until the test ends
//
// Tests that put a logger of their own in place (to read the lines) see them there; the guard watches the
// default logger as it is when each test starts.
#include <string>

namespace testlog {

void ExpectError(std::string text);

}  // namespace testlog
