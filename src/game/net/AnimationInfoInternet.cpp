/*
 * Carries a FLIC animation between two programs over SOAP. The sending side reads a local file,
 * keeps it as Base64 text and fills the SOAP structure from it; the receiving side builds the
 * object from such a structure and can store the animation. What comes from the peer is checked on
 * the way: the length of the data when it is taken over, then the file name, the download setting
 * and the decoded content before anything is written to the received faces folder.
 */
#include "game/net/AnimationInfoInternet.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <log4cpp/Category.hh>

#include "flic/FliFormat.h"
#include "game/GameConfig.h"
#include "ot/Base64.h"
#include "ot/Thread.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"
#include "ot/io/IOException.h"
#include "soap/soapH.h"

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("graphic.AnimationInfoInternet");
    return category;
}

const int ATTEMPTS = 3;
// The pause follows each failed attempt but the last, so three failures hold up the calling thread
// for 600 ms besides the reading itself.
const long RETRY_MILLIS = 300;
// Read and encoded a piece at a time (a multiple of three bytes, so the
// pieces' texts join into the file's), so that the whole file is never held
// beside its text.
const size_t PIECE = 3 * 64 * 1024;

String readWhole(const String& sFileName)
{
    // The deleter closes the file on every way out, including the exceptions below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(sFileName.c_str(), "rb"), &std::fclose);
    if (!file)
        throw ot::io::IOException("cannot open " + sFileName);
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        throw ot::io::IOException("cannot seek " + sFileName);
    const long length = std::ftell(file.get());
    if (length < 0)
        throw ot::io::IOException("cannot size " + sFileName);
    std::rewind(file.get());
    const size_t n = static_cast<size_t>(length);
    String text;
    // Base64 needs four characters for each started group of three bytes: 10 bytes give 4 * (12 /
    // 3) = 16. Reserving them at once avoids regrowing a large string.
    text.reserve(4 * ((n + 2) / 3));
    std::vector<unsigned char> bytes(std::min(n, PIECE));
    size_t total = 0;
    // A file of 200000 bytes takes two rounds, 196608 bytes and then 3392. Only the last piece may
    // have a length that is no multiple of three.
    while (total < n) {
        const size_t want = std::min(PIECE, n - total);
        size_t got = 0;
        // fread may deliver less than asked for, so the piece is filled up before encoding; a
        // short piece in the middle would put padding inside the text.
        while (got < want) {
            const size_t read = std::fread(bytes.data() + got, 1, want - got, file.get());
            if (read == 0)
                break;
            got += read;
        }
        if (got == 0)
            break;
        total += got;
        text += ot::Base64::encode(bytes.data(), got);
        logger().debug(format("AnimationInfoInternet(), reading file: %s, chunk length: %s, summary length: %s",
                              sFileName, std::to_string(got), std::to_string(total)));
        if (got < want)
            break;
    }
    return text;
}

// The copy belongs to the soap context and is freed with it, so nobody deletes it by hand.
char* copyToContext(struct soap* soap, const String& s) { return soap_strdup(soap, s.c_str()); }

} // namespace

AnimationInfoInternet::AnimationInfoInternet(INT dType, LONG lUniqueId, const ot::RefPtr<AnimationInfo>& info)
    : animationType(dType), uniqueId(lUniqueId)
{
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        try {
            if (!info)
                throw ot::io::IOException("no animation info");
            fileName = info->getFileName();
            playMode = info->getPlayMode();
            data = readWhole(fileName);
            formatCode = AnimationInfo::getAnimationFormat(fileName);
            return;
        } catch (const ot::io::IOException& e) {
            logger().error(format("Error in AnimationInfoInternet(), IOException exception, attempt: %d, reason: %s",
                                  attempt, e.toString()));
            // A missing info will not appear by waiting, so it fails at once; other errors are
            // passed on after the third attempt. An object made this way therefore has its file's
            // data.
            if (attempt == ATTEMPTS - 1 || !info)
                throw;
        } catch (...) {
            logger().error(format("Error in AnimationInfoInternet(), unknown exception, attempt: %d", attempt));
            if (attempt == ATTEMPTS - 1 || !info)
                throw;
        }
        ot::Thread::sleep(RETRY_MILLIS);
    }
}

AnimationInfoInternet::AnimationInfoInternet(const api__Animation* animation)
{
    // The structure was filled by the peer, so each pointer in it may be null; the matching fields
    // then keep their initial values.
    if (!animation)
        return;
    if (animation->animFileName)
        fileName = animation->animFileName;
    formatCode = animation->dFormat;
    playMode = animation->dPlayMode;
    if (animation->cData && animation->cData->__ptr && animation->cData->__size > 0) {
        const char* p = reinterpret_cast<const char*>(animation->cData->__ptr);
        size_t size = static_cast<size_t>(animation->cData->__size);
        size_t length = 0;
        // fillAnimation counts the closing null in the size, so four characters arrive with size 5
        // and the scan stops at 4. Data without a null ends at the stated size.
        while (length < size && p[length] != '\0')
            ++length;
        if (length <= MAX_DATA_LENGTH)
            data.assign(p, length);
        else
            logger().error("Error in AnimationInfoInternet(), received data too long, dropped");
    }
    if (animation->id) {
        animationType = animation->id->dType;
        uniqueId = animation->id->lUniqueId;
    }
}

