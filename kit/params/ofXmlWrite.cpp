#include <cstdint>
#include <cstring>
#include <utility>

#include "ofXmlFormat.h"

namespace {

const char* textOf(const xmlChar* s) { return s != nullptr ? reinterpret_cast<const char*>(s) : ""; }

// Decodes one UTF-8 sequence at s[i], moving i past it. Rejects overlong forms, surrogates and
// values beyond U+10FFFF.
bool decodeUtf8(const char* s, std::size_t size, std::size_t& i, uint32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int extra;
    uint32_t min;
    if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07, min = 0x10000;
    else return false;
    if (size - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
    return true;
}

bool isXmlChar(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Text as the file holds it: markup characters as entities, LF as CR LF, a CR (only ever from a
// character reference) as a reference so it survives the next read. Anything that is not a valid
// XML character (possible only in values the program set) becomes U+FFFD.
void appendEscaped(std::string& out, const char* s, bool attribute) {
    const std::size_t size = std::strlen(s);
    for (std::size_t i = 0; i < size;) {
        uint32_t cp;
        const std::size_t start = i;
        if (!decodeUtf8(s, size, i, cp)) {
            ++i;
            cp = 0xFFFD;
        } else if (!isXmlChar(cp)) {
            cp = 0xFFFD;
        }
        switch (cp) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += attribute ? "&#10;" : "\r\n"; break;
            case '\t':
                if (attribute) out += "&#9;";
                else out += '\t';
                break;
            case 0xFFFD: out += "\xEF\xBF\xBD"; break;
            default: out.append(s + start, i - start); break;
        }
    }
}

// Comment, processing instruction and CDATA contents come from a checked file; only the line ends
// change (and a "]]>" the program put into a CDATA section is split over two sections).
void appendRaw(std::string& out, const char* s, bool cdata) {
    for (; *s; ++s) {
        if (*s == '\n') {
            out += "\r\n";
        } else if (cdata && s[0] == ']' && s[1] == ']' && s[2] == '>') {
            out += "]]]]><![CDATA[>";
            s += 2;
        } else {
            out += *s;
        }
    }
}

// A namespace declaration's value: libxml2 keeps its "&" as the reference "&#38;" (other references
// in it are refused on reading).
std::string namespaceValue(const xmlNs& ns) {
    std::string value = textOf(ns.href);
    for (std::size_t at = value.find("&#38;"); at != std::string::npos; at = value.find("&#38;", at + 1)) {
        value.replace(at, 5, "&");
    }
    return value;
}

bool isEmptyText(const xmlNode& node) { return node.type == XML_TEXT_NODE && *textOf(node.content) == '\0'; }

bool hasContent(const xmlNode& element) {
    for (const xmlNode* child = element.children; child != nullptr; child = child->next) {
        if (!isEmptyText(*child)) return true;
    }
    return false;
}

class Writer {
public:
    std::string out;

    void document(const xmlDoc& doc) {
        // At the top level every node stands on its own line; white space there is not content.
        for (const xmlNode* node = doc.children; node != nullptr; node = node->next) {
            switch (node->type) {
                case XML_ELEMENT_NODE:
                    textSinceTag = true;  // nothing before the root's start tag
                    element(*node, 0);
                    break;
                case XML_COMMENT_NODE:
                case XML_PI_NODE:
                    textSinceTag = true;
                    markup(*node, 0);
                    break;
                default:
                    continue;  // the document type
            }
            out += "\r\n";
        }
    }

private:
    bool textSinceTag = false;

    void lineBreak(int depth) {
        if (!textSinceTag) {
            out += "\r\n";
            out.append(static_cast<std::size_t>(depth), '\t');
        }
    }

    void attribute(const std::string& name, const std::string& value) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value.c_str(), true);
        out += '"';
    }

    void element(const xmlNode& node, int depth) {
        lineBreak(depth);
        const std::string name = ofXmlNameOf(node);
        out += '<';
        out += name;
        for (const xmlNs* ns = node.nsDef; ns != nullptr; ns = ns->next) {
            attribute(ns->prefix != nullptr ? std::string("xmlns:") + textOf(ns->prefix) : "xmlns", namespaceValue(*ns));
        }
        for (const xmlAttr* a = node.properties; a != nullptr; a = a->next) {
            attribute(ofXmlNameOf(*a), ofXmlTextOf(a->children));
        }
        textSinceTag = false;
        if (!hasContent(node)) {
            out += "/>";
            return;
        }
        out += '>';
        for (const xmlNode* child = node.children; child != nullptr; child = child->next) {
            switch (child->type) {
                case XML_ELEMENT_NODE:
                    element(*child, depth + 1);
                    break;
                case XML_TEXT_NODE:
                    if (isEmptyText(*child)) break;
                    appendEscaped(out, textOf(child->content), false);
                    textSinceTag = true;
                    break;
                case XML_CDATA_SECTION_NODE:
                    out += "<![CDATA[";
                    appendRaw(out, textOf(child->content), true);
                    out += "]]>";
                    textSinceTag = true;
                    break;
                case XML_COMMENT_NODE:
                case XML_PI_NODE:
                    markup(*child, depth + 1);
                    break;
                default:
                    break;
            }
        }
        lineBreak(depth);
        out += "</";
        out += name;
        out += '>';
        textSinceTag = false;
    }

    void markup(const xmlNode& node, int depth) {
        lineBreak(depth);
        if (node.type == XML_COMMENT_NODE) {
            out += "<!--";
            appendRaw(out, textOf(node.content), false);
            out += "-->";
        } else {
            out += "<?";
            out += textOf(node.name);
            if (*textOf(node.content) != '\0') {
                out += ' ';
                appendRaw(out, textOf(node.content), false);
            }
            out += "?>";
        }
        textSinceTag = false;
    }
};

}  // namespace

std::string ofXmlWrite(const xmlDoc& doc) {
    Writer writer;
    writer.document(doc);
    return std::move(writer.out);
}

std::string ofXmlTextOf(const xmlNode* first) {
    std::string out;
    for (const xmlNode* node = first; node != nullptr; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) out += textOf(node->content);
        else if (node->type == XML_ELEMENT_NODE) out += ofXmlTextOf(node->children);
    }
    return out;
}
