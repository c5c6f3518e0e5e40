#pragma once

// What the first bytes of a service request tell before its body is read:
// the HTTP header, the operation and the ids that decide whether the caller
// is heard at all. Plain text scanning of a bounded buffer.

#include <cstddef>
#include <string>

namespace game {

// The most a request's head may take: its HTTP header and the start of the
// body, where every operation names its game or instance and side.
constexpr size_t REQUEST_HEAD_LIMIT = 8 * 1024;

// The biggest body a peer sends: a face transfer, whose text (at most
// AnimationInfoInternet::MAX_DATA_LENGTH Base64 characters and a NUL) goes
// once more Base64 encoded, plus the file name and the envelope.
constexpr size_t FACE_DATA_WIRE_LENGTH = 4 * ((8 * 1024 * 1024 + 1 + 2) / 3);
constexpr size_t MAX_FACE_REQUEST_LENGTH = FACE_DATA_WIRE_LENGTH + 32 * 1024;
// The body of any other request: the longest is a player description of
// eight texts of up to 1000 characters, each escaped to at most 6 bytes.
constexpr size_t MAX_SMALL_REQUEST_LENGTH = 64 * 1024;

struct RequestHead {
    enum Operation {
        UNKNOWN = -1,
        SET_CLIENT_MOVE,
        GET_SERVER_MOVE,
        SET_CLIENT_GAME_ENGINE_INFO,
        GET_SERVER_GAME_ENGINE_INFO,
        SET_CLIENT_ANIMATION,
        GET_SERVER_ANIMATION,
        GET_REQUESTED_CLIENT_ANIMATION,
        GET_CHAT_MESSAGE,
        SET_CHAT_MESSAGE,
        START_GAME_SYNC
    };
    // The integer members of an operation that the head reads.
    enum Field { GAME_ID, SQUARE, INSTANCE_ID, VERSION_ID, GAME_TYPE, FIELD_COUNT };

    // Whether the header has ended within the bytes scanned.
    bool headerComplete = false;
    size_t headerLength = 0;
    // Whether the request line is a POST.
    bool post = false;
    // -1 when the header gives none.
    long long contentLength = -1;
    // False when a length is given that is not one plain number, or twice.
    bool lengthValid = true;
    bool chunked = false;
    Operation operation = UNKNOWN;
    // Whether the body's scanned bytes reached the operation's end tag.
    bool operationComplete = false;
    bool has[FIELD_COUNT] = {};
    long long values[FIELD_COUNT] = {};

    // The field, or `fallback` when the head has none.
    long long value(Field field, long long fallback = -1) const { return has[field] ? values[field] : fallback; }
    // Whether the operation and every field it is judged by were read.
    bool knowsCaller() const;
    // Whether nothing more of the head is needed: the caller is known, the
    // body is all here, or the header cannot end within the limit.
    bool isEnough(size_t scanned) const;
    // Whether the runtime may read the request: a POST whose length, if
    // given, is well-formed and at most `limit` bytes.
    bool isServable(size_t limit) const
    {
        return post && lengthValid && (contentLength < 0 || static_cast<size_t>(contentLength) <= limit);
    }
    // The element name of an operation ("SetClientMove"), or null.
    static const char* operationName(Operation operation);
    // A whole request of the operation that carries only the fields read
    // (and an empty board for a move), so that the operation can answer
    // from them; empty when the operation is unknown.
    std::string requestFromIds() const;
};

// Scans the first `size` bytes of a request. Members of the operation count
// only as its own children, in any order; a member given twice, or one whose
// text is not a plain integer, counts as missing.
RequestHead scanRequestHead(const char* data, size_t size);

} // namespace game
