/*
 * Reads and writes the XML text of settings files on top of pugixml. ofXmlParse loads the text
 * with flags that leave out pugixml's own reference and line-end handling. It then runs
 * checkCharacters and checkTree with their helpers, which refuse what is not well formed and
 * decode references in text and attribute values in place, so the tree holds plain values.
 * ofXmlWrite walks a tree with Writer, escaping values again and adding tab indents and CR LF line
 * ends only where no text sits between tags. ofXmlIsName gives the serializer the same
 * element-name check the parser uses.
 */
#include "ofXmlFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// ---- characters ----

// Decodes one UTF-8 sequence at s[i], moving i past it. Rejects overlong forms, surrogates and
// values beyond U+10FFFF.
bool decodeUtf8(const char* s, std::size_t size, std::size_t& i, uint32_t& cp) {
    // Bytes are read as unsigned so the lead-byte masks below compare correctly on platforms where
    // char is signed.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    // The lead byte fixes how many continuation bytes follow, its payload bits, and the smallest
    // code point that length may encode; a smaller result is an overlong form.
    int extra;
    uint32_t min;
    if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07, min = 0x10000;
    else return false;
    // The extra continuation bytes must all lie before size: with two bytes left and extra == 2,
    // only one continuation exists, so this refuses rather than read past the end.
    if (size - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        // Each continuation byte must have the form 10xxxxxx; its low six bits are shifted in.
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // i moves only on success, so a caller that reports the failure can still name the byte offset
    // where the bad sequence began.
    i += extra + 1;
    return true;
}

// Encodes cp in one to four bytes; callers pass only values up to U+10FFFF (checked references or
// U+FFFD).
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// True for the code points XML 1.0 allows in a document; surrogates, U+FFFE, U+FFFF and most
// control characters are excluded.
bool isXmlChar(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Only the four characters XML counts as white space, unlike the wider set in the locale-free
// isBlank of the parameter code.
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first character of an XML name: letters, '_' and ':' plus the wide non-ASCII ranges; digits,
// '-' and '.' are not allowed here.
bool isNameStartChar(uint32_t c) {
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Later characters of a name also admit digits, '-', '.' and combining marks.
bool isNameChar(uint32_t c) {
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name is checked code point by code point after UTF-8 decoding, so a multibyte letter counts as
// one character; empty text and invalid UTF-8 are not names.
bool isName(const char* s, std::size_t size) {
    if (size == 0) return false;
    std::size_t i = 0;
    bool first = true;
    while (i < size) {
        uint32_t cp;
        if (!decodeUtf8(s, size, i, cp)) return false;
        if (!(first ? isNameStartChar(cp) : isNameChar(cp))) return false;
        first = false;
    }
    return true;
}

bool isName(const char* s) { return isName(s, std::strlen(s)); }

// ---- references ----

// Decodes the reference starting at raw[i] == '&' and moves i past its ';'.
bool decodeReference(const std::string& raw, std::size_t& i, std::string& out, std::string& error) {
    // The reference runs to the first ';' after the '&'; "&;" and a '&' with no later ';' are both
    // refused.
    const std::size_t semi = raw.find(';', i + 1);
    if (semi == std::string::npos || semi == i + 1) {
        error = "\"&\" that starts no reference";
        return false;
    }
    // ref is the text between '&' and ';', never empty here, so ref[0] below is in range.
    const std::string ref = raw.substr(i + 1, semi - i - 1);
    static const std::pair<const char*, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    // Only the five entities XML predefines are known; any other name is refused, as internal
    // subsets that could declare more are refused in checkDoctypeText.
    for (const auto& n : named) {
        if (ref == n.first) {
            out += n.second;
            i = semi + 1;
            return true;
        }
    }
    if (ref[0] != '#') {
        error = "undefined entity \"&" + ref.substr(0, 40) + ";\"";
        return false;
    }
    // Only a lowercase 'x' marks a hexadecimal reference, so "&#X41;" fails as malformed.
    const bool hex = ref.size() > 1 && ref[1] == 'x';
    const std::size_t start = hex ? 2 : 1;
    // "&#;" and "&#x;" have no digits and are refused here.
    if (start >= ref.size()) {
        error = "empty character reference";
        return false;
    }
    uint32_t cp = 0;
    for (std::size_t k = start; k < ref.size(); ++k) {
        const char c = ref[k];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else {
            error = "malformed character reference";
            return false;
        }
        // For example "&#65;" gives 6 then 65, which appendUtf8 writes as one byte.
        cp = cp * (hex ? 16 : 10) + digit;
        // Stopping once the value passes U+10FFFF keeps cp from wrapping around on long digit
        // strings; isXmlChar then refuses it.
        if (cp > 0x10FFFF) break;
    }
    if (!isXmlChar(cp)) {
        error = "character reference to a character XML does not allow";
        return false;
    }
    appendUtf8(out, cp);
    i = semi + 1;
    return true;
}

// Decodes element text: references become characters and every other byte is copied as it is.
bool decodeText(const std::string& raw, std::string& out, std::string& error) {
    // XML forbids "]]>" in character data, so it is refused before any decoding.
    if (raw.find("]]>") != std::string::npos) {
        error = "\"]]>\" in text";
        return false;
    }
    out.clear();
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&') {
            if (!decodeReference(raw, i, out, error)) return false;
        } else {
            out += raw[i++];
        }
    }
    return true;
}

// Attribute values: references decoded, each white space character becomes a blank.
bool decodeAttribute(const std::string& raw, std::string& out, std::string& error) {
    // decoded is reused from one attribute to the next, so it is emptied first.
    out.clear();
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '<') {
            error = "\"<\" in an attribute value";
            return false;
        }
        if (c == '&') {
            if (!decodeReference(raw, i, out, error)) return false;
        } else {
            // A tab, CR or LF written literally becomes a blank, as XML normalizes attribute
            // values; one written as a reference stays as decoded.
            out += isXmlSpace(c) ? ' ' : c;
            ++i;
        }
    }
    return true;
}

