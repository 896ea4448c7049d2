/*
 * Maps each "Select Type" value to the label the panel shows; the default branch covers
 * SHAPE_STAFF and every out-of-range value alike.
 */
#include "ShapeType.h"

const char* shapeTypeName(int type) {
    switch (type) {
        case SHAPE_DISC: return "Disc";
        case SHAPE_SPRING: return "Spring";
        case SHAPE_PLANE: return "Plane";
        case SHAPE_CIRCULAR: return "Circular";
        case SHAPE_SPIRAL: return "Spiral";
        case SHAPE_CURVY: return "Curvy";
        case SHAPE_SPIRE: return "Spire";
        case SHAPE_WAVY_DISC: return "Wavy Disc";
        default: return "Staff";
    }
}
