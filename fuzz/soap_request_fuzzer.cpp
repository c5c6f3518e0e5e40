// libFuzzer target over the service's request parsing: each input is one
// HTTP request as a peer would send it. Its head is scanned as the server
// does before reading a body (the request made from the ids it finds must
// scan to the same ids); one that the server hands on (a POST with a sound
// length) is then read by the generated dispatcher with the server's limits. SetClientMove, the operation a peer calls most,
// takes its board text through the same block helper as the server and
// answers through the same context blocks; the other operations answer
// empty results.

#include "game/net/RequestHead.h"
#include "game/net/SoapBlocks.h"
#include "soap/vorlane.nsmap"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Input {
    const std::uint8_t* data;
    size_t size;
    size_t pos;
};

size_t inputRecv(struct soap* soap, char* buffer, size_t length)
{
    Input* in = static_cast<Input*>(soap->user);
    size_t n = in->size - in->pos < length ? in->size - in->pos : length;
    std::memcpy(buffer, in->data + in->pos, n);
    in->pos += n;
    return n;
}

int discardSend(struct soap*, const char*, size_t) { return SOAP_OK; }

} // namespace

int ns__SetClientMove(struct soap* soap, int, struct xsd__base64Binary* cBoard, char cMoveSquare, int, unsigned int,
                      int* dResult)
{
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    const String board = game::blockText(cBoard);
    if (board.size() > game::MAX_BLOCK_TEXT || board.find('\0') != String::npos)
        std::abort();
    if (cBoard && cBoard->__size > 0 && board.size() > static_cast<size_t>(cBoard->__size))
        std::abort();
    if (cMoveSquare == 'X' || cMoveSquare == 'O') {
        xsd__base64Binary* echo = game::contextBlock(soap, board);
        if (echo->__size != static_cast<int>(board.size() + 1) || echo->__ptr[board.size()] != '\0')
            std::abort();
        *dResult = 0;
    }
    return SOAP_OK;
}

int ns__GetServerMove(struct soap*, int, char, struct api__GetServerMoveResult& result)
{
    result.dResult = -3;
    return SOAP_OK;
}

int ns__SetClientGameEngineInfo(struct soap*, int, char, struct api__GameEngineInfoInternet*, int* dResult)
{
    if (dResult)
        *dResult = -3;
    return SOAP_OK;
}

int ns__GetServerGameEngineInfo(struct soap*, int, char, struct api__GameEngineInfoInternet& result)
{
    result.dResult = -3;
    return SOAP_OK;
}

int ns__SetClientAnimation(struct soap*, int, char, struct api__Animation*, int* dResult)
{
    if (dResult)
        *dResult = -3;
    return SOAP_OK;
}

int ns__GetServerAnimation(struct soap*, int, char, struct api__AnimationId*, struct api__Animation& result)
{
    result.dResult = -3;
    return SOAP_OK;
}

int ns__GetRequestedClientAnimation(struct soap*, int, char, struct api__AnimationId& result)
{
    result.dResult = -3;
    return SOAP_OK;
}

int ns__GetChatMessage(struct soap*, int, char, struct ns__GetChatMessageResponse& result)
{
    result.cMessage = nullptr;
    return SOAP_OK;
}

int ns__SetChatMessage(struct soap*, int, char, struct xsd__base64Binary* cMessage, int* dResult)
{
    if (game::blockText(cMessage).size() > game::MAX_BLOCK_TEXT)
        std::abort();
    if (dResult)
        *dResult = -3;
    return SOAP_OK;
}

int ns__StartGameSync(struct soap*, int, char, int, int, int, struct api__StartGameSyncResult& result)
{
    result.dResult = -3;
    return SOAP_OK;
}

namespace {

// Whether the server would hand the request to the runtime at all.
bool checkHead(const std::uint8_t* data, size_t size)
{
    const size_t scanned = size < game::REQUEST_HEAD_LIMIT ? size : game::REQUEST_HEAD_LIMIT;
    const game::RequestHead head = game::scanRequestHead(reinterpret_cast<const char*>(data), scanned);
    if (head.headerLength > scanned)
        std::abort();
    const bool servable = head.headerComplete && head.isServable(game::MAX_FACE_REQUEST_LENGTH);
    if (!head.knowsCaller())
        return servable;
    const std::string made = head.requestFromIds();
    const game::RequestHead again = game::scanRequestHead(made.data(), made.size());
    if (again.operation != head.operation || !again.knowsCaller() || !again.operationComplete)
        std::abort();
    for (int f = 0; f < game::RequestHead::FIELD_COUNT; ++f)
        if (again.has[f] != head.has[f] || (head.has[f] && again.values[f] != head.values[f]))
            std::abort();
    return servable;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (!checkHead(data, size))
        return 0;
    Input in{data, size, 0};
    struct soap soap;
    soap_init(&soap);
    soap_set_namespaces(&soap, namespaces);
    // The server's modes and limits (input read as a tree, a received
    // message's size, keep-alive requests).
    soap_set_mode(&soap, SOAP_XML_NOTYPE);
    soap_set_imode(&soap, SOAP_XML_TREE);
    soap.recv_maxlength = game::MAX_FACE_REQUEST_LENGTH;
    soap.max_keep_alive = 5;
    soap.user = &in;
    soap.frecv = inputRecv;
    soap.fsend = discardSend;
    soap_serve(&soap);
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
    return 0;
}
