/*
 * Reads just enough of a possibly incomplete HTTP request to tell which service operation is
 * called and by whom. scanRequestHead first looks for the end of the header, then walks the XML
 * body for the operation element and the integer ids inside it. It keeps no state between calls,
 * so a caller that has received more bytes scans again from the start, and isEnough tells when
 * further bytes are no longer needed. From the ids found, requestFromIds can build a small request
 * for the same operation.
 */
#include "game/net/RequestHead.h"

#include <cstring>

namespace game {

namespace {

const char* const SERVICE_NAMESPACE = "urn:vorlane";

// A slice of the scanned buffer. It owns nothing and is not null-terminated, so it is valid only
// as long as the buffer and must be compared by length.
struct Text {
    const char* p = nullptr;
    size_t n = 0;
    bool is(const char* s) const { return std::strlen(s) == n && (n == 0 || std::memcmp(p, s, n) == 0); }
};

// The position of a name is its RequestHead::Operation value, because the scanner casts the index
// to the enum; both orders must stay the same.
const char* const OPERATION_NAMES[] = {
    "SetClientMove",      "GetServerMove",      "SetClientGameEngineInfo",     "GetServerGameEngineInfo",
    "SetClientAnimation", "GetServerAnimation", "GetRequestedClientAnimation", "GetChatMessage",
    "SetChatMessage",     "StartGameSync"};
const int OPERATION_COUNT = sizeof(OPERATION_NAMES) / sizeof(OPERATION_NAMES[0]);

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Changes ASCII letters only, whatever the locale, which suits HTTP header names.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(const char* p, size_t n, const char* prefix)
{
    const size_t m = std::strlen(prefix);
    if (n < m)
        return false;
    for (size_t i = 0; i < m; ++i)
        if (lower(p[i]) != lower(prefix[i]))
            return false;
    return true;
}

bool containsNoCase(const char* p, size_t n, const char* word)
{
    const size_t m = std::strlen(word);
    // Written as i + m <= n because n - m would wrap round for a text shorter than the word.
    for (size_t i = 0; i + m <= n; ++i)
        if (startsWithNoCase(p + i, n - i, word))
            return true;
    return false;
}

// A decimal integer with optional sign and surrounding blanks, within 32 bits.
bool parseInteger(const char* p, size_t n, long long& value)
{
    size_t i = 0;
    while (i < n && isSpace(p[i]))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        negative = p[i++] == '-';
    // Remembers where the digits begin, so that an empty text or a lone sign is rejected below.
    const size_t first = i;
    long long v = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9') {
        v = v * 10 + (p[i++] - '0');
        // Stopping at this bound inside the loop keeps a long row of digits from overflowing. The
        // bound is one above the positive maximum so that -2147483648 can pass; +2147483648 gets
        // through here and fails the final range test.
        if (v > 2147483648LL)
            return false;
    }
    if (i == first)
        return false;
    while (i < n && isSpace(p[i]))
        ++i;
    // Whatever follows the number and its blanks spoils it: "12 3" is no integer.
    if (i != n)
        return false;
    value = negative ? -v : v;
    return value >= -2147483648LL && value <= 2147483647LL;
}

// Finds the blank line that ends the header and reads the fields that decide how the body is
// measured. Until that line has arrived, head is left untouched.
void scanHeader(const char* data, size_t size, RequestHead& head)
{
    size_t end = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n')
            continue;
        // The blank line may end in a bare LF or in CR LF. For "\r\n\r\n" with the first LF at
        // index 20, the end is 23, the index of the first body byte.
        if (i + 1 < size && data[i + 1] == '\n') {
            end = i + 2;
            break;
        }
        if (i + 2 < size && data[i + 1] == '\r' && data[i + 2] == '\n') {
            end = i + 3;
            break;
        }
    }
    if (end == 0)
        return;
    head.headerComplete = true;
    head.headerLength = end;
    head.post = size >= 5 && std::memcmp(data, "POST ", 5) == 0;
    for (size_t line = 0; line < end;) {
        size_t next = line;
        while (next < end && data[next] != '\n')
            ++next;
        const char* p = data + line;
        const size_t n = next - line;
        if (startsWithNoCase(p, n, "content-length:")) {
            long long length = -1;
            size_t skip = std::strlen("content-length:");
            size_t m = n - skip;
            if (m > 0 && p[skip + m - 1] == '\r')
                --m;
            // Only one Content-Length is accepted. A second one, even with the same number, or one
            // that is negative or not a number clears lengthValid for good, while a length already
            // read is kept.
            if (head.contentLength < 0 && head.lengthValid && parseInteger(p + skip, m, length) && length >= 0)
                head.contentLength = length;
            else
                head.lengthValid = false;
        } else if (startsWithNoCase(p, n, "transfer-encoding:") && containsNoCase(p, n, "chunked")) {
            head.chunked = true;
        }
        line = next + 1;
    }
}

