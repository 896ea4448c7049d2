#pragma once
// The parameter panel in one include.

#include "ofxBaseGui.h"
#include "ofxColorSlider.h"
#include "ofxGuiFont_freetype.h"
#include "ofxGuiGroup.h"
#include "ofxLabel.h"
#include "ofxPanel.h"
#include "ofxSlider.h"
#include "ofxToggle.h"
