#pragma once
// The text side of ofXml, over libxml2: reading a file's text into a document and writing a document
// back in the settings file's layout. Private to vkit_params: libxml2 stays out of its public headers.
//
// Reading keeps everything a hand-edited file may hold (white space between elements, comments,
// processing instructions, CDATA sections) and turns away what libxml2 finds not well-formed, and also
// entity references other than the five predefined ones and character references: the document type
// that declares them is not written back, so they could not be kept.
//
// Writing: tab indentation, CR LF line ends, no XML declaration. Before a start tag, a comment or a
// processing instruction, and before the end tag of an element with content, a line end and one tab
// per level, unless text (white space included) was written since the previous tag. Text keeps its
// own line ends, written as CR LF.

#include <memory>
#include <string>

#include <libxml/tree.h>

struct ofXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using ofXmlDocPtr = std::unique_ptr<xmlDoc, ofXmlDocFree>;

// Parses a file's text as read (CR LF, CR CR LF, lone CR and LF are each one line end). On failure
// returns null and error says why, with the line and column where libxml2 stopped.
ofXmlDocPtr ofXmlParse(const std::string& text, std::string& error);

// The document as the file's bytes.
std::string ofXmlWrite(const xmlDoc& doc);

// True for a name that an element can bear and that reads back as the same name.
bool ofXmlIsName(const std::string& name);

// An element's or attribute's name as written, with its namespace prefix.
template <class Node>
std::string ofXmlNameOf(const Node& node) {
    std::string name;
    if (node.ns != nullptr && node.ns->prefix != nullptr) {
        name = reinterpret_cast<const char*>(node.ns->prefix);
        name += ':';
    }
    return name + reinterpret_cast<const char*>(node.name);
}

// All the text in a list of sibling nodes and inside their elements, CDATA sections included.
std::string ofXmlTextOf(const xmlNode* first);
