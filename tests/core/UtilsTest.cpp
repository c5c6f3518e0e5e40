/*
 * Checks the free helper functions, the exception classes and the logger lookup with fixed inputs
 * and expected texts. Most tests are tables or direct comparisons. The random numbers are tested
 * by their range, and the unique ids by their shape and by the step between two of them. No test
 * here needs files or set-up.
 */
#include <gtest/gtest.h>

#include <log4cpp/Category.hh>

#include <climits>
#include <cstdlib>
#include <regex>
#include <string>

#include "utils/utils.h"

TEST(FormatDuration, Table)
{
    struct Case { unsigned long ms; const char* text; };
    // Rounds to hundredths of a second: 4994 ms gives 4,99 and 4995 ms gives 5,00. Rounding
    // carries upwards, so 59999 ms becomes a full minute. Hours are not limited to two digits.
    // 3723454 ms is 1 h, 2 min and 3454 ms, shown as 03,45.
    for (Case c : {Case{0, "00:00:00,00"}, Case{4994, "00:00:04,99"}, Case{4995, "00:00:05,00"},
                   Case{59999, "00:01:00,00"}, Case{3600000, "01:00:00,00"}, Case{360000000, "100:00:00,00"},
                   Case{3723454, "01:02:03,45"}})
        EXPECT_EQ(c.text, formatDuration(c.ms)) << c.ms;
}

TEST(Format, ConversionsFollowTheArgumentTypes)
{
    const LONG minusOne = -1;
    const long big = 5000000000L;
    const String name = "Anna";
    EXPECT_EQ("id: -1", format("id: %ld", minusOne));
    EXPECT_EQ("big: 5000000000", format("big: %ld", big));
    // A String can be passed to %s directly, which plain printf does not allow.
    EXPECT_EQ("c=X d=42 s=Anna", format("c=%c d=%d s=%s", 'X', 42, name));
    EXPECT_EQ("[  7] [7  ] [007]", format("[%3d] [%-3d] [%03d]", 7, 7, 7));
    // -1 is printed as a 32-bit unsigned number, 2^32 - 1, and not widened to 64 bits.
    EXPECT_EQ("ffffffff 4294967295", format("%x %u", -1, -1));
    EXPECT_EQ("1.50", format("%.2f", 1.5));
    EXPECT_EQ("ab", format("%.2s", "abc"));
    EXPECT_EQ("100%", format("100%%"));
    EXPECT_EQ("(null)", format("%s", static_cast<const char*>(nullptr)));
}

TEST(Format, MissingArgumentsPrintNothing)
{
    // Message texts are used as formats; a stray conversion must not read
    // beyond the arguments.
    EXPECT_EQ("a  b ", format("a %s b %d"));
    EXPECT_EQ("x=1 y=", format("x=%d y=%d", 1));
}

TEST(Format, ResultIsCutAt1023Characters)
{
    const String longText(2000, 'a');
    // The limit holds for the finished text, whether its length comes from an argument, from the
    // format itself or from padding.
    EXPECT_EQ(String(1023, 'a'), format("%s", longText));
    EXPECT_EQ(String(1023, 'b'), format(String(1500, 'b')));
    EXPECT_EQ(1023u, format("%5000d", 1).size());
}

TEST(CException, TextsAndKinds)
{
    EXPECT_EQ("CException type: Unknown, method: Unknown, reason: R ", utils::CException("R").toString());
    EXPECT_EQ("CException type: Unknown, method: Unknown, reason: Unknown ", utils::CException().toString());
    utils::CException full("T", "M", "why");
    EXPECT_EQ("why", full.getReason());
    EXPECT_EQ("CException type: T, method: M, reason: why ", full.toString());

    struct Case { utils::CException e; const char* type; };
    for (const Case& c : {Case{utils::CFileNotFoundException("m", "r"), "FILE-NOT-FOUND EXCEPTION"},
                          Case{utils::CFmodException("m", "r"), "FMOD EXCEPTION"},
                          Case{utils::CSdlException("m", "r"), "SDL EXCEPTION"}})
        EXPECT_EQ(String("CException type: ") + c.type + ", method: m, reason: r ", c.e.toString());

    // The text before the reason has 51 characters and one blank follows it, so 400 characters
    // would make 452; the result is cut to 254.
    EXPECT_EQ(254u, utils::CException(String(400, 'r')).toString().size());
    try {
        throw utils::CSdlException("Blt()", "no texture");
    } catch (utils::CException& e) {
        EXPECT_EQ("SDL EXCEPTION", e.getType());
    }
}

