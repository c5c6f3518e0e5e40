/*
 * Turns bytes into Base64 text and back. Encoding packs three bytes at a time into 24 bits and
 * looks up four letters; a shorter tail is padded. Both decoders share decodeGroups, which
 * collects four letter values, rebuilds the bytes and passes them to a sink. The sink decides
 * where they go and can end the decoding by returning false.
 */
#include "ot/Base64.h"

#include <string>

namespace ot {

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Calls sink(bytes, count) for every decoded group until sink refuses one.
template <class Sink>
void decodeGroups(const char* text, size_t length, Sink sink)
{
    // Holds the 6-bit values of the group being collected; skipped characters leave it untouched,
    // so a group may span line breaks.
    unsigned int quad[4];
    int have = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '=')
            break;
        const int v = valueOf(text[i]);
        if (v < 0)
            continue;
        quad[have++] = static_cast<unsigned int>(v);
        if (have == 4) {
            // "TWFu" gives 19, 22, 5, 46 and so the bytes 77, 97, 110; the casts cut off bits that
            // belong to the byte before.
            const unsigned char bytes[3] = {static_cast<unsigned char>((quad[0] << 2) | (quad[1] >> 4)),
                                            static_cast<unsigned char>((quad[1] << 4) | (quad[2] >> 2)),
                                            static_cast<unsigned char>((quad[2] << 6) | quad[3])};
            if (!sink(bytes, 3))
                return;
            have = 0;
        }
    }
    // A single left-over character carries only 6 bits, too few for a byte, and is dropped.
    if (have >= 2) {
        // The second byte is computed even when only one is passed on, so its input must be set.
        if (have == 2)
            quad[2] = 0;
        const unsigned char bytes[2] = {static_cast<unsigned char>((quad[0] << 2) | (quad[1] >> 4)),
                                        static_cast<unsigned char>((quad[1] << 4) | (quad[2] >> 2))};
        sink(bytes, static_cast<size_t>(have - 1));
    }
}

} // namespace

std::string Base64::encode(const unsigned char* data, size_t length)
{
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned int v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left: 77 gives the values 19 and 16, hence "TQ==".
    if (length - i == 1) {
        const unsigned int v = data[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        const unsigned int v = (data[i] << 16) | (data[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Base64::encode(const std::string& bytes)
{
    return encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Base64::decode(const std::string& text)
{
    std::string out;
    // Enough for the longest result: 7 characters give at most 5 bytes, 3 + 2.
    out.reserve(text.size() / 4 * 3 + 2);
    decodeGroups(text.data(), text.size(), [&out](const unsigned char* bytes, size_t count) {
        out.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    });
    return out;
}

size_t Base64::decode(const char* text, size_t length, unsigned char* out, size_t capacity)
{
    size_t written = 0;
    if (!text || !out)
        return 0;
    decodeGroups(text, length, [&](const unsigned char* bytes, size_t count) {
        // Written never exceeds capacity, so the subtraction cannot wrap. A group is stored whole
        // or not at all.
        if (capacity - written < count)
            return false;
        for (size_t i = 0; i < count; ++i)
            out[written++] = bytes[i];
        return true;
    });
    return written;
}

} // namespace ot
