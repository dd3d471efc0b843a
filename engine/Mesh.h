#pragma once
// World shapes: boxes, flat textured quads and low prisms, drawn through the main camera.
//
// There is no depth buffer: every frame the visible faces are collected, clipped at the camera's near
// plane, and painted back to front (per face). Renderers with a lower sortOrder are painted first
// whatever their depth, which is how the floor and its decals stay under everything standing on it.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Platform.h"

namespace eng {

class Camera;
class Graphics;
class WorldBatch;

// What a shape's faces came to the last time they were made (see WorldBatch::BeginObject). A copy of a
// shape starts without one.
struct FaceMemo;
class FaceMemoSlot {
  public:
    FaceMemoSlot();
    FaceMemoSlot(const FaceMemoSlot&);
    FaceMemoSlot& operator=(const FaceMemoSlot&);
    ~FaceMemoSlot();
    FaceMemo& get();

  private:
    std::unique_ptr<FaceMemo> memo_;
};

// Everything a shape's faces are made of apart from its matrix and ordering, written down as bytes: while
// they are the same bytes as the last time its faces were made, Emit would make the very same faces.
class ShapeInputs {
  public:
    static constexpr size_t kCapacity = 160;
    template <class T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (size_ + sizeof(T) > kCapacity) {
            full_ = true;
            return;
        }
        std::memcpy(bytes_.data() + size_, &value, sizeof(T));
        size_ += sizeof(T);
    }
    // A colour that may be absent, in bytes that do not depend on what an absent one leaves behind.
    void add(const std::optional<Color>& c) {
        add(c.has_value());
        add(c.value_or(Color{0, 0, 0, 0}));
    }
    const unsigned char* data() const { return bytes_.data(); }
    size_t size() const { return size_; }
    // More was written than it holds: it then stands for nothing.
    bool full() const { return full_; }

  private:
    std::array<unsigned char, kCapacity> bytes_;
    size_t size_ = 0;
    bool full_ = false;
};

// Base of everything drawn in the world. Shapes are given in the object's local space.
class WorldRenderer : public Component {
  public:
    int sortOrder = 0;       // lower orders are painted first (floor -100, decals -50, the rest 0)
    float depthBias = 0.0f;  // world units this shape is treated as nearer (a stripe on a car body)

    virtual void Emit(WorldBatch& batch, Graphics& graphics) const = 0;
    // Writes everything Emit makes the faces of from (the object's matrix, sortOrder and depthBias aside),
    // so that a shape whose writing is unchanged can skip Emit and take its faces as they were. False when
    // it cannot say: its faces are then compared one by one as they are made.
    virtual bool DescribeShape(ShapeInputs&, Graphics&) const { return false; }
    // The radius of a sphere about the object's origin holding the whole shape (local units); negative
    // when not known, and then the shape is never culled before it is emitted.
    virtual float boundingRadius() const { return -1; }

    mutable FaceMemoSlot faceMemo;  // the drawing's, from frame to frame
};

// A box centred on its object. Each face is flat-shaded from one fixed light above, so the top reads
// lightest and the sides in two darker tones.
class BoxRenderer : public WorldRenderer {
  public:
    enum Face { Top, Bottom, Front, Back, Left, Right };  // +y, -y, -z, +z, -x, +x
    Vec3 size{1, 1, 1};
    Color color = Color::rgb(0xcccccc);
    std::array<std::optional<Color>, 6> faceColors;  // per-face overrides of color
    bool lit = true;

    void Emit(WorldBatch& batch, Graphics& graphics) const override;
    bool DescribeShape(ShapeInputs& out, Graphics& graphics) const override;
    float boundingRadius() const override { return size.length() * 0.5f; }
};

enum class QuadPlane { XY, XZ };

// A textured rectangle centred on its object, lying in its local XY plane (facing -z) or XZ plane
// (facing up). Floor tiles, decals and paint stripes.
class QuadRenderer : public WorldRenderer {
  public:
    std::string sprite;  // resource path; empty draws the tint as a flat colour
    Vec2 size{1, 1};
    Color tint;
    QuadPlane plane = QuadPlane::XZ;
    // The part of the image shown, in 0..1 with the origin at the image's bottom-left (v up).
    Rect uv{0, 0, 1, 1};
    bool twoSided = true;
    bool lit = false;
    // Cells per side. Textures are mapped without perspective correction, so a large textured quad
    // seen at a steep angle looks straighter when split.
    int tessellation = 1;

