#pragma once
// The car controller: fills the service floor with cars and keeps the machines' car lists in step with the
// cars' journeys.
//
// Once the equipment level is 2 or more it asks for one default car per working stage and places each
// straight into a free stage. Every fixed step it may let a new car come to the line with the shortest
// queue (one chance per car_freq_time seconds, while some working line has room for it). One new car is
// asked for at a time, and the line is chosen again when the copy arrives, so quick chances never put a
// queue over its capacity nor two cars on one spawn point. It listens to every
// car's journey reports, moves the car between its machine's lists, runs the machines' work animations,
// lets the first queued car go when the fixing stop frees and destroys a car at its route's end.
#include <any>
#include <cstdint>
#include <vector>

#include "core/SingleBehaviour.h"
#include "engine/Event.h"

class SLCarAnimation;
class SLMachineScript;
enum class SLCarAnimationType : int32_t;

class SLCarsControll : public SingleBehaviour<SLCarsControll> {
  public:
    bool isLoad = false;  // the default cars have been requested; stays set for the scene's life

    // Reaction to one journey report of a car.
    void CarAnimationCallBackInfo(SLCarAnimationType type, int currentIdx, SLCarAnimation* script);
    // A new car from the path manager; sourceTag is its resource key.
    void LoadRecourseCallBack(eng::GameObject* obj, int sourceTag, std::any paths);
    // Puts a new car of kind carType into the queue of the line with the fewest waiting cars.
    void LoadCarsCallBack(eng::GameObject* obj, int carType);
    // A default car from the loader; inx is its resource key.
    void CreatDefaultCars(int inx, eng::GameObject* obj, std::any userData);
    // Places a default car straight into a stage of a machine.
    void SetDefaultCar(eng::GameObject* obj, SLMachineScript* machine, int type, SLCarAnimationType aniType);

    // The line a new car joins: of the lines with room for it (LineHasRoom), the one with the fewest waiting
    // cars, the earliest on a tie. -1 when no line has room.
    static int ChooseLine();
    // A line has room for a new car when its machine has a built stage, fewer cars wait there than the queue
    // row allows and its queue lane has places, and no car of the line is within the route's spacing of its
    // spawn point (a car placed but not yet set up counts as on it).
    static bool LineHasRoom(int line);
    // A request for a new car that the loader has not answered in this many seconds is given up, so a failed
    // load does not stop the cars for good.
    static constexpr float kRequestGiveUpSeconds = 2.0f;
    // A draw of 1 to 10000 lets a car come when it is at most this.
    static constexpr int kSpawnChanceOutOf10000 = 1333;

    // Calls f(car) for every car the controller placed and still listens to.
    template <class F>
    void ForEachCar(F&& f) const {
        for (const Listening& l : listening_)
            if (SLCarAnimation* c = l.car.get()) f(*c);
    }

    // The same for the cars placed on one line, in their order along the line's route: a car looking for
    // the cars of its own line walks only those, not the whole floor.
    template <class F>
    void ForEachCarOfLine(int line, F&& f) const {
        if (line < 0 || static_cast<size_t>(line) >= byLine_.size()) return;
        for (const eng::Ref<SLCarAnimation>& r : byLine_[static_cast<size_t>(line)])
            if (SLCarAnimation* c = r.get()) f(*c);
    }

    // The cars placed on one line in their order along its route, the car furthest on first; cars not yet
    // set up, and cars gone, come last. A car's place is kept as it moves or is put somewhere (CarMoved),
    // so a car keeping its distance needs to look only at the cars just ahead of it.
    const std::vector<eng::Ref<SLCarAnimation>>& LineInOrder(int line) const {
        if (line < 0 || static_cast<size_t>(line) >= byLine_.size()) return kNoCars;
        return byLine_[static_cast<size_t>(line)];
    }
    // True when the car is listed where it believes it is in its line's order.
    bool KeepsInOrder(const SLCarAnimation& car) const;
    // A car moved or was put on its route: it takes its place in its line's order again.
    void CarMoved(SLCarAnimation& car);

    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    void listenTo(SLCarAnimation* car);
    void stopListening(SLCarAnimation* car);
    void requestCar(int kind);
    void assignQueueSlots(SLMachineScript& machine);
    static bool aheadOf(const SLCarAnimation* a, const SLCarAnimation* b);
    void renumber(size_t line);  // tells each car of a line its place
    void reorder(size_t line);   // sorts a line anew by where its cars stand now
    static uint64_t routeStampOf(size_t line);

    struct Listening {
        eng::Ref<SLCarAnimation> car;
        uint64_t token = 0;
    };
    static inline const std::vector<eng::Ref<SLCarAnimation>> kNoCars;
    std::vector<Listening> listening_;
    std::vector<std::vector<eng::Ref<SLCarAnimation>>>
        byLine_;                         // listening_'s cars by the line they were placed on, in route order
    std::vector<uint64_t> routeStamps_;  // each line's route as its order was last made
    bool requestOpen_ = false;           // a new car is asked for and its copy has not arrived
    float requestedAt_ = 0;              // game time of that request
};
