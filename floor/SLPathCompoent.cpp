#include "floor/SLPathCompoent.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

namespace {

// Route distances are compared in single precision, like the cars' own reach tests.
constexpr float kReach = 0.1f;

bool isFinite(eng::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string text(eng::Vec3 v) {
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}

// Straight-line distance in single precision, computed as the cars compute it, so the lengths along the
// route agree to the last bit with the distances the cars measure themselves.
float dist3(eng::Vec3 a, eng::Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

const SLPathCompoent::Derived& SLPathCompoent::derive() const {
    static uint64_t stamps = 0;
    Derived& d = derived_;
    d.stamp = ++stamps;
    d.version = version_;
    d.points = PathInfo.data();
    d.count = PathInfo.size();
    d.start = StartLoacation;

    d.arcs.clear();
    float run = 0;
    for (size_t i = 0; i < PathInfo.size(); ++i) {
        if (i > 0) run += dist3(PathInfo[i - 1].location, PathInfo[i].location);
        d.arcs.push_back(run);
    }

    // The queue slots run from the route's first point up to the first point that repeats the one before
    // it (the local origin counts as the first one before), the queue head first.
    d.slots.clear();
    eng::Vec3 prev{};
    for (const PathInfoModel& p : PathInfo) {
        if (eng::distance(p.location, prev) <= kReach) break;
        d.slots.push_back(p.location);
        prev = p.location;
    }
    std::reverse(d.slots.begin(), d.slots.end());

    std::vector<eng::Vec3> legs;
    eng::Vec3 from = StartLoacation;
    for (const PathInfoModel& p : PathInfo) {
        const eng::Vec3 leg = p.location - from;
        if (eng::dot(leg, leg) > 0) legs.push_back(leg);
        from = p.location;
    }
    d.straightAhead = std::all_of(legs.begin(), legs.end(), [&legs](eng::Vec3 a) {
        return std::all_of(legs.begin(), legs.end(), [a](eng::Vec3 b) { return eng::dot(a, b) >= 0; });
    });
    return d;
}

int FindStopMarker(const SLPathCompoent& route, eng::Vec3 location, int from) {
    const auto& p = route.PathInfo;
    for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i + 1 < p.size(); ++i) {
        if (eng::distance(p[i].location, p[i + 1].location) >= kReach) continue;
        if (eng::distance(p[i].location, location) < kReach &&
            eng::distance(p[i + 1].location, location) < kReach)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> CheckRouteInvariants(const SLPathCompoent& route) {
    std::vector<std::string> problems;
    const auto& p = route.PathInfo;
    if (p.empty()) {
        problems.push_back("PathInfo has no points");
        return problems;
    }
    for (size_t i = 0; i < p.size(); ++i)
        if (!isFinite(p[i].location) || !isFinite(p[i].Rotaion))
            problems.push_back(fmt::format("point {} is not a finite number", i));
    const std::pair<const char*, eng::Vec3> named[] = {
        {"StartLoacation", route.StartLoacation},
        {"WaitingEndedLocation", route.WaitingEndedLocation},
        {"FixLocation", route.FixLocation},
        {"SprayPaintingLoacation", route.SprayPaintingLoacation},
        {"AccessoryLocation", route.AccessoryLocation},
        {"SpeedUpLocation", route.SpeedUpLocation},
    };
    for (const auto& [name, where] : named)
        if (!isFinite(where)) problems.push_back(fmt::format("{} is not a finite number", name));
    if (!problems.empty()) return problems;

    // The queue slots end where a point repeats its predecessor (the origin counts as the first
    // predecessor); that repeat must be the second point of the queue head's marker.
    if (eng::distance(p[0].location, eng::Vec3{}) <= kReach)
        problems.push_back(
            fmt::format("the first point {} lies within 0.1 of the origin, so the queue has no slot",
                        text(p[0].location)));
    int firstPair = -1;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (eng::distance(p[i].location, p[i + 1].location) <= kReach) {
            firstPair = static_cast<int>(i);
            break;
        }

    // The stops in the order a car meets them; each must be a marker pair after the one before it.
    const std::pair<const char*, eng::Vec3> stops[] = {
        {"WaitingEndedLocation", route.WaitingEndedLocation},
        {"FixLocation", route.FixLocation},
        {"SprayPaintingLoacation", route.SprayPaintingLoacation},
        {"AccessoryLocation", route.AccessoryLocation},
    };
    int from = 0;
    int headPair = -1;
    for (size_t s = 0; s < std::size(stops); ++s) {
        const auto& [name, where] = stops[s];
        const int at = FindStopMarker(route, where, from);
        if (at < 0) {
            problems.push_back(
                fmt::format("{} {} is not a stop marker (two consecutive points less than 0.1 "
                            "apart) of PathInfo{}",
                            name, text(where), s > 0 ? " after the stops before it" : ""));
            continue;
        }
        if (s == 0) headPair = at;
        from = at + 2;
    }
    if (headPair >= 0 && firstPair != headPair)
        problems.push_back(
            fmt::format("the first marker along the route (point {}) is not the queue head's "
                        "(point {})",
                        firstPair, headPair));

    // The car leaves its last stage towards the speed-up point and then drives out to the end of PathInfo.
    int speedUp = -1;
    for (size_t i = static_cast<size_t>(from); i < p.size(); ++i)
        if (eng::distance(p[i].location, route.SpeedUpLocation) < kReach) {
            speedUp = static_cast<int>(i);
            break;
        }
    if (speedUp < 0)
        problems.push_back(fmt::format("SpeedUpLocation {} is not a point of PathInfo after the last stop",
                                       text(route.SpeedUpLocation)));
    else if (static_cast<size_t>(speedUp) + 1 >= p.size() ||
             eng::distance(p.back().location, route.SpeedUpLocation) < kReach)
        problems.push_back("PathInfo ends at SpeedUpLocation: the route needs a point past it");
    return problems;
}