struct Declaration {
    Text prefix;
    Text uri;
};

// The XML of the body, as far as it was received.
class BodyScanner {
public:
    BodyScanner(const char* data, size_t size, RequestHead& result) : p(data), end(data + size), head(result) {}

    // Walks the tags and counts the open elements in depth: the envelope opens at 0, Body at 1,
    // the operation at 2 and its parameters at 3. A tag that is cut off ends the walk, and what
    // was found before it stays in head.
    void run()
    {
        int depth = 0;
        bool inBody = false;
        int field = -1;
        while (p < end) {
            // Text between tags is jumped over; only readValue looks at it.
            const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
            if (!lt)
                return;
            p = lt + 1;
            if (p >= end)
                return;
            if (*p == '?' || *p == '!') {
                if (!skipSpecial())
                    return;
                continue;
            }
            const bool closing = *p == '/';
            if (closing)
                ++p;
            Text name, prefix;
            bool selfClosing = false;
            if (!readTag(name, prefix, selfClosing, !closing))
                return;
            if (closing) {
                --depth;
                // The depth was just lowered, so 2 means that the operation element itself closed.
                // All its parameters have been seen by then.
                if (inBody && depth == 2 && head.operation != RequestHead::UNKNOWN) {
                    head.operationComplete = true;
                    return;
                }
                continue;
            }
            if (depth == 1 && name.is("Body")) {
                inBody = !selfClosing;
            } else if (inBody && depth == 2) {
                // The first element of the body names the operation.
                for (int i = 0; i < OPERATION_COUNT; ++i)
                    if (name.is(OPERATION_NAMES[i]) && resolves(prefix, SERVICE_NAMESPACE))
                        head.operation = static_cast<RequestHead::Operation>(i);
                // Set even when no name matched, so that the caller can tell a foreign operation
                // from a body that has not arrived yet.
                decided = true;
                if (head.operation == RequestHead::UNKNOWN)
                    return;
                if (selfClosing) {
                    head.operationComplete = true;
                    return;
                }
            } else if (inBody && depth == 3 && prefix.n == 0) {
                field = fieldOf(name);
                if (field >= 0 && !selfClosing)
                    readValue(field);
                else if (field >= 0)
                    invalidate(field);
            }
            if (!selfClosing)
                ++depth;
        }
    }