    void Emit(WorldBatch& batch, Graphics& graphics) const override;
    bool DescribeShape(ShapeInputs& out, Graphics& graphics) const override;
    float boundingRadius() const override { return size.length() * 0.5f; }

  private:
    TextureId texture(Graphics& graphics) const;
    mutable std::string resolvedPath_;
    mutable const Graphics* resolvedBy_ = nullptr;
    mutable TextureId texture_ = 0;
};

// A closed prism approximating a cylinder (wheels, barrels, pillars), flat-shaded per face.
class CylinderRenderer : public WorldRenderer {
  public:
    enum class Axis { X, Y, Z };
    float radius = 0.5f;
    float height = 1.0f;  // along the axis
    Axis axis = Axis::Y;
    int segments = 12;  // 3..32
    Color color = Color::rgb(0x333333);
    std::optional<Color> capColor;
    bool lit = true;

    void Emit(WorldBatch& batch, Graphics& graphics) const override;
    bool DescribeShape(ShapeInputs& out, Graphics& graphics) const override;
    float boundingRadius() const override { return std::sqrt(radius * radius + height * height * 0.25f); }
};

// The frame's world faces: transformed, culled, clipped, projected, sorted and drawn. Graphics owns
// one and reuses its storage from frame to frame.
class WorldBatch {
  public:
    static constexpr int kMaxCorners = 32;

    // The light falls along this direction (from above, a little from the left and the front).
    static Vec3 lightDirection();

    void Begin(const Camera& camera, Vec2 outputSize);
    // Nothing to draw this frame (no camera).
    void Reset();
    // False when a sphere (centre and radius in the space of the world matrix) lies wholly beyond one side of
    // the view: every face inside it would be culled.
    bool MayShow(const Mat4& world, float radius) const;
    // The world matrix of the shapes that follow and their renderer's ordering; their faces are made anew.
    void BeginObject(const Mat4& world, int sortOrder, float depthBias);
    // A shape drawn with a memo of what its faces came to, in a sphere of radius about its origin (negative
    // when not known or not to be culled): false when the sphere lies wholly off the view and no face
    // follows. Otherwise its faces follow (unless KeepFaces takes them), then EndObject; those made from the
    // very same corners, colours and settings under the very same matrix, ordering and camera as when the
    // memo was written are taken from it (bit for bit the same), and the memo is written again from the
    // first face that differs.
    bool BeginShape(const Mat4& world, float radius, int sortOrder, float depthBias, FaceMemo* memo);
    // Right after BeginShape, with what the shape's faces are made of: when the memo was last written whole
    // from these very inputs under the very same matrix, ordering and camera, its faces are taken as they are
    // and true is returned (no face or EndObject follows).
    bool KeepFaces(const ShapeInputs& inputs);
    // The shape's faces are all in: its memo now holds exactly them.
    void EndObject();
    // A flat convex face of up to kMaxCorners corners in the current object's local space, listed
    // clockwise as seen from its front. uvs may be null (texture coordinates of the renderer: origin
    // top-left, within 0..1).
    void AddFace(const Vec3* corners, const Vec2* uvs, int count, Color color, TextureId texture,
                 bool twoSided, bool lit);
    // A shape's corners, for faces listed by corner number (AddFaceOf): each corner is carried into the
    // camera's space once for all the faces it is on, instead of once a face. The corners stay where they
    // are until the shape's faces are all in. At most kMaxShared.
    static constexpr int kMaxShared = 64;
    void SetCorners(const Vec3* corners, int count);
    // An untextured face of the corners given to SetCorners, by number: the very face AddFace makes of those
    // corners.
    void AddFaceOf(const uint8_t* which, int count, Color color, bool twoSided, bool lit);
    // Sorts back to front and makes the frame's draw calls, in two layers: the ground (negative sort
    // orders, painted first whatever their depth) and everything standing on it.
    void Prepare();
    void DrawGround(IRenderer& renderer) const { ground_.Draw(renderer); }
    void DrawStanding(IRenderer& renderer) const { standing_.Draw(renderer); }
    // Prepare, then both layers.
    void Draw(IRenderer& renderer);

    bool hasGround() const { return !ground_.runs.empty(); }
    // The ground layer is made of the very same triangles as in the frame prepared before (so it paints the
    // very same pixels).
    bool groundStill() const { return ground_ == previousGround_; }
    // Remembers this frame's ground as the one a picture was painted of, and tells whether the ground is
    // still that one.
    void notePictured() { pictured_ = ground_; }
    bool groundAsPictured() const { return !pictured_.runs.empty() && ground_ == pictured_; }

