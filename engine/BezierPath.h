#pragma once
// A curved path made of cubic Bézier segments, for objects that fly or drive along a curve.
//
// The control points live in the local space of the path's object (so the path moves, turns and scales with
// it); every query takes and returns world space, and lengths and distances are world units measured along
// the curve. With the object at the origin, unturned and unscaled, local and world coincide.
//
// Layout of the control points: anchor, handle, handle, anchor, handle, handle, anchor ... An open path of n
// anchors has 3(n - 1) + 1 points; a closed path has 3n, its last segment running from the last anchor back
// to the first through the last two handles.
//
// Lengths come from an arc-length table rebuilt on the first query after the points (or the object's world
// placement) change. `pathChanged` is raised after every edit of the points.
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

// What a distance beyond either end of the path means.
enum class EndOfPathInstruction {
    Loop,     // wraps round: the distance is taken modulo the length
    Reverse,  // goes back and forth: length + 1 is 1 short of the end
    Stop,     // stays at the nearer end
};

class BezierPath : public Component {
  public:
    // Builds a smooth path through the anchors; the handles are placed automatically (each anchor's two
    // handles lie on one line, so the curve has no corners).
    void SetPoints(std::vector<Vec3> anchors, bool closed = false);
    // Sets every control point as given (layout above). A count that does not fit is logged and ignored.
    bool SetControlPoints(std::vector<Vec3> points, bool closed = false);
    // Moves one anchor. A path built with SetPoints places its handles again; otherwise the anchor's own
    // handles move with it.
    void SetAnchor(int index, Vec3 localPosition);
    // Appends an anchor at the end of the path (handles placed automatically around it).
    void AddAnchor(Vec3 localPosition);
    void SetClosed(bool closed);

    int anchorCount() const;
    Vec3 anchor(int index) const;  // local space
    const std::vector<Vec3>& controlPoints() const { return points_; }
    bool closed() const { return closed_; }
    int segmentCount() const;

    float length() const;
    // The point at a distance along the path (0 = the first anchor).
    Vec3 GetPointAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // The unit direction of travel along the path there (the path's own direction, also while reversing).
    Vec3 GetDirectionAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // Euler angles (degrees) that turn an object's forward (+z) along the path there, with no roll.
    Vec3 GetRotationAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // The distance along the path of the path's point nearest to a world position.
    float GetClosestDistanceAlongPath(Vec3 worldPoint) const;
    Vec3 GetClosestPointOnPath(Vec3 worldPoint) const;

    // Raised after the points change.
    Event<> pathChanged;

  private:
    struct Sample {
        float distance;  // from the start, world units
        float t;         // segment index + local parameter
        Vec3 point;      // world
    };
    Vec3 localPointAt(float t) const;
    Vec3 localDerivativeAt(float t) const;
    void placeAutoHandles();
    void changed();
    void ensureTable() const;
    // The curve parameter at a distance after the end instruction has been applied.
    float parameterAt(float distance, EndOfPathInstruction end) const;

    std::vector<Vec3> anchors_;  // for automatic handles
    std::vector<Vec3> points_;
    bool closed_ = false;
    bool autoHandles_ = true;

    mutable std::vector<Sample> table_;
    mutable Mat4 tableMatrix_;
    mutable bool tableValid_ = false;
};

}  // namespace eng