AnimationInfoInternet::~AnimationInfoInternet() = default;

void AnimationInfoInternet::fillAnimation(struct soap* soap, api__Animation* animation, bool bCopyData) const
{
    // Gives every member a defined value first, including those not set below.
    soap_default_api__Animation(soap, animation);
    animation->animFileName = copyToContext(soap, fileName);
    animation->dFormat = formatCode;
    animation->dPlayMode = playMode;
    animation->cData = soap_new_xsd__base64Binary(soap);
    soap_default_xsd__base64Binary(soap, animation->cData);
    // Without a copy the structure points into this object, which must then stay alive and
    // unchanged until the message has been sent.
    animation->cData->__ptr = bCopyData ? reinterpret_cast<unsigned char*>(copyToContext(soap, data))
                                        : reinterpret_cast<unsigned char*>(const_cast<char*>(data.c_str()));
    // One more than the text, so that its closing null is sent too.
    animation->cData->__size = static_cast<int>(data.size() + 1);
    animation->id = soap_new_api__AnimationId(soap);
    soap_default_api__AnimationId(soap, animation->id);
    animation->id->dType = animationType;
    animation->id->lUniqueId = uniqueId;
}

bool AnimationInfoInternet::isSafeFileName(const String& sName)
{
    // Refuses absolute paths of both styles, and any colon, which also rules out drive letters.
    if (sName.empty() || sName[0] == '/' || sName[0] == '\\' || sName.find(':') != String::npos)
        return false;
    size_t start = 0;
    // Goes through the name part by part, with either slash as separator. "faces/../x.flc" fails
    // at its second part, while "a..b.flc" passes because only a whole part equal to ".." counts.
    // After a trailing slash the last part is empty, which compare accepts.
    while (start <= sName.size()) {
        size_t end = sName.find_first_of("/\\", start);
        if (end == String::npos)
            end = sName.size();
        if (sName.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

String AnimationInfoInternet::receivedFileName(const String& sPeerName)
{
    const size_t MAX_NAME = 64;
    if (!isSafeFileName(sPeerName))
        return String();
    // The peer's folders are dropped: "faces/Bob.FLC" becomes "Bob.FLC" in the received faces
    // folder. Names that differ only in their folder thus share one file.
    const size_t slash = sPeerName.find_last_of("/\\");
    const String name = slash == String::npos ? sPeerName : sPeerName.substr(slash + 1);
    // Five characters are the least for one character and the suffix. The check also protects the
    // subtraction of 4 below, which would wrap around for a shorter name.
    if (name.size() < 5 || name.size() > MAX_NAME || name[0] == '.')
        return String();
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return String();
    String suffix = name.substr(name.size() - 4);
    // Only the copy of the suffix is lowered for the comparison; the file keeps the peer's
    // spelling.
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix != ".flc" && suffix != ".fli")
        return String();
    return String(RECEIVED_FACES_FOLDER) + "/" + name;
}

bool AnimationInfoInternet::isAcceptedFlic(const String& bytes)
{
    return !bytes.empty() && FLI_Check(bytes.data(), bytes.size()) == FLI_OK;
}

bool AnimationInfoInternet::isAcceptedFlicFile(const String& sFileName)
{
    std::ifstream in(sFileName, std::ios::binary);
    if (!in)
        return false;
    // Reads the file in binary and whole, since the check needs all its bytes.
    String bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return isAcceptedFlic(bytes);
}

BOOL AnimationInfoInternet::storeFile() const
{
    try {
        // A peer names the file: only a plain FLIC name, flat in the received
        // faces folder, and only while downloads are allowed.
        const String target = receivedFileName(fileName);
        if (!game::GameConfig::isDownloadAnimations() || target.empty()) {
            logger().error(format("Error in AnimationInfoInternet::storeFile(), refused file name: %s", fileName));
            return 0;
        }
        // Decoded and checked before the folder is created, so refused content leaves nothing on
        // the disk.
        const String bytes = ot::Base64::decode(data);
        if (!isAcceptedFlic(bytes)) {
            logger().error(
                format("Error in AnimationInfoInternet::storeFile(), not a whole FLIC animation: %s", fileName));
            return 0;
        }
        ot::io::File folder(RECEIVED_FACES_FOLDER);
        if (!folder.exists() && !folder.mkdirs())
            throw ot::io::IOException(String("cannot create ") + RECEIVED_FACES_FOLDER);
        // A link in the folder is not the peer's to write through.
        struct stat st;
        // lstat looks at the link itself, where stat would follow it and report its target. A
        // failing lstat, as for a name not yet in use, lets the storing go on.
        if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            throw ot::io::IOException("a link stands in the place of " + target);
        // Durable and whole, kept only when it reads back as an animation.
        ot::io::writeFileAtomic(target, bytes, [](const std::string& temporary) {
            // An empty text accepts the temporary file; any other text is the reason for refusing
            // it, and the target is not replaced.
            return isAcceptedFlicFile(temporary) ? String() : String("no whole FLIC animation");
        });
        return 1;
    } catch (const ot::io::IOException& e) {
        logger().error(
            format("Error in AnimationInfoInternet::storeFile(), %s, storing failed", e.getDescription().c_str()));
        return 0;
    } catch (...) {
        logger().error("Error in AnimationInfoInternet::storeFile(), unknown exception, storing failed");
        return 0;
    }
}

} // namespace graphics