// ---- the checks pugixml leaves to us ----

bool checkCharacters(const std::string& text, std::string& error) {
    // Every code point of the whole text must be valid UTF-8 and an allowed XML character; the
    // first failure is reported by its byte offset in the text after any byte order mark.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        uint32_t cp;
        if (!decodeUtf8(text.data(), text.size(), i, cp)) {
            error = "invalid UTF-8 at byte " + std::to_string(at);
            return false;
        }
        if (!isXmlChar(cp)) {
            error = "character XML does not allow at byte " + std::to_string(at);
            return false;
        }
    }
    return true;
}

bool checkComment(const char* value, std::string& error) {
    const std::size_t n = std::strlen(value);
    // A trailing '-' is refused as well, since it would join the closing "-->" into "--->".
    if (std::strstr(value, "--") != nullptr || (n > 0 && value[n - 1] == '-')) {
        error = "\"--\" inside a comment";
        return false;
    }
    return true;
}

bool checkProcessingInstruction(const pugi::xml_node& node, std::string& error) {
    std::string target = node.name();
    if (!isName(target.c_str())) {
        error = "bad processing instruction target";
        return false;
    }
    // The target is lowered to compare it with "xml" in any case, since XML reserves that name for
    // the declaration.
    std::transform(target.begin(), target.end(), target.begin(), [](char c) { return char(c | 0x20); });
    if (target == "xml") {
        error = "XML declaration out of place";
        return false;
    }
    return true;
}

// Checks one element's name and attributes and replaces each attribute's raw value with its
// decoded one, so the tree holds plain text afterwards.
bool checkElement(pugi::xml_node element, std::string& error) {
    if (!isName(element.name())) {
        error = "bad element name \"" + std::string(element.name()).substr(0, 40) + "\"";
        return false;
    }
    std::vector<std::string> names;
    std::string decoded;
    for (pugi::xml_attribute a : element.attributes()) {
        if (!isName(a.name())) {
            error = "bad attribute name";
            return false;
        }
        names.emplace_back(a.name());
        if (!decodeAttribute(a.value(), decoded, error)) return false;
        a.set_value(decoded.c_str());
    }
    // Sorting puts equal names side by side so adjacent_find finds any name given twice.
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
        error = "attribute given twice";
        return false;
    }
    return true;
}

