/*
 * Sets the fixed-function GL material for both faces. begin sends this material's ambient,
 * diffuse, specular and emissive colours and its shininess; end puts back GL's default material,
 * not whatever was set before begin. Both do nothing without a GL context.
 */
#include "ofMaterial.h"

#include <GL/glew.h>

#include <algorithm>

#include "ofGLUtils.h"

namespace {
void setMaterial(const ofFloatColor& ambient, const ofFloatColor& diffuse, const ofFloatColor& specular,
                 const ofFloatColor& emissive, float shininess) {
    const GLfloat a[] = {ambient.r, ambient.g, ambient.b, ambient.a};
    const GLfloat d[] = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    const GLfloat s[] = {specular.r, specular.g, specular.b, specular.a};
    const GLfloat e[] = {emissive.r, emissive.g, emissive.b, emissive.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, a);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, e);
    // Out-of-range values are clamped: 200 is sent as 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 128.0f));  // GL's range
}
}  // namespace

void ofMaterial::begin() const {
    if (!ofGL::hasContext()) return;
    setMaterial(ambient, diffuse, specular, emissive, shininess);
}

void ofMaterial::end() const {
    if (!ofGL::hasContext()) return;
    // GL's default material.
    setMaterial({0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0);
}
