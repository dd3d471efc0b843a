/*
 * Edits change the list of control points, either directly or by working out handles from the
 * stored anchors, then mark the distance table stale and raise the event. Distance queries first
 * bring the table up to date, turn a distance into a curve parameter with it, and evaluate the
 * cubic there in local space before moving the result to world space. The parameter's whole part
 * picks the segment and its fraction the place within it. Nearest-point queries scan the table's
 * world points instead.
 */
#include "engine/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"

namespace eng {

namespace {

// Table samples per segment: plenty for the short curves of the game (errors well below a thousandth of a
// segment's length) and cheap to rebuild.
constexpr int kSamplesPerSegment = 64;
// How far along to its neighbours an automatic handle reaches.
constexpr float kAutoHandleLength = 0.3f;

Vec3 cubic(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
    float v = 1.0f - u;
    return p0 * (v * v * v) + p1 * (3.0f * v * v * u) + p2 * (3.0f * v * u * u) + p3 * (u * u * u);
}

// Derivative with respect to u, so its length varies along the curve; callers that want a
// direction must normalize it.
Vec3 cubicDerivative(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
    float v = 1.0f - u;
    return (p1 - p0) * (3.0f * v * v) + (p2 - p1) * (6.0f * v * u) + (p3 - p2) * (3.0f * u * u);
}

// Compares bytes, so 0.0 and -0.0 count as different; that costs at most a needless table rebuild.
bool sameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

}  // namespace

void BezierPath::SetPoints(std::vector<Vec3> anchors, bool closed) {
    anchors_ = std::move(anchors);
    closed_ = closed;
    autoHandles_ = true;
    placeAutoHandles();
    changed();
}

// Valid counts are 0, 1, 4, 7... when open and 3, 6, 9... when closed. A refused list leaves the
// path untouched and raises no event.
bool BezierPath::SetControlPoints(std::vector<Vec3> points, bool closed) {
    const size_t n = points.size();
    const bool fits = closed ? (n >= 3 && n % 3 == 0) : (n == 0 || n % 3 == 1);
    if (!fits) {
        log::warnf("a {} Bézier path cannot have {} control points; ignored", closed ? "closed" : "open", n);
        return false;
    }
    points_ = std::move(points);
    closed_ = closed;
    autoHandles_ = false;
    anchors_.clear();
    changed();
    return true;
}

void BezierPath::SetAnchor(int index, Vec3 localPosition) {
    if (index < 0 || index >= anchorCount()) {
        log::warnf("a Bézier path has no anchor {}", index);
        return;
    }
    if (autoHandles_) {
        anchors_[size_t(index)] = localPosition;
        placeAutoHandles();
    } else {
        const int n = int(points_.size());
        const int i = index * 3;
        const Vec3 delta = localPosition - points_[size_t(i)];
        points_[size_t(i)] = localPosition;
        if (i + 1 < n) points_[size_t(i + 1)] += delta;
        // Anchor 2 sits at point 6, with handles at 5 and 7. Anchor 0 has no point before it; on a
        // closed path its incoming handle is the last point.
        if (i - 1 >= 0)
            points_[size_t(i - 1)] += delta;
        else if (closed_)
            points_[size_t(n - 1)] += delta;
    }
    changed();
}

void BezierPath::AddAnchor(Vec3 localPosition) {
    if (autoHandles_) {
        anchors_.push_back(localPosition);
        placeAutoHandles();
    } else if (points_.empty()) {
        points_.push_back(localPosition);
    } else {
        // Hand-set handles stay as they are; the new piece is straight.
        const Vec3 last = anchor(anchorCount() - 1);
        const Vec3 p = localPosition;
        if (closed_) {
            const Vec3 first = points_.front();
            // The old closing handles led from the previous last anchor to the first, so they are
            // replaced: 6 points shrink to 4, then grow to 9, which makes three anchors.
            points_.resize(points_.size() - 2);  // drop the closing handles
            points_.insert(points_.end(), {lerp(last, p, 1.0f / 3), lerp(last, p, 2.0f / 3), p,
                                           lerp(p, first, 1.0f / 3), lerp(p, first, 2.0f / 3)});
        } else {
            points_.insert(points_.end(), {lerp(last, p, 1.0f / 3), lerp(last, p, 2.0f / 3), p});
        }
    }
    changed();
}

// With hand-set handles, closing adds a straight segment back to the start (4 points become 6) and
// opening removes the last two handles. Asking for the current state raises no event.
void BezierPath::SetClosed(bool closed) {
    if (closed == closed_) return;
    if (autoHandles_) {
        closed_ = closed;
        placeAutoHandles();
    } else if (closed) {
        if (points_.size() < 4) {
            log::warn("a Bézier path needs two anchors to close");
            return;
        }
        const Vec3 last = points_.back(), first = points_.front();
        points_.push_back(lerp(last, first, 1.0f / 3));
        points_.push_back(lerp(last, first, 2.0f / 3));
        closed_ = true;
    } else {
        points_.resize(points_.size() - 2);
        closed_ = false;
    }
    changed();
}

// Seven open points give (7 - 1) / 3 = 2 segments; six closed points also give 2. A lone point
// gives none.
int BezierPath::segmentCount() const {
    const int n = int(points_.size());
    if (closed_) return n / 3;
    return n > 0 ? (n - 1) / 3 : 0;
}

int BezierPath::anchorCount() const {
    if (points_.empty()) return 0;
    return closed_ ? int(points_.size()) / 3 : segmentCount() + 1;
}

Vec3 BezierPath::anchor(int index) const {
    if (index < 0 || index >= anchorCount()) return {};
    return points_[size_t(index) * 3];
}

// Rebuilds points_ from anchors_ and closed_, so both must be up to date before the call.
void BezierPath::placeAutoHandles() {
    const size_t n = anchors_.size();
    points_.clear();
    if (n == 0) return;
    if (n == 1) {
        points_.push_back(anchors_[0]);
        return;
    }
    const bool loop = closed_;
    // Each anchor's two handles lie on the line through it that is parallel to the chord of its neighbours,
    // each reaching a share of the distance to its own neighbour.
    std::vector<Vec3> handleIn(n), handleOut(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 a = anchors_[i];
        const bool hasPrev = loop || i > 0, hasNext = loop || i + 1 < n;
        Vec3 dir{};
        float toPrev = 0, toNext = 0;
        if (hasPrev) {
            // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i
            // = 0.
            Vec3 off = anchors_[(i + n - 1) % n] - a;
            dir += off.normalized();
            toPrev = off.length();
        }
        if (hasNext) {
            Vec3 off = anchors_[(i + 1) % n] - a;
            dir -= off.normalized();
            toNext = off.length();
        }
        // Built from unit offsets, so a far neighbour pulls no harder than a near one. With
        // neighbours 10 to the left and 10 above, dir is about (-0.71, -0.71, 0): the incoming
        // handle lies 3 units along it, the outgoing one 3 units against it.
        dir = dir.normalized();
        handleIn[i] = a + dir * (toPrev * kAutoHandleLength);
        handleOut[i] = a - dir * (toNext * kAutoHandleLength);
    }
    if (!loop) {
        // The free ends bend towards the neighbouring handle instead of pointing straight on.
        handleOut[0] = lerp(anchors_[0], handleIn[1], 0.5f);
        // Runs after the loop because it reads finished handles. With two anchors at x = 0 and 10,
        // the first end's handle becomes 3.5 and this one 6.75.
        handleIn[n - 1] = lerp(anchors_[n - 1], handleOut[n - 2], 0.5f);
    }
    points_.push_back(anchors_[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        points_.push_back(handleOut[i]);
        points_.push_back(handleIn[i + 1]);
        points_.push_back(anchors_[i + 1]);
    }
    if (loop) {
        points_.push_back(handleOut[n - 1]);
        points_.push_back(handleIn[0]);
    }
}

// The table is marked stale before the event, so a listener that queries the path at once gets the
// new shape.
void BezierPath::changed() {
    tableValid_ = false;
    pathChanged();
}

Vec3 BezierPath::localPointAt(float t) const {
    const int segs = segmentCount();
    if (segs == 0) return points_.empty() ? Vec3{} : points_.front();
    t = std::clamp(t, 0.0f, float(segs));
    // At the very end t equals the segment count, so the last segment is used with u = 1: with two
    // segments, t = 2 gives s = 1.
    const int s = std::min(int(t), segs - 1);
    const float u = t - float(s);
    const size_t i = size_t(s) * 3, n = points_.size();
    return cubic(points_[i], points_[i + 1], points_[i + 2], points_[(i + 3) % n], u);
}

Vec3 BezierPath::localDerivativeAt(float t) const {
    const int segs = segmentCount();
    if (segs == 0) return {};
    t = std::clamp(t, 0.0f, float(segs));
    const int s = std::min(int(t), segs - 1);
    const float u = t - float(s);
    const size_t i = size_t(s) * 3, n = points_.size();
    return cubicDerivative(points_[i], points_[i + 1], points_[i + 2], points_[(i + 3) % n], u);
}

// Distances are measured after the world transform, since scaling changes them. The matrix is
// compared on each query, which catches a moved object without any notice from it.
void BezierPath::ensureTable() const {
    const Mat4 world = gameObject().transform().worldMatrix();
    if (tableValid_ && sameMatrix(world, tableMatrix_)) return;
    tableMatrix_ = world;
    tableValid_ = true;
    table_.clear();
    if (points_.empty()) return;
    const int segs = segmentCount();
    table_.reserve(size_t(segs * kSamplesPerSegment + 1));
    table_.push_back({0.0f, 0.0f, world.transformPoint(localPointAt(0.0f))});
    double total = 0;
    for (int s = 0; s < segs; ++s)
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const float t = float(s) + float(k) / float(kSamplesPerSegment);
            const Vec3 p = world.transformPoint(localPointAt(t));
            total += double(distance(p, table_.back().point));
            table_.push_back({float(total), t, p});
        }
}

float BezierPath::length() const {
    ensureTable();
    return table_.empty() ? 0.0f : table_.back().distance;
}

float BezierPath::parameterAt(float d, EndOfPathInstruction end) const {
    ensureTable();
    const float len = table_.empty() ? 0.0f : table_.back().distance;
    // A path without length would make fmod divide by zero.
    if (len <= 0.0f) return 0.0f;
    switch (end) {
        case EndOfPathInstruction::Loop:
            // fmod keeps the sign of d, hence the correction below: with length 10, 23 becomes 3
            // and -3 becomes 7. Exactly 10 becomes 0, the start.
            d = std::fmod(d, len);
            if (d < 0) d += len;
            break;
        case EndOfPathInstruction::Reverse:
            d = std::fmod(d, 2.0f * len);
            if (d < 0) d += 2.0f * len;
            // Folds the way back onto the path: with length 10, 13 becomes 7.
            if (d > len) d = 2.0f * len - d;
            break;
        case EndOfPathInstruction::Stop:
            d = std::clamp(d, 0.0f, len);
            break;
    }
    // Finds the first row at or beyond d, then interpolates t between it and the row before.
    auto it = std::lower_bound(table_.begin(), table_.end(), d,
                               [](const Sample& s, float v) { return s.distance < v; });
    if (it == table_.begin()) return 0.0f;
    if (it == table_.end()) return table_.back().t;
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    const float span = b.distance - a.distance;
    const float f = span > 0.0f ? (d - a.distance) / span : 0.0f;
    return lerp(a.t, b.t, f);
}

Vec3 BezierPath::GetPointAtDistance(float d, EndOfPathInstruction end) const {
    // Must come first: it refreshes tableMatrix_, which the next line uses. Evaluating the curve
    // at t keeps the point on the curve, not on a chord between samples.
    const float t = parameterAt(d, end);
    return tableMatrix_.transformPoint(localPointAt(t));
}

Vec3 BezierPath::GetDirectionAtDistance(float d, EndOfPathInstruction end) const {
    const float t = parameterAt(d, end);
    Vec3 dir = tableMatrix_.transformDir(localDerivativeAt(t));
    if (dir.length() < 1e-6f) {
        // A handle sitting on its anchor: take the chord of a short stretch around the point.
        const float segs = float(segmentCount());
        // Clamped to the path, so at either end the chord reaches to one side only.
        const float lo = std::max(0.0f, t - 1e-3f), hi = std::min(segs, t + 1e-3f);
        dir = tableMatrix_.transformPoint(localPointAt(hi)) - tableMatrix_.transformPoint(localPointAt(lo));
    }
    return dir.normalized();
}

Vec3 BezierPath::GetRotationAtDistance(float d, EndOfPathInstruction end) const {
    const Vec3 f = GetDirectionAtDistance(d, end);
    // Separates a unit direction from the near-zero one of a path without extent.
    if (f.length() < 0.5f) return {};
    // Forward of Euler (x, y, 0) is (sin y cos x, -sin x, cos y cos x).
    const float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f));
    // Straight up or down has no heading, and atan2 would turn rounding noise into an arbitrary
    // yaw.
    const bool vertical = std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f;
    const float yaw = vertical ? 0.0f : std::atan2(f.x, f.z);
    return {pitch / kDegToRad, yaw / kDegToRad, 0.0f};
}

