#include "ofXml.h"

#include <utility>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofParameter.h"
#include "ofSaveFile.h"
#include "ofXmlFormat.h"

namespace {
const char* const kModule = "ofXml";
// Two messages name functions that are not the ones reporting: every failed parse, load() included, says
// "loadFromBuffer()", and a missing element says "setCurrentElement()", which this class does not have.
// The texts are kept as users' logs and scripts know them.
const char* const kParseError = "loadFromBuffer(): DOM ERROR: ";
const char* const kInvalidPath = "setCurrentElement(): passed invalid path \"";

xmlNode* firstChildElement(const xmlNode* parent, const std::string& name) {
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && ofXmlNameOf(*child) == name) return child;
    }
    return nullptr;
}

bool isRoot(const xmlNode* node) { return node->parent != nullptr && node->parent->type == XML_DOCUMENT_NODE; }

// The element a name refers to from `at`: `at` itself when it is the root and bears the name,
// otherwise its first child element with that name.
xmlNode* elementNamed(xmlNode* at, const std::string& name) {
    if (at == nullptr) return nullptr;
    if (isRoot(at) && ofXmlNameOf(*at) == name) return at;
    return firstChildElement(at, name);
}

std::string textOf(const xmlNode* node) { return node != nullptr ? ofXmlTextOf(node->children) : std::string(); }

