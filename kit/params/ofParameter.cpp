#include "ofParameter.h"

#include <cassert>
#include <limits>
#include <locale>
#include <sstream>

#include "ofLog.h"
#include "ofToString.h"

// ---- names ----

std::string ofAbstractParameter::escape(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        switch (c) {
            case ' ': case '<': case '>': case '{': case '}': case '[': case ']':
            case ',': case '(': case ')': case '/': case '\\':
                c = '_';
                break;
            default:
                break;
        }
    }
    return out;
}

// ---- value texts ----

std::string ofParameterValueToText(int value) { return ofToString(value); }
std::string ofParameterValueToText(float value) { return ofToString(value); }
std::string ofParameterValueToText(bool value) { return value ? "1" : "0"; }
std::string ofParameterValueToText(const std::string& value) { return value; }
std::string ofParameterValueToText(const ofColor& c) {
    return ofToString(int(c.r)) + ", " + ofToString(int(c.g)) + ", " + ofToString(int(c.b)) + ", " +
           ofToString(int(c.a));
}

namespace {
// White space as the "C" locale has it, whatever locale the program runs in.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number that starts at text[pos]: an optional sign and digits, and for
// floating point an optional fraction and exponent (the exponent only when it has digits).
std::size_t numberLength(const std::string& text, std::size_t pos, bool floating) {
    std::size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (floating && i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        std::size_t fraction = 0;
        while (j < text.size() && isDigit(text[j])) ++j, ++fraction;
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0) return 0;
    if (floating && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t start = j;
        while (j < text.size() && isDigit(text[j])) ++j;
        if (j > start) i = j;
    }
    return i - pos;
}

// Reads the number at text[pos] (white space before it skipped) into value and moves pos past it.
// Returns false, leaving value alone, when no number starts there. Numbers beyond the type's range
// give its largest or smallest value; the "C" locale is used whatever the program's locale is.
template <typename T>
bool readNumber(const std::string& text, std::size_t& pos, T& value) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    const std::size_t length = numberLength(text, pos, std::is_floating_point<T>::value);
    if (length == 0) return false;
    std::istringstream in(text.substr(pos, length));
    in.imbue(std::locale::classic());
    T parsed{};
    in >> parsed;  // on overflow the stream stores the type's limit, which is what we want
    value = parsed;
    pos += length;
    return true;
}
}  // namespace

void ofParameterValueFromText(const std::string& text, int& value) {
    std::size_t pos = 0;
    if (!readNumber(text, pos, value)) value = 0;
}

void ofParameterValueFromText(const std::string& text, float& value) {
    std::size_t pos = 0;
    if (!readNumber(text, pos, value)) value = 0.0f;
}

void ofParameterValueFromText(const std::string& text, bool& value) {
    std::size_t pos = 0;
    long long number = 0;
    value = readNumber(text, pos, number) && number != 0;
}

void ofParameterValueFromText(const std::string& text, std::string& value) { value = text; }

void ofParameterValueFromText(const std::string& text, ofColor& value) {
    unsigned char* channels[] = {&value.r, &value.g, &value.b, &value.a};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) pos += 2;  // ", "
        long long number = 0;
        if (pos >= text.size() || !readNumber(text, pos, number)) return;
        *channels[i] = static_cast<unsigned char>(static_cast<unsigned long long>(number) & 0xff);
    }
}

// ---- groups ----

ofParameterGroup::ofParameterGroup() : obj(std::make_shared<Value>()) {}
ofParameterGroup::ofParameterGroup(const std::string& name) : ofParameterGroup() { obj->name = name; }

std::string ofParameterGroup::getName() const { return obj->name; }
void ofParameterGroup::setName(const std::string& name) { obj->name = name; }

std::string ofParameterGroup::getEscapedName() const {
    return obj->name.empty() ? std::string("group") : escape(obj->name);
}

bool ofParameterGroup::contains(const ofParameterGroup& group) const {
    if (isReferenceTo(group)) return true;
    for (const auto& entry : obj->entries) {
        if (entry->isGroup() && entry->castGroup().contains(group)) return true;
    }
    return false;
}

void ofParameterGroup::add(ofAbstractParameter& parameter) {
    if (parameter.isGroup() && parameter.castGroup().contains(*this)) {
        ofLogError("ofParameterGroup") << "add(): group \"" << parameter.getName()
                                       << "\" holds \"" << getName() << "\" already; not added";
        return;
    }
    obj->entries.push_back(parameter.newReference());
}

std::size_t ofParameterGroup::size() const { return obj->entries.size(); }

ofAbstractParameter& ofParameterGroup::get(std::size_t index) {
    assert(index < obj->entries.size());
    return *obj->entries[index];
}
const ofAbstractParameter& ofParameterGroup::get(std::size_t index) const {
    assert(index < obj->entries.size());
    return *obj->entries[index];
}

ofParameterGroup::Entries::const_iterator ofParameterGroup::begin() const { return obj->entries.begin(); }
ofParameterGroup::Entries::const_iterator ofParameterGroup::end() const { return obj->entries.end(); }

std::shared_ptr<ofAbstractParameter> ofParameterGroup::newReference() const {
    return std::make_shared<ofParameterGroup>(*this);
}
