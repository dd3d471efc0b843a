/*
 * Checks which addresses svc::IsSafeWebAddress accepts and that svc::OpenWebAddress applies such a
 * check before calling its opener. The opener is passed in as a function, so a lambda that records
 * its calls stands in for the browser and nothing is launched. Error lines that the second test
 * provokes are announced through testlog first, since the log guard would otherwise fail the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/WebOpener.h"
#include "tests/support/LogGuard.h"

namespace {

TEST(WebAddress, OnlyPlainHttpsAddressesPass) {
    // The prefix alone is 20 characters, so this address is 20 over the limit although each of its
    // characters is allowed.
    const std::string longPath = "https://example.com/" + std::string(svc::kMaxWebAddressLength, 'a');
    struct Case {
        std::string url;
        bool ok;
    };
    // Several rows sit on either side of a limit: a host label of 63 characters passes and one of
    // 64 does not, and port 65536 is one past the largest. The row with an embedded NUL gives its
    // length, 20 + 1 + 1 = 22, because a string built from the bare literal would end at the NUL
    // and equal the accepted address with the final slash.
    const Case cases[] = {
        {"https://example.com", true},
        {"https://example.com/", true},
        {"https://play.example-store.com/store/apps/details?id=com.example.game&hl=en#reviews", true},
        {"https://a.b.c.d:8443/x/y.html?q=1+2&r=%2F%41", true},
        {"https://localhost", true},
        {"https://x.io/a~b_c.d-e/@me:1", true},
        {"https://" + std::string(63, 'a') + ".com", true},
        {"", false},
        {"http://example.com", false},
        {"HTTPS://example.com", false},
        {"https:/example.com", false},
        {"https://", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {" https://example.com", false},
        {"https://a b", false},
        {"https://x;rm -rf", false},
        {"https://x/;rm -rf /", false},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/`id`", false},
        {"https://example.com/a'b", false},
        {"https://example.com/a\"b", false},
        {"https://example.com/a|b", false},
        {"https://example.com/a\\b", false},
        {"https://example.com/a<b>", false},
        {"https://example.com/\nhttps://evil.com", false},
        {"https://example.com\r\n", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\t", false},
        {"https://exämple.com", false},
        {"https://example.com/ä", false},
        {"https://-x", false},
        {"https://x-", false},
        {"https://a.-b.com", false},
        {"https://a..com", false},
        {"https://.com", false},
        {"https://example.com.", false},
        {"https://" + std::string(64, 'a') + ".com", false},
        {"https://user@example.com", false},
        {"https://user:pw@example.com", false},
        {"https://[::1]/", false},
        {"https://example.com:", false},
        {"https://example.com:0", false},
        {"https://example.com:65536", false},
        {"https://example.com:80a", false},
        {"https://example.com:123456", false},
        {"https://example.com/%", false},
        {"https://example.com/%4", false},
        {"https://example.com/%zz", false},
        {"https://example.com/#a#b", false},
        {longPath, false},
    };
    for (const auto& c : cases) EXPECT_EQ(svc::IsSafeWebAddress(c.url), c.ok) << c.url;
}

TEST(WebAddress, OnlyCheckedAddressesReachTheBrowserUnchanged) {
    testlog::ExpectError("cannot open the web address: no browser here");
    // Matching is by substring and an entry is not used up, so this one text, cut off before the
    // variable part, covers all three refusals below.
    testlog::ExpectError("refused to open a web address that is not a plain https address (");
    std::vector<std::string> calls;
    bool browserWorks = true;
    // Captures by reference, so the test can switch browserWorks later and read calls after each
    // attempt. The error text is written only on failure.
    auto open = [&](const std::string& url, std::string* error) {
        calls.push_back(url);
        if (!browserWorks) *error = "no browser here";
        return browserWorks;
    };
    const std::string url = "https://example.com/rate?id=com.example&x=1";
    EXPECT_TRUE(svc::OpenWebAddress(url, open));
    // Must stop the test on failure, because the next line reads calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], url);

    EXPECT_FALSE(svc::OpenWebAddress("https://x;rm -rf", open));
    EXPECT_FALSE(svc::OpenWebAddress("http://example.com", open));
    EXPECT_FALSE(svc::OpenWebAddress("file:///etc/passwd", open));
    EXPECT_EQ(calls.size(), 1u);  // refused addresses never reach the browser

    // The address is still accepted, so the opener runs this time; its failure must come back as
    // false and its text must appear in the logged error.
    browserWorks = false;
    EXPECT_FALSE(svc::OpenWebAddress(url, open));
}
}  // namespace