const xmlChar* xmlText(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// A leaf's value: appended as text into an element without children, replacing the first child when
// that is text; an element starting with anything else stays as it is.
void setText(xmlNode* element, const std::string& value) {
    xmlNode* first = element->children;
    if (first == nullptr) {
        xmlAddChild(element, xmlNewDocText(element->doc, xmlText(value)));
    } else if (first->type == XML_TEXT_NODE || first->type == XML_CDATA_SECTION_NODE) {
        xmlNodeSetContent(first, xmlText(value));  // a text node's content is taken as it is, not parsed
    }
}

ofXmlDocPtr emptyDocument() { return ofXmlDocPtr(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"))); }
}  // namespace

struct ofXml::Impl {
    ofXmlDocPtr doc = emptyDocument();
    xmlNode* current = nullptr;

    xmlNode* appendElement(xmlNode* parent, const std::string& name) {
        xmlNode* element = xmlNewDocNode(doc.get(), nullptr, xmlText(name), nullptr);
        if (parent != nullptr) xmlAddChild(parent, element);
        else xmlDocSetRootElement(doc.get(), element);
        return element;
    }

    void serialize(xmlNode* at, const ofAbstractParameter& parameter) {
        const std::string name = parameter.getEscapedName();
        const bool group = parameter.isGroup();
        xmlNode* element = group ? elementNamed(at, name) : at != nullptr ? firstChildElement(at, name) : nullptr;
        if (element == nullptr) {
            // An element found bears a valid name: only a new one needs the check.
            if (!ofXmlIsName(name)) {
                ofLogError(kModule) << "serialize(): \"" << parameter.getName()
                                    << "\" makes no valid element name; not written";
                return;
            }
            ofLogVerbose(kModule) << (group ? "creating group " : "creating tag ") << name;
            element = appendElement(at, name);
            if (at == nullptr) current = element;  // the new root
        }
        if (group) {
            ofLogVerbose(kModule) << "group " << name;
            for (const auto& entry : parameter.castGroup()) serialize(element, *entry);
            ofLogVerbose(kModule) << "end group " << name;
        } else {
            const std::string value = parameter.toString();
            ofLogVerbose(kModule) << "setting tag " << name << ": " << value;
            setText(element, value);
        }
    }

    void deserialize(xmlNode* at, ofAbstractParameter& parameter) {
        const std::string name = parameter.getEscapedName();
        if (parameter.isGroup()) {
            if (at == nullptr) {
                ofLogWarning(kModule) << "setTo(): empty document";
                return;
            }
            xmlNode* element = elementNamed(at, name);
            if (element == nullptr) {
                ofLogWarning(kModule) << kInvalidPath << name << "\"";
                return;
            }
            for (const auto& entry : parameter.castGroup()) deserialize(element, *entry);
        } else if (at != nullptr) {
            const xmlNode* element = firstChildElement(at, name);
            if (element != nullptr) parameter.fromString(textOf(element));
        }
    }
};

ofXml::ofXml() : impl(std::make_unique<Impl>()) {}
ofXml::~ofXml() = default;
ofXml::ofXml(ofXml&&) noexcept = default;
ofXml& ofXml::operator=(ofXml&&) noexcept = default;

bool ofXml::load(const std::string& path) {
    const std::string file = ofToDataPath(path);
    std::string text, readError;
    std::uintmax_t size = 0;
    const ofReadResult read = ofReadFile(file, kMaxFileBytes, text, size, readError);
    if (read == ofReadResult::tooLarge) {
        // Not even parsed: the file stays as it is until a save replaces it.
        clear();
        ofLogError(kModule) << "load(): \"" << file << "\" is " << size << " bytes, more than the " << kMaxFileBytes
                            << " bytes a settings file may hold: not read; a save replaces it with the panel's values";
        return false;
    }
    // A file that can't be read parses as an empty text; the reason the user is told is the read's.
    return parse(text, read == ofReadResult::read ? std::string() : readError);
}

bool ofXml::loadFromBuffer(const std::string& text) { return parse(text, std::string()); }

bool ofXml::parse(const std::string& text, const std::string& readError) {
    std::string error;
    ofXmlDocPtr doc = ofXmlParse(text, error);
    if (!doc) {
        clear();
        ofLogError(kModule) << kParseError << (readError.empty() ? error : readError);
        return false;
    }
    impl->doc = std::move(doc);
    impl->current = xmlDocGetRootElement(impl->doc.get());
    return true;
}

bool ofXml::save(const std::string& path) const {
    const std::string file = ofToDataPath(path);
    const std::string text = toString();
    // The writer indents, so a compact hand-made file can come out larger than it went in. A file the
    // next load would refuse is not written: the old one stays, and so do the values in memory.
    if (text.size() > kMaxFileBytes) {
        ofLogError(kModule) << "save(): \"" << file << "\" would be " << text.size() << " bytes, more than the "
                            << kMaxFileBytes << " bytes a settings file may hold: not saved; the file stays as it is";
        return false;
    }
    std::string error;
    if (!ofSaveFile(file, text, kModule, error)) {
        ofLogError(kModule) << "save(): " << error;
        return false;
    }
    return true;
}

std::string ofXml::toString() const { return ofXmlWrite(*impl->doc); }

void ofXml::clear() {
    impl->doc = emptyDocument();
    impl->current = nullptr;
}

bool ofXml::hasRoot() const { return xmlDocGetRootElement(impl->doc.get()) != nullptr; }

std::string ofXml::getName() const { return impl->current != nullptr ? ofXmlNameOf(*impl->current) : ""; }

bool ofXml::hasElement(const std::string& name) const { return elementNamed(impl->current, name) != nullptr; }

bool ofXml::setTo(const std::string& name) {
    if (impl->current == nullptr) {
        ofLogWarning(kModule) << "setTo(): empty document";
        return false;
    }
    xmlNode* element = elementNamed(impl->current, name);
    if (element == nullptr) {
        ofLogWarning(kModule) << kInvalidPath << name << "\"";
        return false;
    }
    impl->current = element;
    return true;
}

bool ofXml::setToParent() {
    if (impl->current == nullptr || isRoot(impl->current)) return false;
    impl->current = impl->current->parent;
    return true;
}

bool ofXml::addChild(const std::string& name) {
    if (!ofXmlIsName(name)) {
        ofLogError(kModule) << "addChild(): \"" << name << "\" is no valid element name";
        return false;
    }
    if (impl->current == nullptr && hasRoot()) return false;
    xmlNode* element = impl->appendElement(impl->current, name);
    if (impl->current == nullptr) impl->current = element;
    return true;
}

std::string ofXml::getValue() const { return textOf(impl->current); }

std::string ofXml::getValue(const std::string& name) const {
    return impl->current != nullptr ? textOf(firstChildElement(impl->current, name)) : std::string();
}

bool ofXml::setValue(const std::string& name, const std::string& value) {
    if (impl->current == nullptr) return false;
    xmlNode* element = firstChildElement(impl->current, name);
    if (element == nullptr) {
        if (!ofXmlIsName(name)) return false;
        element = impl->appendElement(impl->current, name);
    }
    setText(element, value);
    return true;
}

void ofXml::serialize(const ofAbstractParameter& parameter) {
    if (impl->current == nullptr && hasRoot()) impl->current = xmlDocGetRootElement(impl->doc.get());
    impl->serialize(impl->current, parameter);
}

void ofXml::deserialize(ofAbstractParameter& parameter) { impl->deserialize(impl->current, parameter); }
