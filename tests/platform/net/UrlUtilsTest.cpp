#include <gtest/gtest.h>

#include "platform/net/UrlUtils.h"

namespace {

using UrlUtils::Canonicalize;

TEST(UrlUtilsCanonicalize, NeedsAnAbsoluteAddressWithAScheme) {
    EXPECT_EQ(Canonicalize("http://games.example/play?id=7"), "http://games.example/play?id=7");
    EXPECT_EQ(Canonicalize("HTTPS://games.example"), "https://games.example/");
    EXPECT_EQ(Canonicalize("ftp://files.example/a"), "ftp://files.example/a");
    // A file address keeps its root and its query as the address's other parts do.
    EXPECT_EQ(Canonicalize("file:///"), "file:///");
    EXPECT_EQ(Canonicalize("file:///a/../b?c#d"), "file:///b?c#d");
    // A scheme starts with a letter.
    for (const char* notAbsolute :
         {"", "games.example/play", "/play", "-new", "--kiosk", "http//games.example",
          "://games.example", "1http://g.example/"}) {
        EXPECT_EQ(Canonicalize(notAbsolute), std::nullopt) << notAbsolute;
    }
}

TEST(UrlUtilsCanonicalize, EncodesUnsafeBytesAndResolvesDotSegments) {
    EXPECT_EQ(Canonicalize("http://h.example/a b/../c d?q=x y#f g"),
              "http://h.example/c%20d?q=x%20y#f%20g");
    EXPECT_EQ(Canonicalize("http://h.example/\"<>\\^`{|}"),
              "http://h.example/%22%3C%3E%5C%5E%60%7B%7C%7D");
    EXPECT_EQ(Canonicalize("http://h.example/\xC3\xBC\t\n"), "http://h.example/%C3%BC%09%0A");
    // Already encoded bytes and the characters a shell would care about stay as they are.
    EXPECT_EQ(Canonicalize("http://h.example/%41';$(x)&y"), "http://h.example/%41';$(x)&y");
    EXPECT_EQ(Canonicalize(std::string("http://h.example/a\0b", 20)), std::nullopt);
}

TEST(UrlUtilsCanonicalize, ResultMustFitTheBufferWithItsTerminatingZero) {
    const std::string prefix = "http://h.example/";
    const std::string fits = prefix + std::string(2083 - prefix.size(), 'a');
    EXPECT_EQ(Canonicalize(fits), fits);
    EXPECT_EQ(Canonicalize(fits + "a"), std::nullopt);
    // Short enough as given, too long once its blanks are encoded.
    const std::string grows = prefix + std::string(1000, ' ');
    EXPECT_EQ(Canonicalize(grows), std::nullopt);
    EXPECT_TRUE(Canonicalize(grows, 4096).has_value());
    EXPECT_EQ(Canonicalize("http://h.example/", 18), "http://h.example/");
    EXPECT_EQ(Canonicalize("http://h.example/", 17), std::nullopt);
}

TEST(UrlUtilsParse, SplitsAnAddressForARequest) {
    auto url = UrlUtils::Parse("https://user:secret@Reg.Example:8443/forms/submit.php?a=1&b=2#top");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->user, "user");
    EXPECT_EQ(url->password, "secret");
    EXPECT_EQ(url->host, "Reg.Example");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->object, "/forms/submit.php?a=1&b=2");
    EXPECT_EQ(url->fragment, "top");

    auto plain = UrlUtils::Parse("http://reg.example");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->port, 80);
    EXPECT_EQ(plain->object, "/");
    EXPECT_EQ(plain->user, "");
    EXPECT_EQ(UrlUtils::Parse("https://reg.example/x y")->object, "/x%20y");
    EXPECT_EQ(UrlUtils::Parse("https://reg.example")->port, 443);
    EXPECT_EQ(UrlUtils::Parse("reg.example/form"), std::nullopt);
}

TEST(UrlUtilsPathIsURL, TellsAddressesFromOtherText) {
    EXPECT_TRUE(UrlUtils::PathIsURL("http://games.example/play"));
    EXPECT_TRUE(UrlUtils::PathIsURL("file:///tmp/page.html"));
    EXPECT_FALSE(UrlUtils::PathIsURL("not a url"));
    EXPECT_FALSE(UrlUtils::PathIsURL("/tmp/page.html"));
    EXPECT_FALSE(UrlUtils::PathIsURL(""));
}

TEST(UrlUtilsIsWebAddress, TakesOnlyHttpAddressesWrittenInFull) {
    const std::string longPath(2100, 'a');
    const std::pair<std::string, bool> cases[] = {
        {"http://casino.example/real?x=1", true},
        {"HTTPS://casino.example", true},
        {"http://127.0.0.1:8080/", true},
        // Would be repaired into another address by the parser.
        {"http:/x", false},
        {"http:x", false},
        {"http:///x", false},
        {"http:\\\\x.example/", false},
        {"http://?q", false},
        {"http://#f", false},
        {"http://", false},
        {" http://x.example/", false},
        // Other schemes the user's browser would act on.
        {"file:///etc/passwd", false},
        {"javascript://x.example/%0Aalert(1)", false},
        {"data://text/html,x", false},
        {"ftp://x.example/", false},
        {"x.example/real", false},
        {"http://x.example/" + longPath, false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(UrlUtils::IsWebAddress(text), expected) << text.substr(0, 40);
    }
}

}  // namespace
