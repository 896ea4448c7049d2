/*
 * Hands out the eight fixed-function GL lights to ofLight objects and sends each one's colours and
 * position. One table of taken slots is shared by all lights and is cleared whenever the current
 * GL context id differs from the one it was filled in, so slots from a lost context are not kept.
 * enable claims a slot on first use or after a context change, then re-sends every parameter on
 * each call; disable frees the slot and turns lighting off once no slot is taken.
 */
#include "ofLight.h"

#include <GL/glew.h>

#include "ofGLUtils.h"
#include "ofLog.h"

namespace {
constexpr int kMaxLights = 8;
// Which GL lights are taken, per context.
bool taken[kMaxLights] = {};
unsigned long takenContext = 0;

void syncContext() {
    // Runs before any slot lookup, so the first enable in a new context sees all eight slots free.
    if (takenContext == ofGetGLContextId()) return;
    for (bool& t : taken) t = false;
    takenContext = ofGetGLContextId();
}
}  // namespace

ofLight::~ofLight() { disable(); }

void ofLight::enable() {
    if (!ofGL::hasContext()) return;
    syncContext();
    // A slot claimed in another context is not reused: the light searches again. Example: with
    // slots 0 and 1 taken, the next light gets slot 2.
    if (lightIndex < 0 || context != ofGetGLContextId()) {
        lightIndex = -1;
        for (int i = 0; i < kMaxLights; ++i) {
            if (!taken[i]) {
                taken[i] = true;
                lightIndex = i;
                break;
            }
        }
        if (lightIndex < 0) {
            ofLogError("ofLight") << "enable(): all " << kMaxLights << " lights are in use";
            return;
        }
        context = ofGetGLContextId();
    }
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(lightIndex);
    const GLfloat a[] = {ambient.r, ambient.g, ambient.b, ambient.a};
    const GLfloat d[] = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    const GLfloat s[] = {specular.r, specular.g, specular.b, specular.a};
    // w = 1 places a point light at the position; w = 0 makes it a direction.
    const GLfloat p[] = {position.x, position.y, position.z, type == OF_LIGHT_DIRECTIONAL ? 0.0f : 1.0f};
    glLightfv(light, GL_AMBIENT, a);
    glLightfv(light, GL_DIFFUSE, d);
    glLightfv(light, GL_SPECULAR, s);
    glLightfv(light, GL_POSITION, p);
    glEnable(light);
    glEnable(GL_LIGHTING);
    // Lit things keep the colours they are drawn in (ofSetColor, vertex colours) as their surface colour.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

void ofLight::disable() {
    if (lightIndex < 0) return;
    // The GL light is switched off and its slot freed only in the light's own, still current
    // context; otherwise only the index is dropped.
    if (context == ofGetGLContextId() && ofGL::hasContext()) {
        glDisable(GL_LIGHT0 + static_cast<GLenum>(lightIndex));
        taken[lightIndex] = false;
        bool anyOn = false;
        for (bool t : taken) anyOn = anyOn || t;
        if (!anyOn) {
            glDisable(GL_LIGHTING);
            glDisable(GL_COLOR_MATERIAL);
        }
    }
    lightIndex = -1;
}
