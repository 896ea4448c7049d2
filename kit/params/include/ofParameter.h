#pragma once
// Typed, named, bounded values shared by the program, the panel and the settings file.
//
//   ofParameter<int> maxVolume;
//   group.add(maxVolume.set("Max Volume", 80, 1, 500));
//   int v = maxVolume;          // read the current value
//   maxVolume.set(1000);        // stored as is (no clamping); listeners are notified
//
// A parameter is a handle on one shared value object: every copy (the group's entry, the panel's
// control) sees the same name, value and range. Copying or assigning a parameter shares; assigning
// a value (param = 5) sets it. Groups hold their entries the same way, shared and in the order of
// the adds. Main thread only.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ofColor.h"
#include "ofEvent.h"

template <typename T>
class ofParameter;
class ofParameterGroup;

// A listener subscription: the listener is called until this object is destroyed or unsubscribed.
using ofParameterListener = ofEventListener;

// Value texts as they appear in the settings file, one overload per parameter type.
//   int "-12", float as ofToString (0.14, 1e-005), bool "1"/"0", text unchanged, colour "255, 0, 0, 255".
std::string ofParameterValueToText(int value);
std::string ofParameterValueToText(float value);
std::string ofParameterValueToText(bool value);
std::string ofParameterValueToText(const std::string& value);
std::string ofParameterValueToText(const ofColor& value);

// The reverse, forgiving as a hand-edited file needs: numbers are read from the start of the text
// (leading white space skipped, anything after the number ignored); no number gives 0 (false for a
// bool; any other number is true). A colour reads "r, g, b, a": a number, two characters skipped, the
// next number...; each channel keeps the low 8 bits of its number; channels the text does not reach
// keep their current value. No clamping anywhere.
void ofParameterValueFromText(const std::string& text, int& value);
void ofParameterValueFromText(const std::string& text, float& value);
void ofParameterValueFromText(const std::string& text, bool& value);
void ofParameterValueFromText(const std::string& text, std::string& value);
void ofParameterValueFromText(const std::string& text, ofColor& value);

// The range a parameter has before one is given: the whole of its type (colours 0..255 per channel).
template <typename T, typename Enable = void>
struct ofParameterDefaultRange {
    static T min() { return T(); }
    static T max() { return T(); }
};
template <typename T>
struct ofParameterDefaultRange<T, std::enable_if_t<std::is_arithmetic<T>::value>> {
    static T min() { return std::numeric_limits<T>::lowest(); }
    static T max() { return std::numeric_limits<T>::max(); }
};
template <>
struct ofParameterDefaultRange<ofColor> {
    static ofColor min() { return ofColor(0, 0, 0, 0); }
    static ofColor max() { return ofColor(255, 255, 255, 255); }
};

class ofAbstractParameter {
public:
    virtual ~ofAbstractParameter() = default;

    virtual std::string getName() const = 0;
    virtual void setName(const std::string& name) = 0;

    // The name as an XML element name: each of blank < > { } [ ] , ( ) / and backslash becomes "_".
    virtual std::string getEscapedName() const { return escape(getName()); }
    static std::string escape(const std::string& name);

    // The value as the settings file holds it, and setting it from such a text (listeners notified).
    // Groups have no value text of their own.
    virtual std::string toString() const = 0;
    virtual void fromString(const std::string& text) = 0;

    // A new handle on the same shared value object.
    virtual std::shared_ptr<ofAbstractParameter> newReference() const = 0;

    // True when both handles share one value object.
    bool isReferenceTo(const ofAbstractParameter& other) const { return sharedObject() == other.sharedObject(); }

    virtual bool isGroup() const { return false; }
    template <typename T>
    bool isOfType() const {
        return dynamic_cast<const ofParameter<T>*>(this) != nullptr;
    }
    // Only after isOfType<T>() / isGroup() said yes.
    template <typename T>
    ofParameter<T>& cast() {
        return static_cast<ofParameter<T>&>(*this);
    }
    template <typename T>
    const ofParameter<T>& cast() const {
        return static_cast<const ofParameter<T>&>(*this);
    }
    ofParameterGroup& castGroup();
    const ofParameterGroup& castGroup() const;

protected:
    virtual const void* sharedObject() const = 0;
};

template <typename T>
class ofParameter : public ofAbstractParameter {
public:
    using Listener = std::function<void(const T&)>;