// version="1.x", then optionally encoding (we read UTF-8 only) and standalone="yes"|"no", in that order.
bool checkDeclaration(const pugi::xml_node& node, bool atStart, std::string& error) {
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; });
        return s;
    };
    const auto versionOk = [](const std::string& v) {
        return v.size() > 2 && v.compare(0, 2, "1.") == 0 &&
               v.find_first_not_of("0123456789", 2) == std::string::npos;
    };
    // The one message is set up front and cleared only on success, so every early false return
    // leaves it in place.
    error = "XML declaration out of place or not for a UTF-8 XML 1.x file";
    if (!atStart) return false;
    pugi::xml_attribute a = node.first_attribute();
    // The version must come first and look like "1." followed by at least one digit.
    if (!a || std::strcmp(a.name(), "version") != 0 || !versionOk(a.value())) return false;
    a = a.next_attribute();
    if (a && std::strcmp(a.name(), "encoding") == 0) {
        if (lower(a.value()) != "utf-8") return false;
        a = a.next_attribute();
    }
    if (a && std::strcmp(a.name(), "standalone") == 0) {
        if (std::strcmp(a.value(), "yes") != 0 && std::strcmp(a.value(), "no") != 0) return false;
        a = a.next_attribute();
    }
    // An attribute left over is unknown or out of order, for example standalone before encoding.
    if (a) return false;
    error.clear();
    return true;
}

// A document type declaration, checked in the raw text since pugixml reads it loosely. Accepted:
// "<!DOCTYPE" S Name [S ("SYSTEM" S literal | "PUBLIC" S public-literal S literal)] [S] ">".
// Internal subsets are refused: their entities could not be kept.
bool checkDoctypeText(const std::string& text, std::string& error) {
    // The raw text is scanned from its start because pugixml keeps too little of the doctype;
    // error is cleared only once the whole declaration matches.
    error = "unsupported or malformed document type declaration";
    // Skip the prolog's declaration, comments, processing instructions and white space.
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && isXmlSpace(text[pos])) ++pos;
        const char* close = nullptr;
        if (text.compare(pos, 2, "<?") == 0) close = "?>";
        else if (text.compare(pos, 4, "<!--") == 0) close = "-->";
        else break;
        const std::size_t end = text.find(close, pos);
        // An unterminated declaration, comment or instruction before the doctype fails the check.
        if (end == std::string::npos) return false;
        pos = end + std::strlen(close);
    }
    const auto space = [&] {
        const std::size_t start = pos;
        while (pos < text.size() && isXmlSpace(text[pos])) ++pos;
        return pos > start;
    };
    // word consumes w only on an exact, case-sensitive match, so "<!doctype" does not match.
    const auto word = [&](const char* w) {
        const std::size_t n = std::strlen(w);
        if (text.compare(pos, n, w) != 0) return false;
        pos += n;
        return true;
    };
    const auto literal = [&](bool publicId) {
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) return false;
        const char quote = text[pos++];
        const std::size_t end = text.find(quote, pos);
        if (end == std::string::npos) return false;
        if (publicId) {
            // A public identifier may hold only letters, digits and these characters; the '\0'
            // test matters because strchr finds the terminator of extra.
            static const char* extra = "-'()+,./:=?;!*#@$_% \r\n";
            for (std::size_t k = pos; k < end; ++k) {
                const char c = text[k];
                const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                if (!alnum && (c == '\0' || !std::strchr(extra, c))) return false;
            }
        }
        pos = end + 1;
        return true;
    };
    if (!word("<!DOCTYPE") || !space()) return false;
    const std::size_t nameStart = pos;
    while (pos < text.size() && !isXmlSpace(text[pos]) && text[pos] != '>' && text[pos] != '[') ++pos;
    if (!isName(text.data() + nameStart, pos - nameStart)) return false;
    if (space()) {
        if (word("SYSTEM")) {
            if (!space() || !literal(false)) return false;
        } else if (word("PUBLIC")) {
            if (!space() || !literal(true) || !space() || !literal(false)) return false;
        }
        space();
    }
    if (!word(">")) return false;
    error.clear();
    return true;
}

