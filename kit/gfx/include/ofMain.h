#pragma once
// Everything of the kit in one include, for application code.

// OpenGL first (GLEW must precede gl.h): apps switch GL state such as depth testing directly.
#include <GL/glew.h>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofBitmapFont.h"
#include "ofCamera.h"
#include "ofColor.h"
#include "ofEasyCam.h"
#include "ofEvents.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofLight.h"
#include "ofLog.h"
#include "ofMaterial.h"
#include "ofMath.h"
#include "ofMesh.h"
#include "ofRectangle.h"
#include "ofTime.h"
#include "ofToString.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