    ofParameter() : obj(std::make_shared<Value>()) {}
    ofParameter(const std::string& name, const T& value) : ofParameter() { set(name, value); }
    ofParameter(const std::string& name, const T& value, const T& min, const T& max) : ofParameter() {
        set(name, value, min, max);
    }
    // Copies share the value object.
    ofParameter(const ofParameter&) = default;
    ofParameter& operator=(const ofParameter&) = default;

    // Name, then value (listeners notified), then range; returns itself so it can go straight into a group.
    ofParameter& set(const std::string& name, const T& value, const T& min, const T& max) {
        setName(name);
        set(value);
        obj->min = min;
        obj->max = max;
        return *this;
    }
    ofParameter& set(const std::string& name, const T& value) {
        setName(name);
        set(value);
        return *this;
    }
    // Stores the value as given (no clamping) and notifies the listeners.
    ofParameter& set(const T& value) {
        obj->value = value;
        notify();
        return *this;
    }
    ofParameter& operator=(const T& value) { return set(value); }

    const T& get() const { return obj->value; }
    operator const T&() const { return obj->value; }
    const T* operator->() const { return &obj->value; }

    const T& getMin() const { return obj->min; }
    const T& getMax() const { return obj->max; }
    void setMin(const T& min) { obj->min = min; }
    void setMax(const T& max) { obj->max = max; }

    std::string getName() const override { return obj->name; }
    void setName(const std::string& name) override { obj->name = name; }

    std::string toString() const override { return ofParameterValueToText(obj->value); }
    void fromString(const std::string& text) override {
        T value = obj->value;
        ofParameterValueFromText(text, value);
        set(value);
    }

    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameter<T>>(*this);
    }

    // Calls fn with the new value after every set, for as long as the returned object lives.
    [[nodiscard]] ofParameterListener newListener(Listener fn) { return obj->changed.newListener(std::move(fn)); }

protected:
    const void* sharedObject() const override { return obj.get(); }

private:
    struct Value {
        std::string name;
        T value{};
        T min = ofParameterDefaultRange<T>::min();
        T max = ofParameterDefaultRange<T>::max();
        ofEvent<T> changed;
    };

    void notify() {
        // A listener may re-point this handle at another value object: keep this one alive meanwhile.
        const auto keepValue = obj;
        keepValue->changed.notify(keepValue->value);
    }

    std::shared_ptr<Value> obj;
};

// A named, ordered list of parameters and groups, held shared.
class ofParameterGroup : public ofAbstractParameter {
public:
    using Entries = std::vector<std::shared_ptr<ofAbstractParameter>>;

    ofParameterGroup();
    explicit ofParameterGroup(const std::string& name);
    ofParameterGroup(const ofParameterGroup&) = default;
    ofParameterGroup& operator=(const ofParameterGroup&) = default;

    std::string getName() const override;
    void setName(const std::string& name) override;
    // As the parameters' escaped name, but an unnamed group is "group".
    std::string getEscapedName() const override;

    // Appends a parameter or a group at the end, sharing its value object. Adding a group to itself,
    // directly or through its own entries, would make an endless tree: it is refused with an error log.
    void add(ofAbstractParameter& parameter);
    template <typename... Rest>
    void add(ofAbstractParameter& first, ofAbstractParameter& second, Rest&... rest) {
        add(first);
        add(second, rest...);
    }

    std::size_t size() const;
    ofAbstractParameter& get(std::size_t index);
    const ofAbstractParameter& get(std::size_t index) const;
    ofAbstractParameter& operator[](std::size_t index) { return get(index); }
    const ofAbstractParameter& operator[](std::size_t index) const { return get(index); }
    Entries::const_iterator begin() const;
    Entries::const_iterator end() const;

    std::string toString() const override { return ""; }
    void fromString(const std::string&) override {}
    std::shared_ptr<ofAbstractParameter> newReference() const override;
    bool isGroup() const override { return true; }

protected:
    const void* sharedObject() const override { return obj.get(); }

private:
    struct Value {
        std::string name;
        Entries entries;
    };
    bool contains(const ofParameterGroup& group) const;

    std::shared_ptr<Value> obj;
};

inline ofParameterGroup& ofAbstractParameter::castGroup() { return static_cast<ofParameterGroup&>(*this); }
inline const ofParameterGroup& ofAbstractParameter::castGroup() const {
    return static_cast<const ofParameterGroup&>(*this);
}
