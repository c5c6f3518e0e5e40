#pragma once

#include <string>

// XML that costs far more to parse than its size: one internal entity of
// entityBytes characters referenced refs times inside the attribute of an
// element named element under root. A few hundred KB expand to gigabytes.
inline std::string entityBomb(const std::string& root, const std::string& element,
                              size_t entityBytes = 200 * 1024, int refs = 900)
{
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [<!ENTITY e \"" +
                       std::string(entityBytes, 'A') + "\">]>\n<" + root + "><" + element +
                       " name=\"";
    for (int i = 0; i < refs; ++i)
        text += "&e;";
    return text + "\"/></" + root + ">\n";
}

// A DOCTYPE that names an external entity.
inline std::string externalEntity(const std::string& root, const std::string& element)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root +
           " [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<" + root + "><" + element +
           " name=\"&x;\"/></" + root + ">\n";
}
