// The head of a request: what its first bytes tell before the body is read.

#include <string>

#include <gtest/gtest.h>

#include "game/net/RequestHead.h"

using game::RequestHead;
using game::scanRequestHead;

namespace {

// Builds the start of a request as it arrives from the network: the envelope and its body are left
// open, so a scan must work on text that breaks off after content. The XML comment holds a decoy
// element that must not be taken for the operation, and the two namespace declarations use
// different quote characters so that both forms are read.
std::string request(const std::string& content, const std::string& header = "Content-Length: 100000\r\n",
                    const std::string& ns = "urn:vorlane")
{
    // The header argument has to end in its own line break. The "\r\n" after it then makes the
    // blank line that closes the HTTP header; with an empty header the Host line's break does that
    // job.
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + header +
           "\r\n<?xml version=\"1.0\"?><!-- a comment <ns:Other> --><SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns='" +
           ns + "'><SOAP-ENV:Body>" + content;
}

RequestHead scan(const std::string& text) { return scanRequestHead(text.data(), text.size()); }

} // namespace

TEST(RequestHead, TheOperationAndItsOwnIdsAreReadFromTheFirstBytes)
{
    struct Case {
        std::string text;
        RequestHead::Operation operation;
        // -1 is what value() gives for an id that is missing, doubled or unreadable.
        long long gameId, square, instanceId;
        bool knows;
    };
    // Sides travel as decimal character codes, so 79 is 'O' and 88 is 'X'. The caller is known
    // from a side together with a game id, or for chat from a side together with an instance id:
    // the chat case has no game id and still counts.
    const Case cases[] = {
        {request("<ns:SetClientMove><lGameId>42</lGameId><cBoard>TgA=</cBoard><cMoveSquare>79</cMoveSquare>"),
         RequestHead::SET_CLIENT_MOVE, 42, 79, -1, true},
        // Any order; a member of a nested value is not the operation's own.
        {request("<ns:SetClientGameEngineInfo><gameEngineInfo><cSquare>88</cSquare></gameEngineInfo>"
                 "<cSquare xsi:type=\"xsd:byte\"> 79 </cSquare><lGameId>-7</lGameId>"),
         RequestHead::SET_CLIENT_GAME_ENGINE_INFO, -7, 79, -1, true},
        {request("<ns:SetChatMessage><lVorlaneId>5</lVorlaneId><cSquare>88</cSquare><cMessage>"),
         RequestHead::SET_CHAT_MESSAGE, -1, 88, 5, true},
        // A member given twice, or not a plain number, is not known.
        {request("<ns:GetServerMove><lGameId>1</lGameId><lGameId>2</lGameId><cSquare>79</cSquare>"),
         RequestHead::GET_SERVER_MOVE, -1, 79, -1, false},
        {request("<ns:GetServerMove><lGameId>&#52;</lGameId><cSquare>99999999999</cSquare>"),
         RequestHead::GET_SERVER_MOVE, -1, -1, -1, false},
        // The square of a move is its cMoveSquare.
        {request("<ns:SetClientMove><lGameId>42</lGameId><cSquare>79</cSquare>"), RequestHead::SET_CLIENT_MOVE, 42, -1,
         -1, false},
        // Another namespace, or the ids cut off: nothing is known.
        {request("<ns:SetClientMove><lGameId>42</lGameId>", "", "urn:other"), RequestHead::UNKNOWN, -1, -1, -1, false},
        {request("<ns:SetClientMove><lGameId>42</lGa"), RequestHead::SET_CLIENT_MOVE, 42, -1, -1, false},
        {"POST / HTTP/1.1\r\nContent-Length: 10\r\n", RequestHead::UNKNOWN, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        // Labels a failure with the text from the body on. The last case has no body, and substr()
        // with npos would throw, so that one is shown from its start.
        SCOPED_TRACE(c.text.substr(c.text.find("Body>") == std::string::npos ? 0 : c.text.find("Body>")));
        const RequestHead head = scan(c.text);
        EXPECT_EQ(head.operation, c.operation);
        EXPECT_EQ(head.value(RequestHead::GAME_ID), c.gameId);
        EXPECT_EQ(head.value(RequestHead::SQUARE), c.square);
        EXPECT_EQ(head.value(RequestHead::INSTANCE_ID), c.instanceId);
        EXPECT_EQ(head.knowsCaller(), c.knows);
    }
}

TEST(RequestHead, TheHeaderGivesTheLengthAndTellsWhenTheHeadIsWhole)
{
    // The header name is in lower case here, since HTTP header names match in any case.
    const std::string text = request("<ns:GetServerMove><lGameId>1</lGameId>", "content-length: 1234\r\n");
    RequestHead head = scan(text);
    ASSERT_TRUE(head.headerComplete);
    EXPECT_EQ(head.contentLength, 1234);
    EXPECT_FALSE(head.chunked);
    // With the game id but no side yet, more bytes are worth waiting for, up to
    // REQUEST_HEAD_LIMIT, where the head counts as enough whatever is still missing.
    EXPECT_FALSE(head.isEnough(text.size()));
    EXPECT_TRUE(head.isEnough(game::REQUEST_HEAD_LIMIT));
    head = scan(text + "<cSquare>79</cSquare>");
    EXPECT_TRUE(head.isEnough(text.size()));
    // A body that is all here, or an element that is no operation, ends the head.
    const std::string whole = "POST / HTTP/1.1\nContent-Length: 4\n\nabcd";
    // Bare line feeds end the header lines too, and the 4 announced bytes are all present, so
    // waiting longer could bring nothing.
    EXPECT_TRUE(scan(whole).isEnough(whole.size()));
    // The runtime gets a POST whose length is one plain number within the limit.
    EXPECT_TRUE(scan(text).isServable(1234));
    // The limit is inclusive: a length of 1234 passes at 1234 and fails at 1233.
    EXPECT_FALSE(scan(text).isServable(1233));
    // In order: a method other than POST, digits followed by letters, a length beyond the limit,
    // and a length given twice, which is refused even though both values agree.
    const std::string refused[] = {
        "GET / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd",
        "POST / HTTP/1.1\r\nContent-Length: 53888888888888et\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 4\r\nContent-Length: 4\r\n\r\nabcd",
    };
    for (const std::string& r : refused)
        EXPECT_FALSE(scan(r).isServable(game::MAX_FACE_REQUEST_LENGTH)) << r;
    const std::string other = request("<ns:Flood>", "Transfer-Encoding: chunked\r\n");
    EXPECT_TRUE(scan(other).chunked);
    // A chunked request announces no length, so the field stays at -1.
    EXPECT_EQ(scan(other).contentLength, -1);
    EXPECT_TRUE(scan(other).isEnough(other.size()));
}

TEST(RequestHead, TheRequestMadeFromTheIdsCarriesThemAndNothingElse)
{
    // The 3000 filler bytes stand in an element that is never closed, so the operation is still
    // incomplete while its ids are already known.
    const RequestHead head =
        scan(request("<ns:StartGameSync><lVersionId>1</lVersionId><cSquare>79</cSquare><dGameType>2</dGameType>"
                     "<lGameId>77</lGameId><lVorlaneId>9</lVorlaneId><junk>" +
                     std::string(3000, 'J')));
    ASSERT_TRUE(head.knowsCaller());
    const std::string made = head.requestFromIds();
    EXPECT_EQ(made.find("JJ"), std::string::npos);
    // Scanning the made request again shows that it stands on its own: its operation is closed,
    // unlike in the text it came from.
    const RequestHead again = scan(made);
    EXPECT_TRUE(again.operationComplete);
    EXPECT_TRUE(again.isEnough(made.size()));
    EXPECT_EQ(again.operation, RequestHead::START_GAME_SYNC);
    for (int f = 0; f < RequestHead::FIELD_COUNT; ++f)
        EXPECT_EQ(again.value(static_cast<RequestHead::Field>(f)), head.value(static_cast<RequestHead::Field>(f)));
    // The announced length must equal the bytes after the header, or a reader would wait for more
    // or stop too early.
    EXPECT_EQ(again.contentLength, static_cast<long long>(made.size() - again.headerLength));
    // Without an operation there is nothing to build, and the result is empty.
    EXPECT_EQ(RequestHead().requestFromIds(), "");
}
