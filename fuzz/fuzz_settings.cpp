// libFuzzer target: arbitrary bytes as the settings file.
//
// Whatever the bytes, loading must not crash, hang or leak, and what a save would then write must be
// well-formed XML (judged by libxml2 on its own) that reads back and writes again byte for byte. A
// text the reader accepts must be one libxml2 accepts too, and its written form must read back and
// write again byte for byte before any parameter is written into it. The reader leaves libxml2's
// error handlers as it found them.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <libxml/parser.h>

#include "ofLog.h"
#include "ofXml.h"
#include "soundmesh_parameters.h"

namespace {
void ignoreLibxmlError(void*, const char*, ...) {}

bool libxmlAccepts(const std::string& text) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "settings.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    xmlFreeDoc(doc);
    return true;
}

void require(bool condition) {
    if (!condition) std::abort();
}

// The text written reads back into a document that writes the same text.
void requireRoundTrip(const std::string& written) {
    require(libxmlAccepts(written));
    ofXml again;
    require(again.loadFromBuffer(written));
    require(again.toString() == written);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ofSetLogLevel(OF_LOG_SILENT);
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, ignoreLibxmlError);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Load, as the panel does at start-up.
    ofXml xml;
    const bool read = xml.loadFromBuffer(text);
    require(xmlGenericError == ignoreLibxmlError && xmlStructuredError == nullptr);
    if (read) {
        require(libxmlAccepts(text));
        requireRoundTrip(xml.toString());
    }
    PanelParameters params;
    xml.deserialize(params.panel);

    // Save over the same document.
    xml.serialize(params.panel);
    requireRoundTrip(xml.toString());
    return 0;
}
