#pragma once
// An XML document with a current element, as the panel uses it to keep its parameters in a file.
//
//   ofXml xml;
//   xml.load(path);            // the file's tree; its root becomes the current element
//   xml.serialize(group);      // write the parameter tree into the document
//   xml.save(path);
//
// A parameter's element is named by its escaped name; a group's element holds its entries' elements.
// Elements, comments and white space that no parameter names are kept in place, so a hand-edited file
// survives a save. Messages go to the log under the module "ofXml".

#include <cstddef>
#include <memory>
#include <string>

class ofAbstractParameter;

class ofXml {
public:
    // A file larger than this is not read (the settings file the program writes is about 1.5 KB), so that
    // no file can hold the program at start-up or fill its memory; whatever fits in it loads in milliseconds.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    // An element with more attributes than this is refused like a malformed file: libxml2 spends time
    // growing with the square of an element's attribute count.
    static constexpr int kMaxAttributes = 256;

    ofXml();
    ~ofXml();
    ofXml(ofXml&&) noexcept;
    ofXml& operator=(ofXml&&) noexcept;
    ofXml(const ofXml&) = delete;
    ofXml& operator=(const ofXml&) = delete;

    // Relative file names are taken in the data folder (ofToDataPath).
    // Reads the file (line ends CR LF, CR CR LF or LF) and parses it. A missing, unreadable, empty or
    // malformed file logs the error "loadFromBuffer(): DOM ERROR: " and the reason on one line, and leaves
    // the document empty, with no current element. A file larger than kMaxFileBytes is not read at all:
    // it logs an error of its own naming its size and the limit, and leaves the document empty too.
    // Returns whether the document was read.
    bool load(const std::string& path);
    bool loadFromBuffer(const std::string& text);

    // Writes the document as the file's text (tab indentation, CR LF, no XML declaration), replacing
    // the file in one step so that a failure leaves the old file whole; the folder is created when
    // missing. A failure is logged as an error and returns false.
    bool save(const std::string& path) const;
    std::string toString() const;

    void clear();
    bool hasRoot() const;  // false for an empty document

    // The current element. An element "named" here is found as: the current element itself when it is
    // the root and bears the name, otherwise its first child element with that name.
    std::string getName() const;  // "" when there is no current element
    bool hasElement(const std::string& name) const;
    // Makes the named element current. When there is none, logs a warning ("setTo(): empty document",
    // or "setCurrentElement(): passed invalid path \"name\"") and returns false.
    bool setTo(const std::string& name);
    // Makes the parent element current; false (nothing changes) at the root or with no current element.
    bool setToParent();
    // Appends a child element to the current one (or makes it the root of an empty document) and
    // returns whether it could: the name must be a valid element name.
    bool addChild(const std::string& name);
    // All the text inside the current element, or inside its first child element with that name
    // ("" when there is none).
    std::string getValue() const;
    std::string getValue(const std::string& name) const;
    // Sets the text of the current element's first child element with that name, appending the child
    // when missing. An element whose first child is neither text nor empty is left unchanged.
    bool setValue(const std::string& name, const std::string& value);

    // Writes the parameter (a group recursively) into the document at the current element, creating
    // the elements that are missing at the end of their parent. Verbose log lines tell each step.
    void serialize(const ofAbstractParameter& parameter);
    // Reads the parameter (a group recursively) from the document at the current element, setting each
    // value found through the parameter (its listeners are notified). A missing group logs a warning and
    // leaves its parameters alone; a missing leaf is skipped silently.
    void deserialize(ofAbstractParameter& parameter);

private:
    // Parses text into the document; on failure logs the read error when there is one, else the parser's.
    bool parse(const std::string& text, const std::string& readError);

    struct Impl;
    std::unique_ptr<Impl> impl;
};