    bool decided = false;

private:
    // Skips a comment, a CDATA section or another special tag. The first two need their own end
    // marks because they may contain '<' and '>'. Returns false if the end has not been received.
    bool skipSpecial()
    {
        const char* close = nullptr;
        if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0)
            close = find("-->");
        else if (end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0)
            close = find("]]>");
        else
            close = find(">");
        if (!close)
            return false;
        p = close;
        return true;
    }

    // Returns the place just behind the match, or null if the text does not occur in the bytes
    // received.
    const char* find(const char* s)
    {
        const size_t m = std::strlen(s);
        for (const char* q = p; q + m <= end; ++q)
            if (std::memcmp(q, s, m) == 0)
                return q + m;
        return nullptr;
    }

    // The tag's name, split at its colon, and its namespace declarations; p
    // ends after the '>'.
    bool readTag(Text& name, Text& prefix, bool& selfClosing, bool withAttributes)
    {
        const char* start = p;
        while (p < end && !isSpace(*p) && *p != '>' && *p != '/')
            ++p;
        // The name runs up to the last byte received, so more of it may follow and it must not be
        // used.
        if (p >= end)
            return false;
        split(start, static_cast<size_t>(p - start), prefix, name);
        while (p < end && *p != '>') {
            if (*p == '/') {
                selfClosing = true;
                ++p;
                continue;
            }
            if (isSpace(*p)) {
                ++p;
                continue;
            }
            const char* attribute = p;
            while (p < end && *p != '=' && *p != '>' && !isSpace(*p))
                ++p;
            Text attributeName{attribute, static_cast<size_t>(p - attribute)};
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end || *p != '=')
                continue;
            ++p;
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            const char* value = p;
            // The value is read up to its matching quote, so a '>' or '/' inside it does not end
            // the tag.
            while (p < end && *p != quote)
                ++p;
            if (p >= end)
                return false;
            Text uri{value, static_cast<size_t>(p - value)};
            ++p;
            // A slash closes the element only at the end of the tag, so one that is followed by an
            // attribute is forgotten.
            selfClosing = false;
            if (withAttributes)
                declare(attributeName, uri);
        }
        if (p >= end)
            return false;
        ++p;
        return true;
    }

    static void split(const char* s, size_t n, Text& prefix, Text& name)
    {
        const char* colon = static_cast<const char*>(std::memchr(s, ':', n));
        if (colon) {
            prefix = Text{s, static_cast<size_t>(colon - s)};
            name = Text{colon + 1, n - static_cast<size_t>(colon - s) - 1};
        } else {
            prefix = Text{s, 0};
            name = Text{s, n};
        }
    }

    // Records a namespace declaration and ignores other attributes. "xmlns" is stored with an
    // empty prefix and "xmlns:ns" with "ns". Declaring a prefix again replaces its address.
    void declare(const Text& attribute, const Text& uri)
    {
        Text prefix;
        if (attribute.is("xmlns"))
            prefix = Text{attribute.p, 0};
        else if (attribute.n > 6 && std::memcmp(attribute.p, "xmlns:", 6) == 0)
            prefix = Text{attribute.p + 6, attribute.n - 6};
        else
            return;
        for (int i = 0; i < count; ++i)
            if (declarations[i].prefix.n == prefix.n &&
                std::memcmp(declarations[i].prefix.p, prefix.p, prefix.n) == 0) {
                declarations[i].uri = uri;
                return;
            }
        // When the table is full a new prefix is not stored, and an operation that uses it then
        // does not resolve.
        if (count < MAX_DECLARATIONS)
            declarations[count++] = Declaration{prefix, uri};
    }

    // Tells whether the prefix stands for the given namespace. The prefix itself is free to
    // choose; one that was not declared matches nothing.
    bool resolves(const Text& prefix, const char* uri) const
    {
        for (int i = 0; i < count; ++i)
            if (declarations[i].prefix.n == prefix.n &&
                (prefix.n == 0 || std::memcmp(declarations[i].prefix.p, prefix.p, prefix.n) == 0))
                return declarations[i].uri.is(uri);
        return false;
    }

    // Maps a parameter name to its field, or -1 if it is of no interest. The answer depends on the
    // operation, so head.operation must be set first: the square is cMoveSquare in SET_CLIENT_MOVE
    // and cSquare elsewhere.
    int fieldOf(const Text& name) const
    {
        const RequestHead::Operation op = head.operation;
        const bool chat = op == RequestHead::GET_CHAT_MESSAGE || op == RequestHead::SET_CHAT_MESSAGE;
        const bool start = op == RequestHead::START_GAME_SYNC;
        if (name.is("lGameId") && !chat)
            return RequestHead::GAME_ID;
        if (name.is(op == RequestHead::SET_CLIENT_MOVE ? "cMoveSquare" : "cSquare"))
            return RequestHead::SQUARE;
        if (name.is("lVorlaneId") && (chat || start))
            return RequestHead::INSTANCE_ID;
        if (name.is("lVersionId") && start)
            return RequestHead::VERSION_ID;
        if (name.is("dGameType") && start)
            return RequestHead::GAME_TYPE;
        return -1;
    }

    // Leaves the field marked as seen, so a later copy of it cannot bring the value back.
    void invalidate(int field)
    {
        head.has[field] = false;
        seen[field] = true;
    }

    // Takes the integer between p and the next tag without moving p. A field that appears twice
    // loses its value: after 5 and then 6, neither is used.
    void readValue(int field)
    {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        // Without the next '<' the number may be cut off, 12 being the start of 123, so the field
        // is left open for a scan with more bytes.
        if (!lt)
            return;
        long long value = 0;
        if (seen[field] || !parseInteger(p, static_cast<size_t>(lt - p), value)) {
            invalidate(field);
            return;
        }
        seen[field] = true;
        head.has[field] = true;
        head.values[field] = value;
    }

    static const int MAX_DECLARATIONS = 16;
    const char* p;
    const char* end;
    RequestHead& head;
    Declaration declarations[MAX_DECLARATIONS];
    int count = 0;
    bool seen[RequestHead::FIELD_COUNT] = {};
};

} // namespace