// Projects p onto the straight piece between each pair of neighbouring rows, so the result is as
// fine as the sampling. A hit a quarter of the way between distances 2 and 3 gives 2.25.
float BezierPath::GetClosestDistanceAlongPath(Vec3 p) const {
    ensureTable();
    if (table_.size() < 2) return 0.0f;
    float best = INFINITY, bestDistance = 0;
    for (size_t i = 1; i < table_.size(); ++i) {
        const Sample& a = table_[i - 1];
        const Sample& b = table_[i];
        const Vec3 ab = b.point - a.point;
        const float ab2 = dot(ab, ab);
        const float f = ab2 > 0.0f ? std::clamp(dot(p - a.point, ab) / ab2, 0.0f, 1.0f) : 0.0f;
        const Vec3 q = a.point + ab * f;
        const Vec3 dq = p - q;
        const float d2 = dot(dq, dq);
        // Strictly less, so of equally near places the earliest along the path wins.
        if (d2 < best) {
            best = d2;
            bestDistance = lerp(a.distance, b.distance, f);
        }
    }
    return bestDistance;
}

Vec3 BezierPath::GetClosestPointOnPath(Vec3 p) const {
    // Stop matters here: Loop would turn a result equal to the full length into 0 and jump to the
    // first anchor.
    return GetPointAtDistance(GetClosestDistanceAlongPath(p), EndOfPathInstruction::Stop);
}

}  // namespace eng
