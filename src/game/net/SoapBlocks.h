#pragma once

// Text carried in base64 blocks of the service messages, read and written the
// same way on both sides of a connection.

#include "game/net/GameEngineInfoInternet.h"
#include "soap/soapH.h"

namespace game {

// The longest text a peer's block may give; the rest is dropped.
constexpr size_t MAX_BLOCK_TEXT = GameEngineInfoInternet::MAX_TEXT_LENGTH;

// The text of a received block, up to its NUL, never beyond its size and at
// most maxLength characters.
inline String blockText(const xsd__base64Binary* block, size_t maxLength = MAX_BLOCK_TEXT)
{
    if (!block || !block->__ptr || block->__size <= 0)
        return String();
    const char* p = reinterpret_cast<const char*>(block->__ptr);
    size_t length = 0;
    while (length < static_cast<size_t>(block->__size) && length < maxLength && p[length] != '\0')
        ++length;
    return String(p, length);
}

// A block holding the text and its NUL, allocated in the context.
inline xsd__base64Binary* contextBlock(struct soap* soap, const String& s)
{
    xsd__base64Binary* block = soap_new_xsd__base64Binary(soap);
    soap_default_xsd__base64Binary(soap, block);
    block->__ptr = reinterpret_cast<unsigned char*>(soap_strdup(soap, s.c_str()));
    block->__size = static_cast<int>(s.size() + 1);
    return block;
}

} // namespace game
