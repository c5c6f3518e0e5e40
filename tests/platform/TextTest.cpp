/*
 * Checks the text helpers: trimming, splitting and case conversion of strings, the parsing of
 * URLs, and Base64 in both directions. The cases are mostly small tables of input and expected
 * output, with the weight on the edges: empty input, separators in a row, malformed UTF-8, port
 * limits, missing padding and an output buffer that is too small.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ot/Base64.h"
#include "ot/IllegalCharacterException.h"
#include "ot/StringTokenizer.h"
#include "ot/StringUtils.h"
#include "ot/net/MalformedURLException.h"
#include "ot/net/URL.h"

using ot::StringUtils;

TEST(StringUtils, TrimUsesTabLineFeedFormFeedReturnAndBlank)
{
    EXPECT_EQ("a b", StringUtils::trim(" \t\r\n\fa b\f\n\r\t "));
    EXPECT_EQ("", StringUtils::trim(" \t "));
    EXPECT_EQ("\va\v", StringUtils::trim(" \va\v ")) << "vertical tab is not in the set";
    EXPECT_EQ("x  ", StringUtils::trimLeft("  x  "));
    EXPECT_EQ("  x", StringUtils::trimRight("  x  "));
}

TEST(StringUtils, TokenizeDropsEmptyPieces)
{
    typedef std::vector<std::string> V;
    // Separators at the start, at the end and in a row give no empty pieces, so the result does
    // not show how many there were.
    EXPECT_EQ((V{"a", "b"}), StringUtils::tokenize("\n\na\n\n\nb\n", "\n"));
    EXPECT_EQ((V{"graphics", "screen", "flipperiod"}), StringUtils::tokenize("graphics.screen..flipperiod.", "."));
    EXPECT_EQ(V{}, StringUtils::tokenize("===", "="));
    EXPECT_EQ(V{}, StringUtils::tokenize("", "="));

    ot::StringTokenizer tokens("a==b=c", "=");
    EXPECT_EQ(3u, tokens.countTokens());
    EXPECT_EQ("a", tokens.nextToken());
    EXPECT_EQ("b", tokens.nextToken());
    EXPECT_TRUE(tokens.hasMoreTokens());
    EXPECT_EQ("c", tokens.nextToken());
    EXPECT_FALSE(tokens.hasMoreTokens());
    // Past the end comes an empty string, not an exception. It cannot be mistaken for a token, as
    // empty tokens are dropped.
    EXPECT_EQ("", tokens.nextToken());
}

TEST(StringUtils, CaseConversion)
{
    EXPECT_EQ("FACES_A.XML", StringUtils::toUpperCase("faces_A.xml"));
    EXPECT_EQ("faces \xC3\x84.xml", StringUtils::toLowerCase("FACES \xC3\x84.XML")) << "non-ASCII stays";
    EXPECT_THROW(StringUtils::toLowerCase("bad\xFF"), ot::IllegalCharacterException);
    EXPECT_TRUE(StringUtils::startsWith("faces01.xml", "faces"));
    EXPECT_TRUE(StringUtils::endsWith("faces01.xml", ".xml"));
    // The ending is longer than the text, so the lengths must be compared before the characters.
    EXPECT_FALSE(StringUtils::endsWith("ml", ".xml"));
}

TEST(URL, HostAndPort)
{
    struct Case { const char* spec; const char* host; int port; const char* file; };
    // The port is -1 when none is given, which keeps it apart from an explicit 0. The host drops
    // the user before "@" but keeps its case and the brackets of an IPv6 address. The file is the
    // path with its query.
    for (Case c : {Case{"http://LOCALHOST:9010", "LOCALHOST", 9010, ""},
                   Case{"http://example.org/path?q=1", "example.org", -1, "/path?q=1"},
                   Case{"http://user@10.0.0.2:80/", "10.0.0.2", 80, "/"},
                   Case{"http://[::1]:8080/x", "[::1]", 8080, "/x"},
                   Case{"HTTP://host:0", "host", 0, ""}}) {
        ot::net::URL url(c.spec);
        EXPECT_EQ(c.host, url.getHost()) << c.spec;
        EXPECT_EQ(c.port, url.getPort()) << c.spec;
        EXPECT_EQ(c.file, url.getFile()) << c.spec;
        EXPECT_EQ("http", url.getProtocol()) << c.spec;
        EXPECT_EQ(c.spec, url.toString());
    }
}

TEST(URL, MalformedInputThrows)
{
    // Among these are a missing or empty scheme, a scheme that starts with a digit, a port that is
    // no number, 65536 as the first port above the range, an open bracket, and text after the
    // bracket that is no port.
    for (const char* bad : {"LOCALHOST", "LOCALHOST:9010", "", "://host", "1http://host", "http://host:port",
                            "http://host:65536", "http://host:123456", "http://[::1", "http://[::1]x"})
        EXPECT_THROW(ot::net::URL url(bad), ot::net::MalformedURLException) << bad;
}

TEST(Base64, EncodeWithoutLineBreaks)
{
    struct Case { const char* plain; const char* coded; };
    for (Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                   Case{"foobar", "Zm9vYmFy"}})
        EXPECT_EQ(c.coded, ot::Base64::encode(c.plain)) << c.plain;

    const std::string board(361, 'N');
    const std::string coded = ot::Base64::encode(board);
    // 361 bytes are 120 groups of three and one byte over, so 121 groups of four characters make
    // 484. The last group carries one byte and ends in two padding signs, at 482 and 483.
    EXPECT_EQ(484u, coded.size());
    EXPECT_EQ(std::string::npos, coded.find('\n'));
    EXPECT_EQ("==", coded.substr(482));
    EXPECT_EQ(board, ot::Base64::decode(coded));

    std::string bytes;
    // Covers the zero byte and those above 127, which break code that stops at a terminator or
    // uses a signed char as an index.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    EXPECT_EQ(bytes, ot::Base64::decode(ot::Base64::encode(bytes)));
}

TEST(Base64, DecodeSkipsForeignCharactersAndStopsAtPadding)
{
    EXPECT_EQ("foobar", ot::Base64::decode("Zm9v\nYmFy\r\n"));
    EXPECT_EQ("foo", ot::Base64::decode("Zm9v=YmFy"));
    // Missing padding is accepted: two characters carry one byte and three carry two. A single
    // character holds just six bits, too few for a byte, and gives nothing.
    EXPECT_EQ("f", ot::Base64::decode("Zg"));
    EXPECT_EQ("fo", ot::Base64::decode("Zm8"));
    EXPECT_EQ("", ot::Base64::decode("Z"));
    EXPECT_EQ("", ot::Base64::decode("!!!"));
}

TEST(Base64, BoundedDecodeStopsBeforeAGroupThatDoesNotFit)
{
    const std::string coded = "Zm9vYmFy"; // foobar
    unsigned char out[8] = {0};
    EXPECT_EQ(6u, ot::Base64::decode(coded.data(), coded.size(), out, 6));
    EXPECT_EQ("foobar", std::string(reinterpret_cast<char*>(out), 6));
    // The first group fills three of the five bytes; the second would need six, so it is left out
    // whole instead of being cut.
    EXPECT_EQ(3u, ot::Base64::decode(coded.data(), coded.size(), out, 5));
    EXPECT_EQ(0u, ot::Base64::decode(coded.data(), coded.size(), out, 2));
    // A padded group counts with its real bytes, so one byte of room is enough here.
    EXPECT_EQ(1u, ot::Base64::decode("Zg==", 4, out, 1));
    EXPECT_EQ(0u, ot::Base64::decode("Zm8=", 4, out, 1)) << "the last two bytes do not fit in one";
}