    size_t faceCount() const { return faces_.size(); }  // faces kept this frame (after culling)

  private:
    struct Face {
        float depth;  // distance from the camera, less the bias; painted from large to small
        int order;
        uint32_t seq;
        TextureId texture;
        uint32_t first;  // into the vertices of memo, or into vertices_ when it has none
        uint32_t count;
        const FaceMemo* memo;
    };
    struct Corner {
        Vec3 p;  // camera space
        Vec2 uv;
    };

    // Draw calls of one layer: runs of triangles that share a texture.
    struct Layer {
        struct Run {
            TextureId texture;
            uint32_t firstVertex, vertexCount, firstIndex, indexCount;
            bool operator==(const Run&) const = default;
        };
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        std::vector<Run> runs;

        size_t vertexAt = 0, indexAt = 0;  // how far begin's storage is written

        void clear();
        // Storage for this many corners and triangles, which the faces added then fill exactly.
        void begin(size_t corners, size_t triangles);
        void add(TextureId texture, const Vertex* corners, uint32_t count);
        void Draw(IRenderer& renderer) const;
        bool operator==(const Layer& other) const;
    };

    int clip(Corner* in, int count, Corner* scratch, Vec3 planeN, float planeD) const;
    // MayShow for a model-view matrix.
    bool showsUnder(const Mat4& modelView, float radius) const;
    // Makes the face (AddFace without reading the memo), its corners put into memo when given; false when
    // nothing of it is kept.
    bool makeFace(const Vec3* corners, const Vec2* uvs, int count, Color color, TextureId texture,
                  bool twoSided, bool lit, FaceMemo* memo);
    // The rest of makeFace once the corners are in the camera's space (poly, with room for clipping).
    bool finishFace(Corner* poly, int count, Vec3 centroid, unsigned allOut, unsigned anyOut, Color color,
                    TextureId texture, bool twoSided, bool lit, FaceMemo* memo);
    // Writes down in the memo what a face just made came to (without what it was made of).
    void addLean(bool kept, int count, TextureId texture);

    Mat4 view_;
    Mat4 modelView_;
    // The last world matrix MayShow was asked about and what it came to under the view, which BeginObject
    // then need not work out again.
    mutable Mat4 shownWorld_, shownModelView_;
    mutable bool shownValid_ = false;
    Vec3 lightCam_;  // towards the light, camera space
    float focalX_ = 1, focalY_ = 1, near_ = 0.3f, far_ = 1000.0f;
    Vec2 output_;
    float mirror_ = 1.0f;  // -1 when the object's matrix flips handedness
    int order_ = 0;
    float bias_ = 0;
    std::vector<Face> faces_;
    std::vector<Vertex> vertices_;
    struct SortKey {
        uint64_t key;
        uint32_t seq;
    };
    std::vector<SortKey> sortKeys_, sortScratch_;
    // The orders the frame's faces use, ascending, while there are no more than kRankedOrders.
    static constexpr size_t kRankedOrders = 64;
    std::vector<int> orders_;
    static constexpr int kDigits = 6;
    static constexpr size_t kDigitValues = 2048;
    std::vector<uint32_t> digitCounts_;
    // Where in faces_ the faces painted in each place came from, the frame before.
    std::vector<uint32_t> paintedBefore_;
    // The keys sorted starting from the frame before's painting order; false (and the keys as they were)
    // when that is no short cut.
    bool resort();
    // The camera as the last frame had it, and a count of its changes.
    Mat4 lastView_;
    float lastFocalX_ = 0, lastFocalY_ = 0, lastNear_ = 0, lastFar_ = 0;
    Vec2 lastOutput_;
    uint64_t cameraEpoch_ = 1;
    FaceMemo* memo_ = nullptr;
    const ShapeInputs* inputs_ = nullptr;  // what the current shape's faces are made of, when known
    bool lean_ = false;                    // the memo is written without corners to compare
    const Vec3* shared_ = nullptr;         // SetCorners's, in the shape's space
    int sharedCount_ = 0;
    Vec3 sharedCamera_[kMaxShared];
    unsigned sharedCodes_[kMaxShared];
    uint64_t batchNumber_ = 0;  // grows with each Begin
    bool memoReading_ = false;  // the memo still matches what came so far
    size_t memoAt_ = 0;
    Layer ground_, previousGround_, standing_, pictured_;
};

}  // namespace eng
