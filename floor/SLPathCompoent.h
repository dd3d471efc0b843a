#pragma once
// One service line's route: the points a car drives through from the spawn point, through the queue and
// the service stops, to the end, and the six named locations along it.
//
// A stop is written into PathInfo as two consecutive points less than 0.1 apart (the stop marker): a car
// halts on the first and leaves through the second. The first marker along the route is the queue head;
// the points before it are the queue slots, counted back from the head.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "floor/PathInfoModel.h"

class SLPathCompoent : public eng::Component {
  public:
    std::vector<PathInfoModel> PathInfo;
    eng::Vec3 StartLoacation{};          // where a new car is placed
    eng::Vec3 WaitingEndedLocation{};    // the queue head
    eng::Vec3 FixLocation{};             // the fixing stop
    eng::Vec3 SprayPaintingLoacation{};  // the painting stop
    eng::Vec3 AccessoryLocation{};       // the adding-parts stop
    eng::Vec3 SpeedUpLocation{};         // the speed-up point after the last stage
    // The room a car on this route keeps to the car ahead of it, in the same units as the points: a little
    // more than the longest car and less than the spacing of the queue slots. 0 keeps no distance.
    float carSpacing = 0;

    // What the cars and the machine work out from the route, kept until the route changes: the distance
    // along PathInfo to each point, the queue slots (the queue head first, the route's first point last)
    // and whether the route runs straight ahead (below). Adding or removing points is noticed by itself;
    // whoever moves a point or a location of a route in use calls MarkChanged.
    void MarkChanged() { ++version_; }
    const std::vector<float>& ArcLengths() const { return derived().arcs; }
    const std::vector<eng::Vec3>& QueueSlots() const { return derived().slots; }
    // True when no leg of the route, from StartLoacation through every point, turns more than a right
    // angle away from any other leg. Along such a route a point further on is never nearer than a point
    // before it, so a car only has to look at the cars just ahead of it to keep its distance.
    bool RunsStraightAhead() const { return derived().straightAhead; }
    // Changes whenever the route is worked out anew (unique across routes), for caches of what follows
    // from it.
    uint64_t Stamp() const { return derived().stamp; }
    // ArcLengths() and Stamp() with one look at whether the route changed.
    const std::vector<float>& ArcLengths(uint64_t& stamp) const {
        const Derived& d = derived();
        stamp = d.stamp;
        return d.arcs;
    }

  private:
    struct Derived {
        uint64_t version = ~uint64_t{0};
        uint64_t stamp = 0;
        const PathInfoModel* points = nullptr;
        size_t count = 0;
        eng::Vec3 start{};
        std::vector<float> arcs;
        std::vector<eng::Vec3> slots;
        bool straightAhead = false;
    };
    const Derived& derived() const {
        const Derived& d = derived_;
        if (d.version == version_ && d.points == PathInfo.data() && d.count == PathInfo.size() &&
            d.start == StartLoacation)
            return d;
        return derive();
    }
    const Derived& derive() const;
    uint64_t version_ = 0;
    mutable Derived derived_;
};

// What is wrong with a route that the cars and machines rely on, one line per problem; empty when it keeps
// every rule: each of the queue head and the three stops is a marker pair of PathInfo, the first marker
// along the route is the queue head's, the route has at least one queue slot (its first point is more
// than 0.1 from the local origin), and the route goes on past the speed-up point.
std::vector<std::string> CheckRouteInvariants(const SLPathCompoent& route);

// The index of the first point of the first marker pair (two consecutive points less than 0.1 apart) whose
// points lie less than 0.1 from `location`, searching from point `from` on; -1 when there is none.
int FindStopMarker(const SLPathCompoent& route, eng::Vec3 location, int from = 0);