// Walks the whole tree without recursion (a hostile file may nest deeply).
bool checkTree(pugi::xml_document& doc, const std::string& text, bool startsWithDeclaration, std::string& error) {
    // The first pass looks only at the top level: one root element, at most one doctype before it,
    // and nothing but white space, comments and instructions around it.
    int roots = 0, doctypes = 0;
    bool first = true;
    for (pugi::xml_node node : doc.children()) {
        switch (node.type()) {
            case pugi::node_declaration:
                // A declaration is allowed only as the very first node and only when the text
                // itself begins with "<?xml" and white space.
                if (!checkDeclaration(node, first && startsWithDeclaration, error)) return false;
                break;
            case pugi::node_doctype:
                if (roots > 0 || ++doctypes > 1) {
                    error = "document type declaration out of place";
                    return false;
                }
                if (!checkDoctypeText(text, error)) return false;
                break;
            case pugi::node_pcdata: {
                const char* v = node.value();
                for (; *v; ++v) {
                    if (!isXmlSpace(*v)) {
                        error = "text outside the root element";
                        return false;
                    }
                }
                break;
            }
            case pugi::node_element:
                ++roots;
                break;
            case pugi::node_comment:
                if (!checkComment(node.value(), error)) return false;
                break;
            case pugi::node_pi:
                if (!checkProcessingInstruction(node, error)) return false;
                break;
            // Of the node types these parse flags produce, only a CDATA section is left for this
            // case.
            default:
                error = "CDATA section outside the root element";
                return false;
        }
        first = false;
    }
    if (roots != 1) {
        error = roots == 0 ? "no root element" : "more than one root element";
        return false;
    }

    // An explicit stack of (element, depth) pairs replaces recursion; the root has depth 0, and an
    // element at depth ofXmlMaxDepth or more is refused.
    std::vector<std::pair<pugi::xml_node, int>> stack;
    stack.emplace_back(doc.document_element(), 0);
    std::string decoded;
    while (!stack.empty()) {
        const pugi::xml_node element = stack.back().first;
        const int depth = stack.back().second;
        stack.pop_back();
        if (depth >= ofXmlMaxDepth) {
            error = "elements nested deeper than " + std::to_string(ofXmlMaxDepth) + " levels";
            return false;
        }
        if (!checkElement(element, error)) return false;
        // Children are pushed and later popped last first, so sibling elements are checked in
        // reverse order; only which error is reported first depends on it.
        for (pugi::xml_node child : element.children()) {
            switch (child.type()) {
                case pugi::node_element:
                    stack.emplace_back(child, depth + 1);
                    break;
                case pugi::node_pcdata:
                    if (!decodeText(child.value(), decoded, error)) return false;
                    // Text is stored decoded, so later reads through the tree see "&lt;" as '<'.
                    child.set_value(decoded.c_str());
                    break;
                // CDATA content is taken as it is; checkCharacters has already checked its
                // characters.
                case pugi::node_cdata:
                    break;
                case pugi::node_comment:
                    if (!checkComment(child.value(), error)) return false;
                    break;
                case pugi::node_pi:
                    if (!checkProcessingInstruction(child, error)) return false;
                    break;
                default:
                    error = "declaration inside an element";
                    return false;
            }
        }
    }
    return true;
}

// ---- writing ----

