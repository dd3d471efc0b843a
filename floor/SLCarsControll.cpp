#include "floor/SLCarsControll.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "floor/CarTemplates.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLMachineControll.h"
#include "floor/SLPathControl.h"
#include "floor/SLPathManager.h"
#include "tables/SLLevelManager.h"

namespace {

using Cars = std::vector<eng::Ref<SLCarAnimation>>;

// Takes out the first occurrence; nothing when the car is not listed.
void removeCar(Cars& list, const SLCarAnimation* car) {
    auto it =
        std::find_if(list.begin(), list.end(), [car](const eng::Ref<SLCarAnimation>& r) { return r == car; });
    if (it != list.end()) list.erase(it);
}

// A car is a member of a stage list or not: a machine without a fixing stage lists a car for its first
// built stage when it leaves the queue, and the fixing stop it still passes must not list it there again.
void addCar(Cars& list, SLCarAnimation* car) {
    if (std::find_if(list.begin(), list.end(),
                     [car](const eng::Ref<SLCarAnimation>& r) { return r == car; }) == list.end())
        list.push_back(car);
}

bool isCarKind(int kind) {
    return kind >= 0 && kind < kCarKinds;
}

// Copies the controller does not place are removed at once: left alone they would run their journey
// with nobody keeping the machines' lists.
void discard(eng::GameObject* obj) {
    if (obj) eng::Destroy(obj);
}

}  // namespace

// Every queued car takes the slot of its place in the queue; cars beyond the last slot share it. Run
// whenever the queue changes, so no car drives towards a slot that a car ahead of it has left.
void SLCarsControll::assignQueueSlots(SLMachineScript& machine) {
    const std::vector<eng::Vec3>& slots = machine.WaithPathArr();
    if (slots.empty()) return;
    // A car that moves up may report, and a report may change the list (and come back here): walk a copy.
    const Cars queue = machine.waitingArr;
    for (size_t k = 0; k < queue.size(); ++k)
        if (SLCarAnimation* c = queue[k].get()) {
            c->queuePlace_ = k;
            c->queueKept_ = true;
            c->TakeQueueSlot(slots[std::min(k, slots.size() - 1)]);
        }
}

namespace {

// How a car stands in its line's order: 2 set up and on its route, 1 waiting for its set-up, 0 gone.
int standing(const SLCarAnimation* c) {
    return !c ? 0 : c->onFloor() ? 2 : 1;
}

}  // namespace

// a before b in the line's order: further along the route; on the same spot, the car listed by the lower
// address, as the spacing has always settled a tie.
bool SLCarsControll::aheadOf(const SLCarAnimation* a, const SLCarAnimation* b) {
    const int sa = standing(a), sb = standing(b);
    if (sa != sb) return sa > sb;
    if (sa != 2) return false;
    return a->orderKey_ > b->orderKey_ || (a->orderKey_ == b->orderKey_ && a < b);
}

bool SLCarsControll::KeepsInOrder(const SLCarAnimation& car) const {
    const int line = car.orderLine_;
    if (line < 0 || line != car.CurrentLine || static_cast<size_t>(line) >= byLine_.size()) return false;
    const Cars& cars = byLine_[static_cast<size_t>(line)];
    return car.orderIndex_ < cars.size() && cars[car.orderIndex_].raw() == &car;
}

void SLCarsControll::CarMoved(SLCarAnimation& car) {
    if (!KeepsInOrder(car)) return;
    car.orderKey_ = car.progress();
    Cars& cars = byLine_[static_cast<size_t>(car.orderLine_)];
    size_t i = car.orderIndex_;
    // Cars overtake only when one of them is put somewhere new: the steps are one place at a time.
    while (i > 0 && aheadOf(&car, cars[i - 1].get())) {
        std::swap(cars[i], cars[i - 1]);
        if (SLCarAnimation* c = cars[i].get()) c->orderIndex_ = i;
        --i;
    }
    while (i + 1 < cars.size() && aheadOf(cars[i + 1].get(), &car)) {
        std::swap(cars[i], cars[i + 1]);
        if (SLCarAnimation* c = cars[i].get()) c->orderIndex_ = i;
        ++i;
    }
    car.orderIndex_ = i;
}

