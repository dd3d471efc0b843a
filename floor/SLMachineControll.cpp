/*
 * Finds machines by line index, answers whether their queues have room and hands stage levels to
 * them. Levels arrive two ways: the saved list, applied in Start, and purchases, which come
 * through two callbacks placed on the GameManager. Those callbacks are shared state: Awake and
 * Start install them and OnDestroy clears them.
 */
#include "floor/SLMachineControll.h"

#include <algorithm>

#include "core/GameManager.h"
#include "tables/SLLevelManager.h"

// A missing manager, table or row, or a capacity of 0 or less, falls back to
// kCapacityBeforeTables, so the result is at least 1.
int SLMachineControll::QueueCapacity() {
    if (GameManager* gm = GameManager::_instance)
        if (SLLevelManager* tables = gm->LevelManager.get(); tables && tables->queueLevelModel)
            if (const int c = tables->queueLevelModel->car_queue_capacity; c > 0) return c;
    return kCapacityBeforeTables;
}

bool SLMachineControll::getCanCreatCars() const {
    const size_t capacity = static_cast<size_t>(QueueCapacity());
    for (const auto& ref : MachinesArr)
        if (const SLMachineScript* m = ref.get()) {
            if (!m->isBuilt()) continue;
            // A car past the last place would stand on the car there: a lane shorter than the row's
            // capacity takes only as many as it has places.
            const size_t places = m->WaithPathArr().size();
            // With a capacity of 4 and a lane of 3 places, the third waiting car fills the line. A
            // machine without a route has 0 places and so never has room.
            if (m->waitingArr.size() < std::min(capacity, places)) return true;
        }
    return false;
}

// The level goes through the machine's setter, which also updates its visuals. An unknown machine
// or stage number changes nothing.
void SLMachineControll::RaiseStage(int machine, int stage) {
    SLMachineScript* m = MachineAt(machine);
    if (!m) return;
    switch (stage) {
        case 0:
            m->setFixingLevel(m->FixingLevel() + 1);
            break;
        case 1:
            m->setPaintingLevel(m->PaintingLevel() + 1);
            break;
        case 2:
            m->setAddingLevel(m->AddingLevel() + 1);
            break;
        default:
            break;
    }
}

void SLMachineControll::ApplyMachineLevels(const std::vector<int32_t>& levels) {
    for (size_t k = 0; k < levels.size(); ++k) {
        // Entry 7 belongs to machine 7 / 3 = 2 and, as 7 % 3 = 1, is its painting level. A short
        // list leaves the remaining stages as they are, and entries beyond the last machine are
        // skipped.
        SLMachineScript* m = MachineAt(static_cast<int>(k / 3));
        if (!m) continue;
        switch (k % 3) {
            case 0:
                m->setFixingLevel(levels[k]);
                break;
            case 1:
                m->setPaintingLevel(levels[k]);
                break;
            default:
                m->setAddingLevel(levels[k]);
                break;
        }
    }
}

int SLMachineControll::IndexOf(const SLMachineScript* machine) const {
    // Without the null test, a null argument would match an empty reference in the list.
    for (size_t i = 0; i < MachinesArr.size(); ++i)
        if (machine && MachinesArr[i].get() == machine) return static_cast<int>(i);
    return -1;
}

SLMachineScript* SLMachineControll::MachineAt(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= MachinesArr.size()) return nullptr;
    return MachinesArr[static_cast<size_t>(i)].get();
}

SLMachineScript* SLMachineControll::MachineOfLine(int line) {
    SLMachineControll* control = Instance();
    return control ? control->MachineAt(line) : nullptr;
}

void SLMachineControll::wireGameState() {
    GameManager* gm = GameManager::_instance;
    if (!gm) return;
    // An equipment purchase names its machine stage through the current equipment row and builds it here.
    gm->currentEquipLocation = []() -> int32_t {
        // The manager and tables are looked up at each call, so a row chosen after wiring is the
        // one used. Without a row the answer is location 0.
        GameManager* state = GameManager::_instance;
        if (!state) return 0;
        SLLevelManager* tables = state->LevelManager.get();
        if (!tables || !tables->currentEquipModel) return 0;
        return tables->currentEquipModel->equipLocation;
    };
    // The callback holds a reference instead of a bare pointer, so it can check that the
    // controller still exists before using it.
    gm->raiseMachineStage = [self = eng::Ref<SLMachineControll>(this)](int32_t machine, int32_t stage) {
        if (SLMachineControll* control = self.get()) control->RaiseStage(machine, stage);
    };
    wired_ = true;
}

void SLMachineControll::Awake() {
    SingleBehaviour<SLMachineControll>::Awake();
    wireGameState();
}

void SLMachineControll::Start() {
    // Picks up a manager that was not there yet in Awake; if it was, the same callbacks are simply
    // set again.
    wireGameState();
    if (GameManager* gm = GameManager::_instance) ApplyMachineLevels(gm->MachineLevels);
}

void SLMachineControll::OnDestroy() {
    // A controller that is not the current instance must leave the callbacks alone, or purchases
    // would stop reaching the current one.
    if (!wired_ || Instance() != this) return;
    if (GameManager* gm = GameManager::_instance) {
        gm->raiseMachineStage = nullptr;
        gm->currentEquipLocation = nullptr;
    }
}