// Text as the file holds it: markup characters as entities, LF as CR LF, a CR (only ever from a
// character reference) as a reference so it survives the next read. Anything that is not a valid
// XML character (possible only in values the program set) becomes U+FFFD.
void appendEscaped(std::string& out, const char* s, bool attribute) {
    // Each code point is decoded so that invalid bytes can be replaced one at a time: a lone bad
    // byte moves i by one and yields U+FFFD.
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
            // A literal CR would become LF on the next read's line-end normalization, so it is
            // written as a reference.
            case '\r': out += "&#13;"; break;
            // In an attribute an LF must be a reference, or decodeAttribute would turn it into a
            // blank; in text it becomes a CR LF line end.
            case '\n': out += attribute ? "&#10;" : "\r\n"; break;
            // A tab in an attribute is written as a reference for the same reason; in text it
            // stays as it is.
            case '\t':
                if (attribute) out += "&#9;";
                else out += '\t';
                break;
            // U+FFFD is written as its own encoding, because for a replaced byte the source bytes
            // between start and i are not valid.
            case 0xFFFD: appendUtf8(out, cp); break;
            // Any other valid character is copied from the source bytes unchanged.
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
            // The first section ends with "]]" and the next begins with ">", so the text reads
            // back the same; s += 2 and the loop's ++s step past the '>'.
            out += "]]]]><![CDATA[>";
            s += 2;
        } else {
            out += *s;
        }
    }
}

// An element with no children, or with only empty text nodes, is written as a self-closing tag.
bool hasContent(const pugi::xml_node& element) {
    for (pugi::xml_node child : element.children()) {
        const bool emptyText = (child.type() == pugi::node_pcdata) && *child.value() == '\0';
        if (!emptyText) return true;
    }
    return false;
}

class Writer {
public:
    std::string out;

    // The top level is written without indentation, each comment, instruction or root on its own
    // line ending in CR LF.
    void document(const pugi::xml_node& doc) {
        // At the top level every node stands on its own line; white space there is not content.
        for (pugi::xml_node node : doc.children()) {
            switch (node.type()) {
                case pugi::node_element:
                    // Setting textSinceTag stops lineBreak from adding a blank line before the
                    // top-level node.
                    textSinceTag = true;  // nothing before the root's start tag
                    element(node, 0);
                    break;
                case pugi::node_comment:
                case pugi::node_pi:
                    textSinceTag = true;
                    markup(node, 0);
                    break;
                default:
                    // Skipping here also skips the trailing CR LF, so declarations, the doctype
                    // and top-level white space are left out of the written text.
                    continue;  // declaration, document type, white space
            }
            out += "\r\n";
        }
    }

private:
    // True when text or CDATA was written after the last tag; then no line break or indent is
    // added, so mixed content keeps its exact text.
    bool textSinceTag = false;

    void lineBreak(int depth) {
        if (!textSinceTag) {
            out += "\r\n";
            out.append(static_cast<std::size_t>(depth), '\t');
        }
    }

    // For example a root a holding b with text "1" is written as "<a>", CR LF, tab, "<b>1</b>", CR
    // LF, "</a>".
    void element(const pugi::xml_node& node, int depth) {
        lineBreak(depth);
        out += '<';
        out += node.name();
        for (pugi::xml_attribute a : node.attributes()) {
            out += ' ';
            out += a.name();
            out += "=\"";
            appendEscaped(out, a.value(), true);
            out += '"';
        }
        // Cleared after the start tag so a first child element is put on its own indented line.
        textSinceTag = false;
        if (!hasContent(node)) {
            out += "/>";
            return;
        }
        out += '>';
        for (pugi::xml_node child : node.children()) {
            switch (child.type()) {
                case pugi::node_element:
                    element(child, depth + 1);
                    break;
                case pugi::node_pcdata:
                    // Empty text nodes write nothing and leave textSinceTag as it is.
                    if (*child.value() == '\0') break;
                    appendEscaped(out, child.value(), false);
                    textSinceTag = true;
                    break;
                case pugi::node_cdata:
                    out += "<![CDATA[";
                    appendRaw(out, child.value(), true);
                    out += "]]>";
                    textSinceTag = true;
                    break;
                case pugi::node_comment:
                case pugi::node_pi:
                    markup(child, depth + 1);
                    break;
                default:
                    break;
            }
        }
        // After child elements the closing tag gets its own line at this depth; after text it
        // follows directly.
        lineBreak(depth);
        out += "</";
        out += node.name();
        out += '>';
        textSinceTag = false;
    }

