#pragma once
// A fixed-function OpenGL light. The setters store values; enable() switches the light on with them:
// lighting then applies to everything drawn until disable(), with the colours things are drawn in as
// their surface colour (an ofMaterial adds its emissive and specular parts).

#include "ofColor.h"
#include "ofVec3f.h"

enum ofLightType { OF_LIGHT_POINT = 0, OF_LIGHT_DIRECTIONAL = 1, OF_LIGHT_SPOT = 2 };

class ofLight {
public:
    ofLight() = default;
    ~ofLight();
    ofLight(const ofLight&) = delete;
    ofLight& operator=(const ofLight&) = delete;

    void setPointLight() { type = OF_LIGHT_POINT; }
    void setDirectional() { type = OF_LIGHT_DIRECTIONAL; }
    ofLightType getType() const { return type; }
    bool getIsPointLight() const { return type == OF_LIGHT_POINT; }

    void setAmbientColor(const ofFloatColor& c) { ambient = c; }
    void setDiffuseColor(const ofFloatColor& c) { diffuse = c; }
    void setSpecularColor(const ofFloatColor& c) { specular = c; }
    ofFloatColor getAmbientColor() const { return ambient; }
    ofFloatColor getDiffuseColor() const { return diffuse; }
    ofFloatColor getSpecularColor() const { return specular; }

    // Where a point light stands; the direction a directional light shines from, for directional ones.
    void setPosition(const ofVec3f& p) { position = p; }
    void setPosition(float x, float y, float z) { position = ofVec3f(x, y, z); }
    ofVec3f getPosition() const { return position; }

    // Takes a free OpenGL light (there are at least 8) and lights the scene with it.
    void enable();
    void disable();
    bool getIsEnabled() const { return lightIndex >= 0; }

private:
    ofLightType type = OF_LIGHT_POINT;
    ofFloatColor ambient{0, 0, 0, 1};
    ofFloatColor diffuse{1, 1, 1, 1};
    ofFloatColor specular{1, 1, 1, 1};
    ofVec3f position{0, 0, 0};
    int lightIndex = -1;
    unsigned long context = 0;
};