// Only after a route changed under its cars: where they stand along it may compare differently now.
void SLCarsControll::reorder(size_t line) {
    Cars& cars = byLine_[line];
    for (const eng::Ref<SLCarAnimation>& r : cars)
        if (SLCarAnimation* c = r.get(); c && c->onFloor()) c->orderKey_ = c->progress();
    for (size_t i = 1; i < cars.size(); ++i)
        for (size_t j = i; j > 0 && aheadOf(cars[j].get(), cars[j - 1].get()); --j)
            std::swap(cars[j], cars[j - 1]);
    renumber(line);
}

uint64_t SLCarsControll::routeStampOf(size_t line) {
    const SLPathCompoent* route = SLPathControl::PathOfLine(static_cast<int>(line));
    return route ? route->Stamp() : 0;
}

void SLCarsControll::renumber(size_t line) {
    Cars& cars = byLine_[line];
    for (size_t i = 0; i < cars.size(); ++i)
        if (SLCarAnimation* c = cars[i].get()) {
            c->orderLine_ = static_cast<int>(line);
            c->orderIndex_ = i;
        }
}

bool SLCarsControll::LineHasRoom(int line) {
    const SLMachineScript* m = SLMachineControll::MachineOfLine(line);
    if (!m || !m->isBuilt()) return false;
    const size_t waiting = m->waitingArr.size();
    if (waiting >= static_cast<size_t>(SLMachineControll::QueueCapacity())) return false;
    // A car past the last place would stand on the car there.
    if (waiting >= m->WaithPathArr().size()) return false;
    const SLPathCompoent* route = SLPathControl::PathOfLine(line);
    const float clear = route ? route->carSpacing : 0.0f;
    if (!(clear > 0)) return true;  // a route without spacing lets its cars bunch
    bool free = true;
    if (SLCarsControll* cars = Instance())
        cars->ForEachCarOfLine(line, [&](const SLCarAnimation& c) {
            if (!free || c.CurrentLine != line) return;
            if (c.onFloor())
                free = eng::distance(c.transform().localPosition(), route->StartLoacation) >= clear;
            else  // a new car appears on the spawn point at its set-up
                free = std::none_of(m->waitingArr.begin(), m->waitingArr.end(),
                                    [&c](const eng::Ref<SLCarAnimation>& r) { return r == &c; });
        });
    return free;
}

int SLCarsControll::ChooseLine() {
    SLMachineControll* control = SLMachineControll::Instance();
    if (!control) return -1;
    const auto& machines = control->MachinesArr;
    int candidate = -1;
    for (size_t i = 0; i < machines.size(); ++i) {
        const SLMachineScript* m = machines[i].get();
        if (!m || !LineHasRoom(static_cast<int>(i))) continue;
        if (candidate < 0 || m->CompareTo(machines[static_cast<size_t>(candidate)].get()) < 0)
            candidate = static_cast<int>(i);
    }
    return candidate;
}

void SLCarsControll::requestCar(int kind) {
    ResourceManager* loader = ResourceManager::Instance();
    if (!loader) {
        eng::log::error("no resource loader for a default car");
        return;
    }
    loader->Load(SLPathManager::CarTemplatePath(kind), ResType::sceneObject,
                 kind + SLPathManager::kCarKeyOffset, {},
                 [self = eng::Ref<SLCarsControll>(this)](int key, eng::GameObject* obj, std::any userData) {
                     if (SLCarsControll* cars = self.get())
                         cars->CreatDefaultCars(key, obj, std::move(userData));
                     else
                         discard(obj);
                 });
}

