#include "ofXml.h"

#include <pugixml.hpp>

#include "ofAtomicFile.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofParameter.h"
#include "ofXmlFormat.h"

namespace {
const char* const kModule = "ofXml";

pugi::xml_node firstChildElement(const pugi::xml_node& parent, const std::string& name) {
    for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element && name == child.name()) return child;
    }
    return {};
}

bool isRoot(const pugi::xml_node& node) { return node.parent().type() == pugi::node_document; }

// The element a name refers to from `at`: `at` itself when it is the root and bears the name,
// otherwise its first child element with that name.
pugi::xml_node find(const pugi::xml_node& at, const std::string& name) {
    if (!at) return {};
    if (isRoot(at) && name == at.name()) return at;
    return firstChildElement(at, name);
}

void appendText(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
        else if (child.type() == pugi::node_element) appendText(child, out);
    }
}

std::string textOf(const pugi::xml_node& node) {
    std::string out;
    if (node) appendText(node, out);
    return out;
}

// A leaf's value: appended as text into an element without children, replacing the first child when
// that is text; an element starting with anything else stays as it is.
void setText(pugi::xml_node& element, const std::string& value) {
    pugi::xml_node first = element.first_child();
    if (!first) element.append_child(pugi::node_pcdata).set_value(value.c_str());
    else if (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) first.set_value(value.c_str());
}
}  // namespace

struct ofXml::Impl {
    pugi::xml_document doc;
    pugi::xml_node current;

    pugi::xml_node appendElement(pugi::xml_node parent, const std::string& name) {
        return parent ? parent.append_child(name.c_str()) : doc.append_child(name.c_str());
    }

    void serialize(pugi::xml_node at, const ofAbstractParameter& parameter) {
        const std::string name = parameter.getEscapedName();
        if (!ofXmlIsName(name)) {
            ofLogError(kModule) << "serialize(): \"" << parameter.getName()
                                << "\" makes no valid element name; not written";
            return;
        }
        if (parameter.isGroup()) {
            pugi::xml_node element = find(at, name);
            if (!element) {
                ofLogVerbose(kModule) << "creating group " << name;
                element = appendElement(at, name);
                if (!at) current = element;  // the new root
            }
            ofLogVerbose(kModule) << "group " << name;
            for (const auto& entry : parameter.castGroup()) serialize(element, *entry);
            ofLogVerbose(kModule) << "end group " << name;
        } else {
            pugi::xml_node element = at ? firstChildElement(at, name) : pugi::xml_node();
            if (!element) {
                ofLogVerbose(kModule) << "creating tag " << name;
                element = appendElement(at, name);
                if (!at) current = element;
            }
            const std::string value = parameter.toString();
            ofLogVerbose(kModule) << "setting tag " << name << ": " << value;
            setText(element, value);
        }
    }

    void deserialize(pugi::xml_node at, ofAbstractParameter& parameter) {
        const std::string name = parameter.getEscapedName();
        if (parameter.isGroup()) {
            if (!at) {
                ofLogWarning(kModule) << "setTo(): empty document";
                return;
            }
            const pugi::xml_node element = find(at, name);
            if (!element) {
                ofLogWarning(kModule) << "setCurrentElement(): passed invalid path \"" << name << "\"";
                return;
            }
            for (const auto& entry : parameter.castGroup()) deserialize(element, *entry);
        } else if (at) {
            const pugi::xml_node element = firstChildElement(at, name);
            if (element) parameter.fromString(textOf(element));
        }
    }
};

ofXml::ofXml() : impl(std::make_unique<Impl>()) {}
ofXml::~ofXml() = default;
ofXml::ofXml(ofXml&&) noexcept = default;
ofXml& ofXml::operator=(ofXml&&) noexcept = default;

bool ofXml::load(const std::string& path) {
    std::string text, readError;
    const bool read = ofReadFile(ofToDataPath(path), text, readError);
    // A file that can't be read parses as an empty text; the reason the user is told is the read's.
    return parse(text, read ? std::string() : readError);
}

bool ofXml::loadFromBuffer(const std::string& text) { return parse(text, std::string()); }

bool ofXml::parse(const std::string& text, const std::string& readError) {
    std::string error;
    if (!ofXmlParse(ofXmlNormalizeLineEnds(text), impl->doc, error)) {
        impl->current = pugi::xml_node();
        ofLogError(kModule) << "loadFromBuffer(): " << "DOM ERROR: " << (readError.empty() ? error : readError);
        return false;
    }
    impl->current = impl->doc.document_element();
    return true;
}

bool ofXml::save(const std::string& path) const {
    std::string error;
    if (!ofSaveFile(ofToDataPath(path), toString(), kModule, error)) {
        ofLogError(kModule) << "save(): " << error;
        return false;
    }
    return true;
}

std::string ofXml::toString() const { return ofXmlWrite(impl->doc); }

void ofXml::clear() {
    impl->doc.reset();
    impl->current = pugi::xml_node();
}

bool ofXml::empty() const { return !impl->doc.document_element(); }

std::string ofXml::getName() const { return impl->current ? impl->current.name() : ""; }

bool ofXml::exists(const std::string& name) const { return bool(find(impl->current, name)); }

bool ofXml::setTo(const std::string& name) {
    if (!impl->current) {
        ofLogWarning(kModule) << "setTo(): empty document";
        return false;
    }
    const pugi::xml_node element = find(impl->current, name);
    if (!element) {
        ofLogWarning(kModule) << "setCurrentElement(): passed invalid path \"" << name << "\"";
        return false;
    }
    impl->current = element;
    return true;
}

bool ofXml::setToParent() {
    if (!impl->current || isRoot(impl->current)) return false;
    impl->current = impl->current.parent();
    return true;
}

bool ofXml::addChild(const std::string& name) {
    if (!ofXmlIsName(name)) {
        ofLogError(kModule) << "addChild(): \"" << name << "\" is no valid element name";
        return false;
    }
    if (!impl->current && !empty()) return false;
    const pugi::xml_node element = impl->appendElement(impl->current, name);
    if (!impl->current) impl->current = element;
    return true;
}

std::string ofXml::getValue() const { return textOf(impl->current); }

std::string ofXml::getValue(const std::string& name) const {
    return impl->current ? textOf(firstChildElement(impl->current, name)) : std::string();
}

bool ofXml::setValue(const std::string& name, const std::string& value) {
    if (!impl->current) return false;
    pugi::xml_node element = firstChildElement(impl->current, name);
    if (!element) {
        if (!ofXmlIsName(name)) return false;
        element = impl->current.append_child(name.c_str());
    }
    setText(element, value);
    return true;
}

void ofXml::serialize(const ofAbstractParameter& parameter) {
    if (!impl->current && !empty()) impl->current = impl->doc.document_element();
    impl->serialize(impl->current, parameter);
}

void ofXml::deserialize(ofAbstractParameter& parameter) { impl->deserialize(impl->current, parameter); }
