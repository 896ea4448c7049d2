#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "ofXml.h"
#include "ofXmlFormat.h"

namespace {

// Network access, external entities and document-type loading stay off (no XML_PARSE_NOENT,
// XML_PARSE_DTDLOAD or XML_PARSE_HUGE: libxml2's default limits on entity expansion and nesting
// apply). White space text is kept. Messages come through ErrorCapture, never to stderr.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;

// While alive, takes libxml2's error channels of this thread (structured and generic), keeping the
// first message that fails the read; the previous handlers come back afterwards.
class ErrorCapture {
public:
    ErrorCapture()
        : structured(xmlStructuredError), structuredContext(xmlStructuredErrorContext),
          generic(xmlGenericError), genericContext(xmlGenericErrorContext) {
        xmlSetStructuredErrorFunc(this, onError);
        xmlSetGenericErrorFunc(this, onGeneric);
    }
    ~ErrorCapture() {
        xmlSetStructuredErrorFunc(structuredContext, structured);
        xmlSetGenericErrorFunc(genericContext, generic);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // The first error that fails the read ("" when none did).
    std::string failure() const { return oneLine(failing); }
    // Why libxml2 read no document: the first such error, or failing that what it printed unstructured.
    std::string reasonForNoDocument() const {
        const std::string reason = oneLine(failing.empty() ? unstructured : failing);
        return reason.empty() ? "not well-formed" : reason;
    }

private:
    xmlStructuredErrorFunc structured;
    void* structuredContext;
    xmlGenericErrorFunc generic;
    void* genericContext;
    std::string failing;
    std::string unstructured;

    // Errors fail the read; warnings do too when they are about an undeclared entity (libxml2 reads
    // it as nothing in an attribute value). Namespace errors leave the document well-formed XML.
    static void onError(void* self, xmlErrorPtr error) {
        auto& capture = *static_cast<ErrorCapture*>(self);
        const bool fails = (error->level >= XML_ERR_ERROR && error->domain != XML_FROM_NAMESPACE) ||
                           error->code == XML_WAR_UNDECLARED_ENTITY;
        if (!fails || !capture.failing.empty()) return;
        if (error->line > 0) {
            capture.failing = "line " + std::to_string(error->line) + ", column " + std::to_string(error->int2) + ": ";
        }
        capture.failing += error->message != nullptr ? error->message : "unknown error";
    }

    [[gnu::format(printf, 2, 3)]] static void onGeneric(void* self, const char* format, ...) {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        auto& capture = *static_cast<ErrorCapture*>(self);
        if (capture.unstructured.size() < 4096) capture.unstructured += text;
    }

    // libxml2's messages may span lines and end in one; the log line holds them on one.
    static std::string oneLine(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        for (char& c : text) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        return text;
    }
};

// True unless the text starts as UTF-16 or another wide encoding would, which libxml2 decodes itself.
bool isByteEncoded(const std::string& text) {
    if (text.size() < 4) return true;
    const auto encoding = xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(text.data()), 4);
    return encoding == XML_CHAR_ENCODING_NONE || encoding == XML_CHAR_ENCODING_UTF8;
}

// A text-mode read: CR LF becomes LF. libxml2 then reads the remaining CRs as line ends, which makes
// CR CR LF one line end.
std::string foldCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    }
    return out;
}

// libxml2 takes a NUL byte in memory for the end of the text and would drop what follows the root.
std::string nulError(const std::string& text) {
    const std::size_t at = text.find('\0');
    if (at == std::string::npos) return "";
    const std::size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
           ": Char 0x0 out of allowed range";
}

// "line L, column C: " for a byte offset, counted as libxml2 counts (LF, CR LF or a lone CR ends a line).
std::string positionOf(const std::string& text, std::size_t at) {
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ": ";
}