void SLCarsControll::Update() {
    // A route changed under its cars (never in play; tools and tests lay routes out anew): the line's
    // order and its queue slots follow.
    for (size_t line = 0; line < byLine_.size(); ++line)
        if (const uint64_t stamp = routeStampOf(line); stamp != routeStamps_[line]) {
            routeStamps_[line] = stamp;
            reorder(line);
            if (SLMachineScript* m = SLMachineControll::MachineOfLine(static_cast<int>(line)))
                assignQueueSlots(*m);
        }
    GameManager* gm = GameManager::_instance;
    if (!gm || gm->equipLevel() < 2 || isLoad) return;
    SLMachineControll* control = SLMachineControll::Instance();
    if (!control) return;
    // One default car for every working stage, all asked for in this frame.
    for (const auto& ref : control->MachinesArr) {
        const SLMachineScript* m = ref.get();
        if (!m) continue;
        for (int stage = 0; stage < 3; ++stage) {
            if (m->LevelOf(stage) <= 0) continue;
            requestCar(gm->randomCarTypeNumber());
            isLoad = true;
        }
    }
}

void SLCarsControll::FixedUpdate() {
    GameManager* gm = GameManager::_instance;
    if (!gm) return;
    SLLevelManager* tables = gm->LevelManager.get();
    if (!tables || !tables->frequencyLevelModel) return;
    const float interval = tables->frequencyLevelModel->car_freq_time;
    // Before the tables are in, the blank frequency row would give a chance every step.
    if (!(interval > 0.0f) && !tables->tablesLoaded()) return;
    const eng::Time& clock = engine().time();
    const float now = static_cast<float>(clock.inFixedStep ? clock.fixedTime : clock.time);
    if (now - gm->timeRecord < interval) return;
    // One new car at a time: until its copy arrives the line it will join cannot tell it is coming.
    if (requestOpen_ && now - requestedAt_ >= kRequestGiveUpSeconds) requestOpen_ = false;
    if (SLMachineControll* control = SLMachineControll::Instance();
        control && control->getCanCreatCars() && !requestOpen_ && ChooseLine() >= 0) {
        const int draw = engine().random().Range(1, 10001);
        if (draw <= kSpawnChanceOutOf10000) {
            if (SLPathManager* paths = SLPathManager::Instance()) {
                requestOpen_ = true;
                requestedAt_ = now;
                paths->CreatEmitter([self = eng::Ref<SLCarsControll>(this)](
                                        eng::GameObject* obj, int sourceTag, std::any userData) {
                    if (SLCarsControll* cars = self.get()) {
                        cars->requestOpen_ = false;
                        cars->LoadRecourseCallBack(obj, sourceTag, std::move(userData));
                    } else {
                        discard(obj);
                    }
                });
            } else {
                eng::log::error("no path manager for a new car");
            }
        }
    }
    gm->timeRecord = now;
}

void SLCarsControll::LoadRecourseCallBack(eng::GameObject* obj, int sourceTag, std::any) {
    const int kind = sourceTag - SLPathManager::kCarKeyOffset;
    if (!isCarKind(kind)) {
        discard(obj);
        return;
    }
    LoadCarsCallBack(obj, kind);
}

void SLCarsControll::LoadCarsCallBack(eng::GameObject* obj, int carType) {
    if (!obj) return;
    SLCarAnimation* car = obj->GetComponent<SLCarAnimation>();
    const int line = ChooseLine();
    SLMachineScript* machine = SLMachineControll::MachineOfLine(line);
    if (!car || !machine) {
        // Every line filled up while the copy was on its way: it is not placed.
        if (!car) eng::log::error("a car copy without its journey");
        discard(obj);
        return;
    }
    obj->SetParent(&gameObject(), false);
    machine->waitingArr.push_back(car);
    car->CurrentLine = line;
    car->path = SLPathControl::PathOfLine(line);

    assignQueueSlots(*machine);
    const size_t n = machine->waitingArr.size();
    obj->setName(std::to_string(line) + "_" + std::to_string(n - 1));

    car->CurrentType = carType;
    listenTo(car);
    car->StarAniamtion();
}