const char* RequestHead::operationName(Operation operation)
{
    return operation >= 0 && operation < OPERATION_COUNT ? OPERATION_NAMES[operation] : nullptr;
}

// Tells whether the ids that identify the caller of this operation are all present. Chat calls
// name an instance and a square, a game start needs all five fields, and the other operations need
// the game and the square.
bool RequestHead::knowsCaller() const
{
    switch (operation) {
    case UNKNOWN: return false;
    case GET_CHAT_MESSAGE:
    case SET_CHAT_MESSAGE: return has[INSTANCE_ID] && has[SQUARE];
    case START_GAME_SYNC: return has[VERSION_ID] && has[SQUARE] && has[GAME_TYPE] && has[GAME_ID] && has[INSTANCE_ID];
    default: return has[GAME_ID] && has[SQUARE];
    }
}

// Tells whether receiving can stop after the given number of bytes: the limit is reached, the
// caller is known, the operation is complete or the whole body is there. With a header of 200
// bytes and a Content-Length of 500, the last case holds from 700 bytes on.
bool RequestHead::isEnough(size_t scanned) const
{
    if (scanned >= REQUEST_HEAD_LIMIT)
        return true;
    if (!headerComplete)
        return false;
    if (knowsCaller() || operationComplete)
        return true;
    return contentLength >= 0 && scanned >= headerLength + static_cast<size_t>(contentLength);
}

// Builds a complete request that carries only the ids found, or returns an empty string for an
// operation without a name. The values are integers, so they need no XML escaping.
std::string RequestHead::requestFromIds() const
{
    const char* name = operationName(operation);
    if (!name)
        return std::string();
    static const Field order[] = {VERSION_ID, INSTANCE_ID, GAME_ID, SQUARE, GAME_TYPE};
    std::string fields;
    for (Field field : order) {
        // A missing or invalid field is left out and not sent as zero. Game 7 and square 88 in
        // GET_SERVER_MOVE give <lGameId>7</lGameId><cSquare>88</cSquare>.
        if (!has[field])
            continue;
        const char* member = field == VERSION_ID            ? "lVersionId"
                             : field == INSTANCE_ID         ? "lVorlaneId"
                             : field == GAME_ID             ? "lGameId"
                             : field == GAME_TYPE           ? "dGameType"
                             : operation == SET_CLIENT_MOVE ? "cMoveSquare"
                                                            : "cSquare";
        fields += std::string("<") + member + ">" + std::to_string(values[field]) + "</" + member + ">";
    }
    // A move's operation looks at its board before its ids.
    if (operation == SET_CLIENT_MOVE)
        fields += "<cBoard></cBoard>";
    const std::string body = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
                                         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                         "xmlns:ns=\"") +
                             SERVICE_NAMESPACE + "\"><SOAP-ENV:Body><ns:" + name + ">" + fields + "</ns:" + name +
                             "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Scans the bytes received so far. The buffer need not be null-terminated, and the scanner stores
// only numbers and flags in the result, no pointers into the buffer.
RequestHead scanRequestHead(const char* data, size_t size)
{
    RequestHead head;
    scanHeader(data, size, head);
    // Without the end of the header it is not known where the body begins.
    if (!head.headerComplete)
        return head;
    BodyScanner body(data + head.headerLength, size - head.headerLength, head);
    body.run();
    // An element that is no operation of the service ends the scan.
    if (body.decided && head.operation == RequestHead::UNKNOWN)
        head.operationComplete = true;
    return head;
}

} // namespace game
