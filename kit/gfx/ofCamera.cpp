/*
 * Places a perspective camera by its position and orthonormal axes, and brackets drawing between
 * begin and end. begin saves the GL viewport, sets one from a rectangle measured from the window's
 * top, and pushes fresh projection and model-view matrices. end pops both matrices and restores
 * the saved viewport. The active flag makes calls pair up: a second begin is refused with a
 * warning, and an end without a begin does nothing.
 */
#include "ofCamera.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

#include "ofAppRunner.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofLog.h"

void ofCamera::lookAt(const ofVec3f& target, const ofVec3f& up) {
    // z points from the target back to the camera, because the view looks along minus z. A camera
    // sitting on its target gives zero length and leaves the axes as they were.
    ofVec3f z = (position - target).getNormalized();
    if (z.length() == 0) return;
    ofVec3f x = up.getCrossed(z).getNormalized();
    if (x.length() == 0) x = ofVec3f(1, 0, 0).getCrossed(z).getNormalized();  // up parallel to the view
    const ofVec3f y = z.getCrossed(x);
    setAxes(x, y, z);
}

float ofCamera::clipReferenceDistance(const ofRectangle& viewport) const {
    return ofGetPixelScaleDistance(viewport.height, fov);
}

void ofCamera::begin() { begin(ofGetCurrentViewport()); }

void ofCamera::begin(const ofRectangle& viewport) {
    if (!ofGL::hasContext()) return;
    if (active) {
        ofLogWarning("ofCamera") << "begin(): the camera is already active; call end() first";
        return;
    }
    active = true;
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    const int windowHeight = ofGetHeight();
    // The rectangle's y counts down from the window top, while GL counts up from the bottom. For
    // example, window height 600, y 100 and height 200 gives a GL y of 300.
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(windowHeight - (viewport.y + viewport.height)),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));

    // Automatic planes keep a 1:10000 depth range around the viewing distance: near enough to zoom in
    // close, far enough for a long mesh seen from its start.
    const float reference = clipReferenceDistance(viewport);
    // Non-positive clip values select automatic planes. For example, a reference distance of 1000
    // gives planes at 10 and 100000.
    const double nearPlane = nearClip > 0 ? nearClip : reference / 100.0;
    const double farPlane = farClip > 0 ? farClip : reference * 100.0;
    const double aspect = viewport.height > 0 ? viewport.width / viewport.height : 1.0;

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fov, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Aiming at position minus zAxis makes the view look along minus z, with yAxis as up.
    const ofVec3f centre = position - zAxis;
    gluLookAt(position.x, position.y, position.z, centre.x, centre.y, centre.z, yAxis.x, yAxis.y, yAxis.z);
}

void ofCamera::end() {
    if (!active) return;
    active = false;
    // The flag is cleared even without a context, so a later begin is not refused.
    if (!ofGL::hasContext()) return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}
