#pragma once
// The service floor's layout, read from assets/Scenes/floor.json (format: assets/Scenes/README.md): the
// camera, the car controller's placement, one route per service line and one bay per service machine.
#include <optional>
#include <string>
#include <vector>

#include "engine/BezierPath.h"
#include "engine/Math.h"
#include "floor/PathInfoModel.h"

namespace eng {
class Resources;
}

struct FloorCameraData {
    eng::Vec3 position{};  // where the focus point starts (the camera is then moved back by `distance`)
    eng::Vec3 euler{};     // the fixed view direction
    float fieldOfView = 60;
    float distance = 10;
    float scaleFactor = 1;
    float minDistance = 5;
    float maxDistance = 30;
    float xMin = -100, xMax = 100, zMin = -100, zMax = 100;
};

struct FloorRouteData {
    std::vector<PathInfoModel> points;  // in the car controller's local space
    eng::Vec3 start{}, waitingEnded{}, fix{}, spray{}, accessory{}, speedUp{};
};

// One service bay, in world space on the floor (y = 0); cars drive through it along -z.
struct FloorBayData {
    eng::Vec3 position{};  // centre of the bay
    float yaw = 0;         // degrees about y
    float width = 3, length = 20;
    eng::Vec3 head{};                   // the queue head
    std::vector<eng::Vec3> slots;       // queue slot marks, in driving order (the head last)
    eng::Vec3 barrier{};                // the lifting barrier, just past the head
    eng::Vec3 fix{}, paint{}, parts{};  // the three stops
};

// A flat painted shape on the floor (lane markings, roads, arrows, kerbs).
struct FloorDecalData {
    std::string sprite;  // resource path, empty for a flat colour
    eng::Vec3 position{};
    eng::Vec2 size{1, 1};
    float yaw = 0;
    eng::Color color{1, 1, 1, 1};
    int sortOrder = -50;
};

// A box standing on the floor (walls, kerbs, planters, the office).
struct FloorBoxData {
    enum class Shape { Box, Cylinder };
    Shape shape = Shape::Box;  // a cylinder stands upright: size x is its diameter, y its height
    std::string name;
    eng::Vec3 position{};
    eng::Vec3 size{1, 1, 1};
    float yaw = 0;
    eng::Color color{1, 1, 1, 1};
};

// The floating drink bottle's flight, in world space above the floor: a smooth curve through the anchors,
// what happens past its end, and the bottle's speed along it.
struct FloorFlightData {
    std::vector<eng::Vec3> anchors;  // empty: the bottle has no path and stays where it is
    bool closed = true;
    eng::EndOfPathInstruction end = eng::EndOfPathInstruction::Loop;
    float speed = 5;  // world units per second
};

struct FloorData {
    FloorCameraData camera;
    eng::Vec3 carsPosition{};  // the car controller's object
    eng::Vec3 carsEuler{};
    float carsScale = 1;
    float carSpacing = 0;  // route units a car keeps to the car ahead on its line
    eng::Vec3 floorCentre{};
    eng::Vec2 floorSize{40, 60};
    std::vector<FloorRouteData> routes;  // one per line, in line order
    std::vector<FloorBayData> bays;      // one per machine, in line order
    std::vector<FloorDecalData> decals;
    std::vector<FloorBoxData> boxes;
    FloorFlightData bottlePath;
};

// Parses the floor data; nullopt (with the reason in *error) when the text is not a well-formed floor.
std::optional<FloorData> ParseFloorData(const std::string& jsonText, std::string* error = nullptr);
// Reads "Scenes/floor" from the resources at once.
std::optional<FloorData> LoadFloorData(const eng::Resources& resources, std::string* error = nullptr);

// Route data <-> world space through the car controller's placement.
eng::Vec3 FloorLocalToWorld(const FloorData& data, eng::Vec3 local);