TEST(Utils, StringToBool)
{
    // "on" and "y" are accepted in either case. Unlike common usage, "yes", "true" and "1" count
    // as false.
    for (const char* yes : {"on", "ON", "On", "y", "Y"})
        EXPECT_TRUE(stringToBool(yes)) << yes;
    for (const char* no : {"yes", "1", "", "true", "N", "off"})
        EXPECT_FALSE(stringToBool(no)) << no;
}

TEST(Utils, OpponentSquare)
{
    EXPECT_EQ('O', getOpponentSquare('X'));
    EXPECT_EQ('X', getOpponentSquare('O'));
    EXPECT_EQ('X', getOpponentSquare(getOpponentSquare('X')));
    // Characters other than X and O come back unchanged, including one that is negative where char
    // is signed.
    EXPECT_EQ('N', getOpponentSquare('N'));
    EXPECT_EQ(static_cast<char>(255), getOpponentSquare(static_cast<char>(255)));
}

TEST(Utils, Conversions)
{
    EXPECT_EQ("-12", intToString(-12));
    EXPECT_EQ("2147483647", intToString(INT_MAX));
    EXPECT_EQ("-5000000000", longToString(-5000000000L));
    EXPECT_EQ("42", longToChars(42));
    EXPECT_EQ("1.500000", doubleToString(1.5));
    char* out = nullptr;
    // The same buffer is handed out twice, as the result and through the pointer argument. The
    // caller owns it and must free it once, with delete[].
    char* copy = toCharArray("text", &out);
    EXPECT_EQ(copy, out);
    EXPECT_STREQ("text", copy);
    delete[] copy;
}

TEST(Utils, RandomNumbersAndIds)
{
    for (int i = 0; i < 50; ++i) {
        // The upper bound is excluded for whole numbers, so the range from 0 to 1 can give only 0.
        // The double version below may reach its upper bound.
        EXPECT_EQ(0, getRandomInt(0, 1));
        const int v = getRandomInt(3, 7);
        EXPECT_TRUE(v >= 3 && v < 7) << v;
        const double d = getRandomDouble(2.0, 4.0);
        EXPECT_TRUE(d >= 2.0 && d <= 4.0) << d;
    }
    EXPECT_EQ(5, getRandomInt(5, 5)) << "an empty range gives its start, not a division by zero";
    EXPECT_EQ(getInstanceId(), getInstanceId());

    // Taken in separate statements to fix their order. They are named variables because the match
    // results point into these strings.
    const String first = getUniqueId();
    const String second = getUniqueId();
    std::smatch m1, m2;
    const std::regex shape("(-?[0-9]+)_(-?[0-9]+)");
    ASSERT_TRUE(std::regex_match(first, m1, shape)) << first;
    ASSERT_TRUE(std::regex_match(second, m2, shape)) << second;
    // Holds only if nothing else in the process draws an id between the two calls.
    EXPECT_EQ(std::stoll(m1[1]) + 1, std::stoll(m2[1])) << "the counter goes up by one";
}

TEST(Utils, HashStringIsDeterministicAndUsesTextAndValue)
{
    EXPECT_EQ(hashString("LOCAL FEMALE 01", 800), hashString("LOCAL FEMALE 01", 800));
    EXPECT_NE(hashString("LOCAL FEMALE 01", 800), hashString("LOCAL FEMALE 01", 801));
    EXPECT_NE(hashString("LOCAL FEMALE 01", 800), hashString("LOCAL FEMALE 02", 800));
    // The order of the characters counts, which a plain sum of them would miss.
    EXPECT_NE(hashString("ab", 800), hashString("ba", 800));
}

TEST(Logging, CategoriesByName)
{
    // Compares addresses: the same name must give the same category object, otherwise an appender
    // or level set through one call would not affect code that looks the category up again.
    EXPECT_EQ(&log4cpp::Category::getRoot(), &getCategory(ROOT_LOGGER_ID));
    EXPECT_EQ("game.Properties", getCategory("game.Properties").getName());
    EXPECT_EQ(&getCategory("game.Properties"), &getCategory("game.Properties"));
}