    void markup(const pugi::xml_node& node, int depth) {
        lineBreak(depth);
        if (node.type() == pugi::node_comment) {
            out += "<!--";
            appendRaw(out, node.value(), false);
            out += "-->";
        } else {
            out += "<?";
            out += node.name();
            // An instruction with no content is written as "<?target?>" with no trailing blank.
            if (*node.value()) {
                out += ' ';
                appendRaw(out, node.value(), false);
            }
            out += "?>";
        }
        textSinceTag = false;
    }
};

}  // namespace

// For example "a\r\r\nb" becomes "a\r\nb" in the first pass and "a\nb" in the second; a lone CR,
// as in "a\rb", also becomes LF.
std::string ofXmlNormalizeLineEnds(const std::string& text) {
    // First as a text-mode read does (CR LF -> LF), then as XML does (CR LF and lone CR -> LF),
    // which together make CR CR LF one line end.
    std::string once;
    once.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        once += text[i];
    }
    std::string out;
    out.reserve(once.size());
    for (std::size_t i = 0; i < once.size(); ++i) {
        if (once[i] == '\r') {
            out += '\n';
            if (i + 1 < once.size() && once[i + 1] == '\n') ++i;
        } else {
            out += once[i];
        }
    }
    return out;
}

bool ofXmlParse(const std::string& input, pugi::xml_document& doc, std::string& error) {
    // The document is emptied first and again on every failure, so a caller never sees a partial
    // tree.
    doc.reset();
    // pugixml drops one byte order mark itself; our own checks look at the text after it. A second
    // mark is text before the root, which is refused.
    const std::string text = input.compare(0, 3, "\xEF\xBB\xBF") == 0 ? input.substr(3) : input;
    // The character check and the ending check run on the text after the mark, so their byte
    // offsets are counted from there.
    if (!checkCharacters(text, error)) return false;
    // A document ends with the ">" of its last tag, comment or instruction (pugixml lets a stray "<"
    // at the very end pass).
    const std::size_t last = text.find_last_not_of(" \t\n\r");
    // Empty or all-white-space input also fails here, since no last character exists.
    if (last == std::string::npos || text[last] != '>') {
        error = "the text does not end with a tag";
        return false;
    }

    // parse_fragment lets pugixml accept any number of top-level elements, so checkTree counts
    // roots itself; parse_ws_pcdata keeps white-space-only text, which checkTree looks at.
    const unsigned flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                           pugi::parse_doctype | pugi::parse_ws_pcdata | pugi::parse_fragment;
    const pugi::xml_parse_result result = doc.load_buffer(input.data(), input.size(), flags, pugi::encoding_utf8);
    if (!result) {
        error = std::string(result.description()) + " at byte " + std::to_string(result.offset);
        doc.reset();
        return false;
    }
    // Requiring white space after "<?xml" keeps an instruction such as "<?xml-stylesheet" from
    // counting as the declaration.
    const bool startsWithDeclaration = text.compare(0, 5, "<?xml") == 0 && text.size() > 5 && isXmlSpace(text[5]);
    if (!checkTree(doc, text, startsWithDeclaration, error)) {
        doc.reset();
        return false;
    }
    return true;
}

std::string ofXmlWrite(const pugi::xml_document& doc) {
    Writer writer;
    writer.document(doc);
    // Moving the string out avoids copying the whole written text.
    return std::move(writer.out);
}

// Uses the same name rules the parser applies, so an element name accepted here is one ofXmlParse
// reads back.
bool ofXmlIsName(const std::string& name) { return isName(name.data(), name.size()); }
