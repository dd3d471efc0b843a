#include "engine/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Graphics.h"

namespace eng {

namespace {

constexpr float kAmbient = 0.5f;
// Corners far outside the screen are cut at this many half-screens from the centre, which keeps the
// rasteriser's numbers small when a big floor quad passes close by the camera.
constexpr float kGuardBand = 3.0f;

Vec3 mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Color shaded(Color c, float s) {
    return {clamp01(c.r * s), clamp01(c.g * s), clamp01(c.b * s), c.a};
}

float determinant3(const Mat4& m) {
    auto a = [&](int row, int col) { return m.m[col][row]; };
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
           a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

enum OutCode : unsigned {
    kNear = 1,
    kFar = 2,
    kRight = 4,
    kLeft = 8,
    kTop = 16,
    kBottom = 32,
};

bool sameBits(const void* a, const void* b, size_t n) {
    return std::memcmp(a, b, n) == 0;
}

// Which sides of the view a camera-space point lies beyond.
unsigned outCode(Vec3 p, float nearZ, float farZ, float focalX, float focalY) {
    return unsigned(p.z < nearZ) * kNear | unsigned(p.z > farZ) * kFar |
           unsigned(p.x * focalX > p.z) * kRight | unsigned(p.x * focalX < -p.z) * kLeft |
           unsigned(p.y * focalY > p.z) * kTop | unsigned(p.y * focalY < -p.z) * kBottom;
}

// A matrix's numbers held apart, so that a loop over corners keeps them at hand; a point comes out as
// Mat4::transformPoint works it, term for term.
struct PointTransform {
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32;
    explicit PointTransform(const Mat4& t)
        : m00(t.m[0][0]),
          m10(t.m[1][0]),
          m20(t.m[2][0]),
          m30(t.m[3][0]),
          m01(t.m[0][1]),
          m11(t.m[1][1]),
          m21(t.m[2][1]),
          m31(t.m[3][1]),
          m02(t.m[0][2]),
          m12(t.m[1][2]),
          m22(t.m[2][2]),
          m32(t.m[3][2]) {}
    Vec3 operator()(Vec3 c) const {
        return {m00 * c.x + m10 * c.y + m20 * c.z + m30, m01 * c.x + m11 * c.y + m21 * c.z + m31,
                m02 * c.x + m12 * c.y + m22 * c.z + m32};
    }
};

}  // namespace

// One AddFace call as made, and what it came to.
struct MemoFace {
    uint32_t firstCorner, count;
    bool hasUvs, twoSided, lit, kept;
    Color color;
    TextureId texture;
    float depth;
    uint32_t firstVertex, vertexCount;
};

struct FaceMemo {
    uint64_t cameraEpoch = 0;  // 0: never written
    // The batch whose faces point into these vertices: a memo is read or written once a batch, so that
    // what a face points at stays put until the batch is drawn.
    uint64_t batch = 0;
    // The world matrix the faces were made under, what it comes to under the camera, and whether the
    // shape's sphere of shownRadius may show there.
    Mat4 world, modelView;
    bool shownKnown = false, shown = true;
    float shownRadius = 0;
    float mirror = 1, bias = 0;
    int order = 0;
    std::vector<MemoFace> faces;
    std::vector<Vec3> corners;
    std::vector<Vec2> uvs;  // one per corner of faces with uvs, else none
    std::vector<Vertex> vertices;
    // What the faces were made of, when the shape could say and they were all made from it.
    bool inputsKnown = false;
    std::vector<unsigned char> inputs;
    // Every face's corners (and uvs) are here, to be compared one by one. A shape that says what it is
    // made of needs no such comparison, and its faces are written without them.
    bool cornersKept = true;