void SLCarsControll::CreatDefaultCars(int inx, eng::GameObject* obj, std::any) {
    const int kind = inx - SLPathManager::kCarKeyOffset;
    SLMachineControll* control = SLMachineControll::Instance();
    if (!obj || !isCarKind(kind) || !control) {
        discard(obj);
        return;
    }
    for (const auto& ref : control->MachinesArr) {
        SLMachineScript* m = ref.get();
        if (!m) continue;
        if (m->FixingLevel() > 0 && m->CurrentFixingArr.empty()) {
            SetDefaultCar(obj, m, kind, SLCarAnimationType::Fixing);
            return;
        }
        if (m->PaintingLevel() > 0 && m->CurrentPaintingArr.empty()) {
            SetDefaultCar(obj, m, kind, SLCarAnimationType::Painting);
            return;
        }
        if (m->AddingLevel() > 0 && m->CurrentAddingParts.empty()) {
            SetDefaultCar(obj, m, kind, SLCarAnimationType::AddingParts);
            return;
        }
    }
    discard(obj);  // every working stage is taken
}

void SLCarsControll::SetDefaultCar(eng::GameObject* obj, SLMachineScript* machine, int type,
                                   SLCarAnimationType aniType) {
    if (!obj) return;
    SLCarAnimation* car = obj->GetComponent<SLCarAnimation>();
    SLMachineControll* control = SLMachineControll::Instance();
    const int line = control ? control->IndexOf(machine) : -1;
    if (!car || line < 0) {
        eng::log::error(car ? "a default car for a machine that is not on the floor"
                            : "a car copy without its journey");
        discard(obj);
        return;
    }
    obj->SetParent(&gameObject(), false);
    switch (aniType) {
        case SLCarAnimationType::AddingParts:
            machine->CurrentAddingParts.push_back(car);
            break;
        case SLCarAnimationType::Painting:
            machine->CurrentPaintingArr.push_back(car);
            break;
        case SLCarAnimationType::Fixing:
            machine->CurrentFixingArr.push_back(car);
            break;
        default:
            break;
    }
    car->CurrentLine = line;
    car->CurrentType = type;
    car->path = SLPathControl::PathOfLine(line);
    listenTo(car);
    // The report of the stage starts the machine's work animation at once.
    car->setType(aniType);
    car->StarAniamtion();
}

namespace {

// Most reports, and most of them every frame, are driving and standing ones that change nothing.
bool reportMatters(SLCarAnimationType type) {
    switch (type) {
        case SLCarAnimationType::waitingEnded:
        case SLCarAnimationType::Fixing:
        case SLCarAnimationType::FixingEnded:
        case SLCarAnimationType::Painting:
        case SLCarAnimationType::PaintingEnded:
        case SLCarAnimationType::AddingParts:
        case SLCarAnimationType::AddingPartsEnded:
        case SLCarAnimationType::AnimationEnded:
            return true;
        default:
            return false;
    }
}

}  // namespace