// libxml2 checks each attribute of an element against all those before it and links each new one at the
// end of the element's list, so its time grows with the square of an element's attribute count (100,000
// attributes take minutes). Counted here on the bytes, before parsing: in a start tag every '=' outside a
// quoted value belongs to one attribute or namespace declaration. Comments, CDATA sections, processing
// instructions and end tags hold none. Returns why the text is refused, or "".
std::string crowdedElement(const std::string& text) {
    const std::size_t n = text.size();
    const auto skipPast = [&text, n](const char* end, std::size_t from) {
        const std::size_t at = text.find(end, from);
        return at == std::string::npos ? n : at + std::char_traits<char>::length(end);
    };
    for (std::size_t i = text.find('<'); i < n; i = text.find('<', i)) {
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast("-->", i + 4);
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast("]]>", i + 9);
        } else if (text.compare(i, 2, "<?") == 0) {
            i = skipPast("?>", i + 2);
        } else if (i + 1 < n && (text[i + 1] == '!' || text[i + 1] == '/')) {
            i += 2;
        } else {
            int attributes = 0;
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote != 0) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
            if (attributes > ofXml::kMaxAttributes) {
                const std::size_t nameEnd = text.find_first_of(std::string(" \t\r\n/>\0", 8), i + 1);
                return positionOf(text, i) + "Element " + text.substr(i + 1, std::min(nameEnd, j) - i - 1) + " has " +
                       std::to_string(attributes) + " attributes, more than the " +
                       std::to_string(ofXml::kMaxAttributes) + " an element may have";
            }
            i = j;
        }
    }
    return "";
}

std::string cannotKeep(long line, const std::string& entity) {
    return "line " + std::to_string(line) + ": Entity '" + entity +
           "' cannot be kept: only character references and the predefined entities are read";
}

// libxml2 leaves the references in a namespace declaration's value as written, but for "&#38;" that
// stands for "&": any other "&" starts an entity reference. Its name, or "" when there is none.
std::string entityInNamespace(const xmlNs& ns) {
    const std::string value = ns.href != nullptr ? reinterpret_cast<const char*>(ns.href) : "";
    for (std::size_t at = value.find('&'); at != std::string::npos; at = value.find('&', at + 1)) {
        if (value.compare(at, 5, "&#38;") != 0) return value.substr(at + 1, value.find(';', at) - at - 1);
    }
    return "";
}

// Why a save could not keep the tree: the first reference to an entity other than the predefined
// ones, in content, an attribute value or a namespace declaration ("" when there is none).
std::string unkeptEntity(const xmlNode* node) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ENTITY_REF_NODE) {
            return cannotKeep(xmlGetLineNo(node), reinterpret_cast<const char*>(node->name));
        }
        if (node->type != XML_ELEMENT_NODE) continue;
        for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next) {
            const std::string entity = entityInNamespace(*ns);
            if (!entity.empty()) return cannotKeep(xmlGetLineNo(node), entity);
        }
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            const std::string why = unkeptEntity(a->children);
            if (!why.empty()) return why;
        }
        const std::string why = unkeptEntity(node->children);
        if (!why.empty()) return why;
    }
    return "";
}

}  // namespace

ofXmlDocPtr ofXmlParse(const std::string& input, std::string& error) {
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;

    const bool byteEncoded = isByteEncoded(input);
    const std::string text = byteEncoded ? foldCrLf(input) : input;
    error = byteEncoded ? nulError(text) : "";
    if (error.empty() && text.size() > static_cast<std::size_t>(INT_MAX)) error = "the file is too large";
    if (error.empty()) error = crowdedElement(text);
    if (!error.empty()) return nullptr;
    ErrorCapture capture;
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    ofXmlDocPtr doc(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      kParseOptions));
    if (!doc) {
        error = capture.reasonForNoDocument();
        return nullptr;
    }
    error = capture.failure();
    if (error.empty()) error = unkeptEntity(doc->children);
    if (!error.empty()) return nullptr;
    return doc;
}

bool ofXmlIsName(const std::string& name) {
    std::string error;
    const ofXmlDocPtr doc = ofXmlParse("<" + name + "/>", error);
    return doc && ofXmlNameOf(*xmlDocGetRootElement(doc.get())) == name;
}