    void truncate(size_t at) {
        if (at < faces.size()) {
            const MemoFace& f = faces[at];
            corners.resize(f.firstCorner);
            uvs.resize(std::min(uvs.size(), size_t(f.firstCorner)));
            vertices.resize(f.firstVertex);
            faces.resize(at);
        }
        if (faces.empty()) cornersKept = true;
    }
};

FaceMemoSlot::FaceMemoSlot() = default;
FaceMemoSlot::FaceMemoSlot(const FaceMemoSlot&) {}
FaceMemoSlot& FaceMemoSlot::operator=(const FaceMemoSlot&) {
    return *this;
}
FaceMemoSlot::~FaceMemoSlot() = default;
FaceMemo& FaceMemoSlot::get() {
    if (!memo_) memo_ = std::make_unique<FaceMemo>();
    return *memo_;
}

Vec3 WorldBatch::lightDirection() {
    return Vec3{0.3f, -1.0f, 0.6f}.normalized();
}

void WorldBatch::Begin(const Camera& camera, Vec2 outputSize) {
    view_ = camera.worldToCameraMatrix();
    lightCam_ = view_.transformDir(-lightDirection()).normalized();
    focalY_ = camera.focalY();
    focalX_ = focalY_ * std::max(outputSize.y, 1.0f) / std::max(outputSize.x, 1.0f);
    near_ = std::max(camera.nearClip, 1e-4f);
    far_ = std::max(camera.farClip, near_ * 2.0f);
    output_ = outputSize;
    shownValid_ = false;
    faces_.clear();
    vertices_.clear();
    memo_ = nullptr;
    ++batchNumber_;
    // Every memo was written under a camera: a change of it (or of the screen) makes them all stale.
    if (!sameBits(&view_, &lastView_, sizeof view_) || focalX_ != lastFocalX_ || focalY_ != lastFocalY_ ||
        near_ != lastNear_ || far_ != lastFar_ || output_ != lastOutput_) {
        ++cameraEpoch_;
        lastView_ = view_;
        lastFocalX_ = focalX_;
        lastFocalY_ = focalY_;
        lastNear_ = near_;
        lastFar_ = far_;
        lastOutput_ = output_;
    }
}

void WorldBatch::Reset() {
    faces_.clear();
    vertices_.clear();
    ground_.clear();
    previousGround_.clear();
    standing_.clear();
}

bool WorldBatch::MayShow(const Mat4& world, float radius) const {
    if (radius < 0) return true;
    shownWorld_ = world;
    shownModelView_ = view_ * world;
    shownValid_ = true;
    return showsUnder(shownModelView_, radius);
}

bool WorldBatch::showsUnder(const Mat4& mv, float radius) const {
    if (radius < 0) return true;
    const Vec3 c = mv.transformPoint({0, 0, 0});
    // The longest of the matrix's axes bounds how far a local point can be carried from the centre.
    float scale = 0;
    for (const Vec3& axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}})
        scale = std::max(scale, mv.transformDir(axis).length());
    const float r = radius * scale * 1.001f + 1e-4f;
    if (!std::isfinite(r) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return true;
    if (c.z + r < near_ || c.z - r > far_) return false;
    // The side planes pass through the eye: x * focalX = z and so on, as AddFace tests them.
    const float lx = std::sqrt(focalX_ * focalX_ + 1), ly = std::sqrt(focalY_ * focalY_ + 1);
    if (c.x * focalX_ - c.z > r * lx || -c.x * focalX_ - c.z > r * lx) return false;
    if (c.y * focalY_ - c.z > r * ly || -c.y * focalY_ - c.z > r * ly) return false;
    return true;
}

void WorldBatch::BeginObject(const Mat4& world, int sortOrder, float depthBias) {
    modelView_ =
        shownValid_ && sameBits(&shownWorld_, &world, sizeof world) ? shownModelView_ : view_ * world;
    mirror_ = determinant3(world) < 0 ? -1.0f : 1.0f;
    order_ = sortOrder;
    bias_ = depthBias;
    memoAt_ = 0;
    memo_ = nullptr;
    inputs_ = nullptr;
    sharedCount_ = 0;  // a shape's corners are its own
}

bool WorldBatch::BeginShape(const Mat4& world, float radius, int sortOrder, float depthBias, FaceMemo* memo) {
    // A shape drawn twice in one batch makes its faces afresh the second time: rewriting the memo would
    // move what the first time's faces point at.
    if (memo && memo->batch == batchNumber_) memo = nullptr;
    if (!memo) {
        if (!MayShow(world, radius)) return false;
        BeginObject(world, sortOrder, depthBias);
        return true;
    }
    memo->batch = batchNumber_;
    // What the matrix comes to under the camera is kept with the memo, and worked out again only when
    // either changes.
    const bool sameWorld = memo->cameraEpoch == cameraEpoch_ && sameBits(&memo->world, &world, sizeof world);
    if (!sameWorld) {
        memo->truncate(0);
        memo->inputsKnown = false;
        memo->cameraEpoch = cameraEpoch_;
        memo->world = world;
        memo->modelView = view_ * world;
        memo->mirror = determinant3(world) < 0 ? -1.0f : 1.0f;
        memo->shownKnown = false;
    }
    if (radius >= 0) {
        if (!memo->shownKnown || !sameBits(&memo->shownRadius, &radius, sizeof radius)) {
            memo->shown = showsUnder(memo->modelView, radius);
            memo->shownRadius = radius;
            memo->shownKnown = true;
        }
        if (!memo->shown) return false;
    }
    modelView_ = memo->modelView;
    mirror_ = memo->mirror;
    order_ = sortOrder;
    bias_ = depthBias;
    memoAt_ = 0;
    memo_ = memo;
    inputs_ = nullptr;
    lean_ = false;
    sharedCount_ = 0;
    memoReading_ = sameWorld && sameBits(&memo->bias, &bias_, sizeof bias_) && memo->order == order_;
    if (!memoReading_) {
        memo->truncate(0);
        memo->inputsKnown = false;
        memo->bias = bias_;
        memo->order = order_;
    }
    return true;
}

bool WorldBatch::KeepFaces(const ShapeInputs& inputs) {
    FaceMemo* memo = memo_;
    if (!memo) return false;
    if (inputs.full()) {
        memo->inputsKnown = false;
        return false;
    }
    if (memoReading_ && memo->inputsKnown && memo->inputs.size() == inputs.size() &&
        sameBits(memo->inputs.data(), inputs.data(), inputs.size())) {
        // The very faces of the last time, in the same order.
        for (const MemoFace& f : memo->faces)
            if (f.kept)
                faces_.push_back({f.depth, order_, uint32_t(faces_.size()), f.texture, f.firstVertex,
                                  f.vertexCount, memo});
        memo_ = nullptr;
        return true;
    }
    // Made anew from the first face, and written down without corners to compare.
    memo->inputsKnown = false;
    memo->truncate(0);
    memoReading_ = false;
    lean_ = true;
    inputs_ = &inputs;
    return false;
}

void WorldBatch::EndObject() {
    FaceMemo* memo = memo_;
    memo_ = nullptr;
    if (!memo) return;
    // Faces the memo held beyond those made this time were not made this time.
    memo->truncate(memoAt_);
    memo->inputsKnown = inputs_ != nullptr;
    if (inputs_) memo->inputs.assign(inputs_->data(), inputs_->data() + inputs_->size());
    inputs_ = nullptr;
}

int WorldBatch::clip(Corner* in, int count, Corner* out, Vec3 planeN, float planeD) const {
    int m = 0;
    for (int i = 0; i < count; ++i) {
        const Corner& cur = in[i];
        const Corner& next = in[(i + 1) % count];
        float dc = dot(planeN, cur.p) + planeD;
        float dn = dot(planeN, next.p) + planeD;
        if (dc >= 0) out[m++] = cur;
        if ((dc >= 0) != (dn >= 0)) {
            float t = dc / (dc - dn);
            out[m++] = {lerp(cur.p, next.p, t), lerp(cur.uv, next.uv, t)};
        }
    }
    return m;
}

void WorldBatch::AddFace(const Vec3* corners, const Vec2* uvs, int count, Color color, TextureId texture,
                         bool twoSided, bool lit) {
    if (count < 3 || count > kMaxCorners) return;
    FaceMemo* memo = memo_;
    if (!memo) {
        makeFace(corners, uvs, count, color, texture, twoSided, lit, nullptr);
        return;
    }
    if (lean_)
        return addLean(makeFace(corners, uvs, count, color, texture, twoSided, lit, memo), count, texture);
    if (memoReading_ && memo->cornersKept && memoAt_ < memo->faces.size()) {
        const MemoFace& f = memo->faces[memoAt_];
        if (f.count == uint32_t(count) && f.hasUvs == (uvs != nullptr) && f.twoSided == twoSided &&
            f.lit == lit && f.texture == texture && sameBits(&f.color, &color, sizeof color) &&
            sameBits(&memo->corners[f.firstCorner], corners, sizeof(Vec3) * size_t(count)) &&
            (!uvs || sameBits(&memo->uvs[f.firstCorner], uvs, sizeof(Vec2) * size_t(count)))) {
            ++memoAt_;
            if (!f.kept) return;
            faces_.push_back(
                {f.depth, order_, uint32_t(faces_.size()), texture, f.firstVertex, f.vertexCount, memo});
            return;
        }
    }
    // From here on the memo is written anew.
    memoReading_ = false;
    memo->truncate(memoAt_);
    MemoFace f{};
    f.firstCorner = uint32_t(memo->corners.size());
    f.count = uint32_t(count);
    f.hasUvs = uvs != nullptr;
    f.twoSided = twoSided;
    f.lit = lit;
    f.color = color;
    f.texture = texture;
    memo->corners.insert(memo->corners.end(), corners, corners + count);
    if (uvs) {
        memo->uvs.resize(f.firstCorner);
        memo->uvs.insert(memo->uvs.end(), uvs, uvs + count);
    }
    f.firstVertex = uint32_t(memo->vertices.size());
    // The face's corners go into the memo, and the face points at them there.
    f.kept = makeFace(corners, uvs, count, color, texture, twoSided, lit, memo);
    if (f.kept) {
        const Face& made = faces_.back();
        f.depth = made.depth;
        f.vertexCount = made.count;
    }
    memo->faces.push_back(f);
    ++memoAt_;
}

void WorldBatch::addLean(bool kept, int count, TextureId texture) {
    // The face was made into the memo (when kept); what it came to is written down, not what it was made of.
    FaceMemo* memo = memo_;
    MemoFace f{};
    f.count = uint32_t(count);
    f.texture = texture;
    f.kept = kept;
    if (kept) {
        const Face& made = faces_.back();
        f.depth = made.depth;
        f.firstVertex = made.first;
        f.vertexCount = made.count;
    } else {
        f.firstVertex = uint32_t(memo->vertices.size());
    }
    memo->cornersKept = false;
    memo->faces.push_back(f);
    ++memoAt_;
}

void WorldBatch::SetCorners(const Vec3* corners, int count) {
    shared_ = corners;
    sharedCount_ = std::clamp(count, 0, kMaxShared);
    const PointTransform toCamera(modelView_);
    const float nearZ = near_, farZ = far_, focalX = focalX_, focalY = focalY_;
    for (int i = 0; i < sharedCount_; ++i) {
        const Vec3 c = corners[i];
        const Vec3 p = toCamera(c);
        sharedCamera_[i] = p;
        sharedCodes_[i] = outCode(p, nearZ, farZ, focalX, focalY);
    }
}

void WorldBatch::AddFaceOf(const uint8_t* which, int count, Color color, bool twoSided, bool lit) {
    if (count < 3 || count > kMaxCorners) return;
    for (int i = 0; i < count; ++i)
        if (which[i] >= sharedCount_) return;
    FaceMemo* memo = memo_;
    if (memo && !lean_) {
        // The memo compares faces by their corners: they are handed over as corners.
        Vec3 corners[kMaxCorners];
        for (int i = 0; i < count; ++i) corners[i] = shared_[which[i]];
        return AddFace(corners, nullptr, count, color, 0, twoSided, lit);
    }
    alignas(Corner) unsigned char storage[sizeof(Corner) * (kMaxCorners + 8)];
    Corner* poly = reinterpret_cast<Corner*>(storage);
    unsigned allOut = ~0u, anyOut = 0;
    Vec3 centroid{};
    for (int i = 0; i < count; ++i) {
        const Vec3 p = sharedCamera_[which[i]];
        poly[i].p = p;
        poly[i].uv = Vec2{};
        centroid += p;
        allOut &= sharedCodes_[which[i]];
        anyOut |= sharedCodes_[which[i]];
    }
    const bool kept = finishFace(poly, count, centroid, allOut, anyOut, color, 0, twoSided, lit, memo);
    if (memo) addLean(kept, count, 0);
}

bool WorldBatch::makeFace(const Vec3* corners, const Vec2* uvs, int count, Color color, TextureId texture,
                          bool twoSided, bool lit, FaceMemo* memo) {
    // Each clipping plane adds at most one corner to a convex face. Plain storage on the stack: an array of
    // corners would be filled with zeros first, for every face.
    alignas(Corner) unsigned char storageA[sizeof(Corner) * (kMaxCorners + 8)];
    Corner* bufA = reinterpret_cast<Corner*>(storageA);
    unsigned allOut = ~0u, anyOut = 0;
    Vec3 centroid{};
    // The view's numbers in locals, so that the loop keeps them at hand.
    const PointTransform toCamera(modelView_);
    const float nearZ = near_, farZ = far_, focalX = focalX_, focalY = focalY_;
    for (int i = 0; i < count; ++i) {
        const Vec3 c = corners[i];
        const Vec3 p = toCamera(c);
        bufA[i].p = p;
        bufA[i].uv = uvs ? uvs[i] : Vec2{};
        centroid += p;
        const unsigned code = outCode(p, nearZ, farZ, focalX, focalY);
        allOut &= code;
        anyOut |= code;
    }
    return finishFace(bufA, count, centroid, allOut, anyOut, color, texture, twoSided, lit, memo);
}

bool WorldBatch::finishFace(Corner* bufA, int count, Vec3 centroid, unsigned allOut, unsigned anyOut,
                            Color color, TextureId texture, bool twoSided, bool lit, FaceMemo* memo) {
    if (allOut) return false;  // wholly beyond one side of the view
    alignas(Corner) unsigned char storageB[sizeof(Corner) * (kMaxCorners + 8)];
    Corner* bufB = reinterpret_cast<Corner*>(storageB);

    Vec3 normal = cross(bufA[1].p - bufA[0].p, bufA[2].p - bufA[0].p) * mirror_;
    bool facing = dot(normal, bufA[0].p) < 0;
    if (!facing && !twoSided) return false;
    if (lit) {
        Vec3 n = normal.normalized();
        if (!facing) n = -n;
        // Scaled so that a face turned straight up shows its own colour.
        float upward = -lightDirection().y;
        float s = kAmbient + (1.0f - kAmbient) * std::max(0.0f, dot(n, lightCam_)) / upward;
        color = shaded(color, std::min(s, 1.0f));
    }

    Corner* poly = bufA;
    Corner* spare = bufB;
    int n = count;
    if (anyOut & kNear) {
        n = clip(poly, n, spare, {0, 0, 1}, -near_);
        std::swap(poly, spare);
        if (n < 3) return false;
    }
    bool outsideGuard = false;
    for (int i = 0; i < n && !outsideGuard; ++i) {
        const Vec3& p = poly[i].p;
        float g = kGuardBand * p.z;
        outsideGuard = std::abs(p.x * focalX_) > g || std::abs(p.y * focalY_) > g;
    }
    if (outsideGuard) {
        const Vec3 planes[4] = {{-focalX_, 0, kGuardBand},
                                {focalX_, 0, kGuardBand},
                                {0, -focalY_, kGuardBand},
                                {0, focalY_, kGuardBand}};
        for (const Vec3& plane : planes) {
            n = clip(poly, n, spare, plane, 0.0f);
            std::swap(poly, spare);
            if (n < 3) return false;
        }
    }

    Face face;
    face.depth = (centroid / float(count)).length() - bias_;
    face.order = order_;
    face.seq = uint32_t(faces_.size());
    face.texture = texture;
    std::vector<Vertex>& into = memo ? memo->vertices : vertices_;
    face.first = uint32_t(into.size());
    face.count = uint32_t(n);
    face.memo = memo;
    const float halfW = output_.x * 0.5f, halfH = output_.y * 0.5f;
    for (int i = 0; i < n; ++i) {
        const Vec3& p = poly[i].p;
        float inv = 1.0f / p.z;
        Vec2 screen{(p.x * focalX_ * inv + 1.0f) * halfW, (1.0f - p.y * focalY_ * inv) * halfH};
        into.push_back({screen, color, {clamp01(poly[i].uv.x), clamp01(poly[i].uv.y)}});
    }
    faces_.push_back(face);
    return true;
}

void WorldBatch::Prepare() {
    // Painted by order, then from far to near, then as made: sorted on one number per face holding the order
    // and the depth turned so that the larger depth comes first (equal depths, -0 and 0 included, give equal
    // numbers), ties broken by when the face was made, which is its place in faces_. A frame uses few
    // orders, so each is stood for by its rank among them, which leaves the key's upper half a few bits.
    orders_.clear();
    bool ranked = true;
    for (size_t i = 0; i < faces_.size() && ranked; ++i) {
        const int order = faces_[i].order;
        if (i > 0 && order == faces_[i - 1].order) continue;
        if (std::find(orders_.begin(), orders_.end(), order) != orders_.end()) continue;
        if (orders_.size() == kRankedOrders)
            ranked = false;
        else
            orders_.push_back(order);
    }
    std::sort(orders_.begin(), orders_.end());
    sortKeys_.resize(faces_.size());
    bool finite = true;
    size_t groundCorners = 0, standingCorners = 0, groundTriangles = 0, standingTriangles = 0;
    int lastOrder = 0;
    uint64_t lastHigh = 0;
    for (size_t i = 0; i < faces_.size(); ++i) {
        const Face& f = faces_[i];
        const float depth = f.depth == 0.0f ? 0.0f : f.depth;
        finite = finite && std::isfinite(depth);
        uint32_t bits;
        std::memcpy(&bits, &depth, 4);
        const uint32_t ascending = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
        if (i == 0 || f.order != lastOrder) {
            lastOrder = f.order;
            lastHigh =
                ranked ? uint64_t(std::lower_bound(orders_.begin(), orders_.end(), f.order) - orders_.begin())
                       : uint64_t(uint32_t(f.order) ^ 0x80000000u);
        }
        sortKeys_[i] = {lastHigh << 32 | ~ascending, f.seq};
        (f.order < 0 ? groundCorners : standingCorners) += f.count;
        (f.order < 0 ? groundTriangles : standingTriangles) += f.count - 2;
    }
    if (!finite) {
        // A depth that is not a number has no place among the others: the plain comparison decides.
        std::vector<Face> sorted = faces_;
        std::sort(sorted.begin(), sorted.end(), [](const Face& a, const Face& b) {
            if (a.order != b.order) return a.order < b.order;
            if (a.depth != b.depth) return a.depth > b.depth;
            return a.seq < b.seq;
        });
        for (size_t i = 0; i < sorted.size(); ++i) sortKeys_[i].seq = sorted[i].seq;
    } else if (!resort()) {
        // The keys stand in the order the faces were made, so a stable sort on the key alone breaks ties
        // by when the face was made: a digit of up to 11 bits at a time from the lowest, skipping the
        // digits all keys share (with ranked orders, the top two are naught).
        static constexpr int kShift[kDigits] = {0, 11, 22, 32, 43, 54};
        static constexpr uint64_t kMask[kDigits] = {0x7ff, 0x7ff, 0x3ff, 0x7ff, 0x7ff, 0x3ff};
        const int digits = ranked ? 4 : kDigits;
        digitCounts_.assign(size_t(kDigits) * kDigitValues, 0);
        for (const SortKey& k : sortKeys_)
            for (int d = 0; d < digits; ++d)
                ++digitCounts_[size_t(d) * kDigitValues + ((k.key >> kShift[d]) & kMask[d])];
        sortScratch_.resize(sortKeys_.size());
        for (int d = 0; d < digits && !sortKeys_.empty(); ++d) {
            uint32_t* count = &digitCounts_[size_t(d) * kDigitValues];
            if (count[(sortKeys_[0].key >> kShift[d]) & kMask[d]] == sortKeys_.size()) continue;
            uint32_t at = 0;
            for (size_t v = 0; v <= kMask[d]; ++v) {
                const uint32_t n = count[v];
                count[v] = at;
                at += n;
            }
            for (const SortKey& k : sortKeys_) sortScratch_[count[(k.key >> kShift[d]) & kMask[d]]++] = k;
            std::swap(sortKeys_, sortScratch_);
        }
    }
    paintedBefore_.resize(sortKeys_.size());
    for (size_t i = 0; i < sortKeys_.size(); ++i) paintedBefore_[i] = sortKeys_[i].seq;
    std::swap(ground_, previousGround_);
    // Each layer's storage is sized first, then written in one pass.
    ground_.begin(groundCorners, groundTriangles);
    standing_.begin(standingCorners, standingTriangles);
    for (const SortKey& k : sortKeys_) {
        const Face& f = faces_[k.seq];
        const Vertex* corners = (f.memo ? f.memo->vertices.data() : vertices_.data()) + f.first;
        (f.order < 0 ? ground_ : standing_).add(f.texture, corners, f.count);
    }
}

bool WorldBatch::resort() {
    // From one frame to the next most faces are made in the same order and keep their places among the
    // others: the keys are put in the order the faces at those places were painted the frame before, and
    // sorted from there by insertion, on the key and then when the face was made (a total order, so the
    // outcome is the very order the full sort gives). When that takes many moves, the full sort is left
    // to do it.
    const size_t n = sortKeys_.size();
    if (n < 2 || paintedBefore_.size() != n) return false;
    sortScratch_.resize(n);
    for (size_t i = 0; i < n; ++i) sortScratch_[i] = sortKeys_[paintedBefore_[i]];
    auto before = [](const SortKey& a, const SortKey& b) {
        return a.key < b.key || (a.key == b.key && a.seq < b.seq);
    };
    size_t moves = 0;
    const size_t budget = n * 4;
    SortKey* k = sortScratch_.data();
    for (size_t i = 1; i < n; ++i) {
        if (!before(k[i], k[i - 1])) continue;
        const SortKey item = k[i];
        size_t j = i;
        do {
            k[j] = k[j - 1];
            --j;
        } while (j > 0 && before(item, k[j - 1]));
        k[j] = item;
        moves += i - j;
        if (moves > budget) return false;
    }
    std::swap(sortKeys_, sortScratch_);
    return true;
}

void WorldBatch::Draw(IRenderer& renderer) {
    Prepare();
    DrawGround(renderer);
    DrawStanding(renderer);
}

void WorldBatch::Layer::clear() {
    vertices.clear();
    indices.clear();
    runs.clear();
    vertexAt = indexAt = 0;
}

void WorldBatch::Layer::begin(size_t corners, size_t triangles) {
    vertices.resize(corners);
    indices.resize(triangles * 3);
    runs.clear();
    vertexAt = 0;
    indexAt = 0;
}

void WorldBatch::Layer::add(TextureId texture, const Vertex* corners, uint32_t count) {
    if (runs.empty() || runs.back().texture != texture)
        runs.push_back({texture, uint32_t(vertexAt), 0, uint32_t(indexAt), 0});
    Run& run = runs.back();
    const int base = int(vertexAt - run.firstVertex);
    int* out = indices.data() + indexAt;
    if (count == 4) {
        // Most faces are quads: a copy of a known size, and their two triangles.
        std::memcpy(vertices.data() + vertexAt, corners, sizeof(Vertex) * 4);
        out[0] = base;
        out[1] = base + 1;
        out[2] = base + 2;
        out[3] = base;
        out[4] = base + 2;
        out[5] = base + 3;
        out += 6;
    } else {
        std::memcpy(vertices.data() + vertexAt, corners, sizeof(Vertex) * count);
        for (int i = 1; i + 1 < int(count); ++i, out += 3) {
            out[0] = base;
            out[1] = base + i;
            out[2] = base + i + 1;
        }
    }
    vertexAt += count;
    indexAt = size_t(out - indices.data());
    run.vertexCount += count;
    run.indexCount = uint32_t(indexAt) - run.firstIndex;
}

void WorldBatch::Layer::Draw(IRenderer& renderer) const {
    for (const Run& r : runs)
        renderer.DrawTriangles(r.texture, vertices.data() + r.firstVertex, int(r.vertexCount),
                               indices.data() + r.firstIndex, int(r.indexCount));
}

bool WorldBatch::Layer::operator==(const Layer& other) const {
    // Vertices are plain floats without padding; positions are finite, so bytes tell equality.
    static_assert(sizeof(Vertex) == 8 * sizeof(float));
    if (runs != other.runs || vertices.size() != other.vertices.size()) return false;
    return vertices.empty() ||
           std::memcmp(vertices.data(), other.vertices.data(), vertices.size() * sizeof(Vertex)) == 0;
}

void BoxRenderer::Emit(WorldBatch& batch, Graphics&) const {
    struct Def {
        Face face;
        Vec3 n, u, v;  // cross(u, v) = -n keeps the corners clockwise seen from outside
    };
    static constexpr Def kFaces[6] = {
        {Top, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    {Bottom, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {Front, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {Back, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {Left, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {Right, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    const Vec3 half = size * 0.5f;
    auto usable = [](float h) { return std::isfinite(h) && h != 0.0f; };
    if (usable(half.x) && usable(half.y) && usable(half.z)) {
        // Each corner a face works out below comes to exactly (+-half.x, +-half.y, +-half.z) (the other
        // terms are zeros), so the eight corners are worked out once and the faces listed by number.
        Vec3 points[8];
        for (int i = 0; i < 8; ++i)
            points[i] = {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
        batch.SetCorners(points, 8);
        for (const Def& d : kFaces) {
            uint8_t which[4];
            const float su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
            for (int k = 0; k < 4; ++k) {
                const Vec3 s = d.n + d.u * su[k] + d.v * sv[k];
                which[k] = uint8_t((s.x > 0 ? 1 : 0) | (s.y > 0 ? 2 : 0) | (s.z > 0 ? 4 : 0));
            }
            batch.AddFaceOf(which, 4, faceColors[size_t(d.face)].value_or(color), false, lit);
        }
        return;
    }
    for (const Def& d : kFaces) {
        Vec3 c = mul(d.n, half), u = mul(d.u, half), v = mul(d.v, half);
        Vec3 corners[4] = {c - u - v, c - u + v, c + u + v, c + u - v};
        Color col = faceColors[size_t(d.face)].value_or(color);
        batch.AddFace(corners, nullptr, 4, col, 0, false, lit);
    }
}

bool BoxRenderer::DescribeShape(ShapeInputs& out, Graphics&) const {
    out.add(size);
    out.add(color);
    for (const std::optional<Color>& c : faceColors) out.add(c);
    out.add(lit);
    return true;
}

TextureId QuadRenderer::texture(Graphics& graphics) const {
    if (sprite != resolvedPath_ || resolvedBy_ != &graphics) {
        resolvedPath_ = sprite;
        resolvedBy_ = &graphics;
        texture_ = sprite.empty() ? 0 : graphics.Sprite(sprite);
    }
    return texture_;
}

bool QuadRenderer::DescribeShape(ShapeInputs& out, Graphics& graphics) const {
    out.add(texture(graphics));
    out.add(size);
    out.add(tint);
    out.add(plane);
    out.add(uv);
    out.add(twoSided);
    out.add(lit);
    out.add(tessellation);
    return true;
}

void QuadRenderer::Emit(WorldBatch& batch, Graphics& graphics) const {
    const TextureId tex = texture(graphics);
    const Vec3 u{size.x * 0.5f, 0, 0};
    const Vec3 v = plane == QuadPlane::XY ? Vec3{0, size.y * 0.5f, 0} : Vec3{0, 0, size.y * 0.5f};
    const int cells = std::clamp(tessellation, 1, 16);
    auto at = [&](int i, int j, Vec3& p, Vec2& t) {
        float s = float(i) / float(cells), r = float(j) / float(cells);
        p = u * (s * 2 - 1) + v * (r * 2 - 1);
        t = {uv.x + uv.w * s, 1.0f - (uv.y + uv.h * r)};
    };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            Vec3 corners[4];
            Vec2 uvs[4];
            at(i, j, corners[0], uvs[0]);
            at(i, j + 1, corners[1], uvs[1]);
            at(i + 1, j + 1, corners[2], uvs[2]);
            at(i + 1, j, corners[3], uvs[3]);
            batch.AddFace(corners, tex ? uvs : nullptr, 4, tint, tex, twoSided, lit);
        }
}

bool CylinderRenderer::DescribeShape(ShapeInputs& out, Graphics&) const {
    out.add(radius);
    out.add(height);
    out.add(axis);
    out.add(segments);
    out.add(color);
    out.add(capColor);
    out.add(lit);
    return true;
}

void CylinderRenderer::Emit(WorldBatch& batch, Graphics&) const {
    const int n = std::clamp(segments, 3, 32);
    const float h = height * 0.5f;
    // Built around y, then turned onto the axis by a proper rotation so the winding holds.
    auto place = [&](float x, float y, float z) -> Vec3 {
        switch (axis) {
            case Axis::X:
                return {y, -x, z};
            case Axis::Z:
                return {x, -z, y};
            case Axis::Y:
                break;
        }
        return {x, y, z};
    };
    float cs[33], sn[33];
    for (int k = 0; k <= n; ++k) {
        float a = 2.0f * kPi * float(k % n) / float(n);
        cs[k] = std::cos(a) * radius;
        sn[k] = std::sin(a) * radius;
    }
    // The corners round the bottom (0..n-1) and the top (n..2n-1), each worked out once for its faces;
    // the angle after the last is the first's, worked out the same way.
    Vec3 points[64];
    for (int k = 0; k < n; ++k) {
        points[k] = place(cs[k], -h, sn[k]);
        points[n + k] = place(cs[k], h, sn[k]);
    }
    batch.SetCorners(points, 2 * n);
    for (int k = 0; k < n; ++k) {
        const int next = (k + 1) % n;
        const uint8_t side[4] = {uint8_t(k), uint8_t(n + k), uint8_t(n + next), uint8_t(next)};
        batch.AddFaceOf(side, 4, color, false, lit);
    }
    uint8_t cap[32];
    Color capCol = capColor.value_or(color);
    for (int k = 0; k < n; ++k) cap[k] = uint8_t(n + (n - k) % n);
    batch.AddFaceOf(cap, n, capCol, false, lit);
    for (int k = 0; k < n; ++k) cap[k] = uint8_t(k);
    batch.AddFaceOf(cap, n, capCol, false, lit);
}

}  // namespace eng
