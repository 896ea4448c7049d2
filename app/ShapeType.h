#pragma once
// The nine ways a time slice can be laid out, as chosen by "Select Type".

enum ShapeType {
    SHAPE_DISC = 0,
    SHAPE_SPRING = 1,
    SHAPE_PLANE = 2,
    SHAPE_CIRCULAR = 3,
    SHAPE_SPIRAL = 4,
    SHAPE_CURVY = 5,
    SHAPE_SPIRE = 6,
    SHAPE_WAVY_DISC = 7,
    SHAPE_STAFF = 8,
};

// The name the panel shows for a "Select Type" value; values outside 0..8 show as "Staff" (they grow nothing).
const char* shapeTypeName(int type);