void SLCarsControll::CarAnimationCallBackInfo(SLCarAnimationType type, int currentIdx,
                                              SLCarAnimation* script) {
    if (!reportMatters(type)) return;
    SLMachineScript* m = SLMachineControll::MachineOfLine(currentIdx);
    if (!m || !script) return;
    switch (type) {
        case SLCarAnimationType::waitingEnded:
            removeCar(m->waitingArr, script);
            if (m->FixingLevel() >= 1)
                addCar(m->CurrentFixingArr, script);
            else if (m->PaintingLevel() >= 1)
                addCar(m->CurrentPaintingArr, script);
            else if (m->AddingLevel() >= 1)
                addCar(m->CurrentAddingParts, script);
            assignQueueSlots(*m);
            break;
        case SLCarAnimationType::Fixing:
            if (!m->AnimatorIsPlaying(0)) m->StartPlayFixingAnimation(0);
            break;
        case SLCarAnimationType::FixingEnded: {
            removeCar(m->CurrentFixingArr, script);
            m->StopPalyingFixingAnimation(0);
            // The next car's report (waitingEnded) runs inside this call and puts it into the fixing list
            // before this car moves on to its next list.
            if (!m->waitingArr.empty()) {
                eng::Ref<SLCarAnimation> next = m->waitingArr.front();
                if (SLCarAnimation* c = next.get()) c->StarAniamtion();
            }
            if (m->PaintingLevel() >= 1)
                addCar(m->CurrentPaintingArr, script);
            else if (m->AddingLevel() >= 1)
                addCar(m->CurrentAddingParts, script);
            break;
        }
        case SLCarAnimationType::Painting:
            if (!m->AnimatorIsPlaying(1)) m->StartPlayFixingAnimation(1);
            break;
        case SLCarAnimationType::PaintingEnded:
            removeCar(m->CurrentPaintingArr, script);
            m->StopPalyingFixingAnimation(1);
            if (m->AddingLevel() >= 1) addCar(m->CurrentAddingParts, script);
            break;
        case SLCarAnimationType::AddingParts:
            if (!m->AnimatorIsPlaying(2)) m->StartPlayFixingAnimation(2);
            break;
        case SLCarAnimationType::AddingPartsEnded:
            m->StopPalyingFixingAnimation(2);
            removeCar(m->CurrentAddingParts, script);
            break;
        case SLCarAnimationType::AnimationEnded:
            removeCar(m->CurrentFixingArr, script);
            removeCar(m->CurrentPaintingArr, script);
            removeCar(m->CurrentAddingParts, script);
            // A car is never queued here on a sound route; should one be, it must not hold a slot forever.
            removeCar(m->waitingArr, script);
            assignQueueSlots(*m);
            stopListening(script);
            KeepCarBody(script->gameObject());  // for the next car of its kind
            eng::Destroy(&script->gameObject());
            break;
        default:
            break;
    }
}

void SLCarsControll::listenTo(SLCarAnimation* car) {
    std::erase_if(listening_, [](const Listening& l) { return !l.car; });
    for (size_t line = 0; line < byLine_.size(); ++line)
        if (std::erase_if(byLine_[line], [](const eng::Ref<SLCarAnimation>& r) { return !r; }) > 0)
            renumber(line);
    if (car->CurrentLine >= 0) {
        const auto line = static_cast<size_t>(car->CurrentLine);
        while (byLine_.size() <= line) {
            routeStamps_.push_back(routeStampOf(byLine_.size()));
            byLine_.emplace_back();
        }
        byLine_[line].emplace_back(car);
        car->orderLine_ = car->CurrentLine;
        car->orderIndex_ = byLine_[line].size() - 1;
        CarMoved(*car);
    }
    const uint64_t token = car->CarAniamtionCallBack.add(
        [self = eng::Ref<SLCarsControll>(this)](SLCarAnimationType t, int32_t line, SLCarAnimation* c) {
            if (!reportMatters(t)) return;
            if (SLCarsControll* cars = self.get()) cars->CarAnimationCallBackInfo(t, line, c);
        });
    listening_.push_back({car, token});
}

void SLCarsControll::stopListening(SLCarAnimation* car) {
    for (auto it = listening_.begin(); it != listening_.end(); ++it)
        if (it->car == car) {
            car->CarAniamtionCallBack.remove(it->token);
            listening_.erase(it);
            for (size_t line = 0; line < byLine_.size(); ++line)
                if (std::erase_if(byLine_[line],
                                  [car](const eng::Ref<SLCarAnimation>& r) { return r == car; }) > 0)
                    renumber(line);
            car->orderLine_ = -1;
            car->queueKept_ = false;
            return;
        }
}

void SLCarsControll::OnDestroy() {
    for (auto& l : listening_)
        if (SLCarAnimation* car = l.car.get()) {
            car->CarAniamtionCallBack.remove(l.token);
            car->orderLine_ = -1;
            car->queueKept_ = false;
        }
    listening_.clear();
    byLine_.clear();
    routeStamps_.clear();
}
