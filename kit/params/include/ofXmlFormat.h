#pragma once
// The text side of ofXml: strict parsing of a file's text into a pugixml document, and writing a
// document back as the settings file's layout. Only ofXml.cpp and tests include this header.
//
// Parsing keeps everything a hand-edited file may hold (white space between elements, comments,
// processing instructions) and turns away anything that is not well-formed XML, including what
// pugixml alone would let through (several root elements, text outside the root, unknown entities,
// bad names, "--" in comments, characters XML does not allow, invalid UTF-8, nesting deeper than
// ofXmlMaxDepth), so that whatever is read can be written back well-formed.
//
// Writing: tab indentation, CR LF line ends, no XML declaration. Before a start tag, a comment or a
// processing instruction, and before the end tag of an element with content, a line end and one tab
// per level, unless text (white space included) was written since the previous tag. Text keeps its
// own line ends, written as CR LF.

#include <cstddef>
#include <string>

#include <pugixml.hpp>

constexpr int ofXmlMaxDepth = 256;

// Line ends as read: CR LF, CR CR LF, lone CR and LF all become one LF.
std::string ofXmlNormalizeLineEnds(const std::string& text);

// Parses text (line ends already normalised) into doc, with references decoded. On failure doc is
// left empty and error says why (with the byte offset when the parser knows it).
bool ofXmlParse(const std::string& text, pugi::xml_document& doc, std::string& error);

// The document as the file's bytes.
std::string ofXmlWrite(const pugi::xml_document& doc);

// True for a well-formed XML element name (letters, digits, "_", "-", ".", ":" and non-ASCII letters,
// not starting with a digit, "-" or ".").
bool ofXmlIsName(const std::string& name);
