/*
 * Keeps one shininess and four colours as plain values with get and set pairs. The setters store
 * whatever they are given, with no check or clamp. Only begin() and end() act on drawing, so they
 * bracket the draw calls that use these values.
 */
#pragma once
// Surface colours for lit drawing. The setters store values; begin() applies them to what is drawn until
// end().

#include "ofColor.h"

class ofMaterial {
public:
    void setShininess(float s) { shininess = s; }
    void setAmbientColor(const ofFloatColor& c) { ambient = c; }
    void setDiffuseColor(const ofFloatColor& c) { diffuse = c; }
    void setSpecularColor(const ofFloatColor& c) { specular = c; }
    void setEmissiveColor(const ofFloatColor& c) { emissive = c; }
    float getShininess() const { return shininess; }
    ofFloatColor getAmbientColor() const { return ambient; }
    ofFloatColor getDiffuseColor() const { return diffuse; }
    ofFloatColor getSpecularColor() const { return specular; }
    ofFloatColor getEmissiveColor() const { return emissive; }

    void begin() const;
    void end() const;

private:
    // The defaults are ambient grey 0.2 and diffuse grey 0.8, with opaque black specular and
    // emissive, so an unchanged material gives no highlight and no glow.
    float shininess = 0.2f;
    ofFloatColor ambient{0.2f, 0.2f, 0.2f, 1};
    ofFloatColor diffuse{0.8f, 0.8f, 0.8f, 1};
    ofFloatColor specular{0, 0, 0, 1};
    ofFloatColor emissive{0, 0, 0, 1};
};
