#pragma once
// All service machines in line order (machine i serves line i and uses route i). Applies the saved stage
// levels before the first frame, raises a stage on an equipment purchase and tells the spawner whether a
// new car has room.
#include <vector>

#include "core/SingleBehaviour.h"
#include "floor/SLMachineScript.h"

class SLMachineControll : public SingleBehaviour<SLMachineControll> {
  public:
    std::vector<eng::Ref<SLMachineScript>> MachinesArr;

    // True when some machine with a built stage has room for one more waiting car: fewer waiting than the
    // current queue row's capacity (QueueCapacity) and than its queue lane has places.
    bool getCanCreatCars() const;
    // Cars that may wait per machine: the current queue row's car_queue_capacity; 4 while the tables are not
    // in (a blank row).
    static int QueueCapacity();
    static constexpr int kCapacityBeforeTables = 4;

    // Raises one stage (0 fixing, 1 painting, 2 adding parts) of machine `machine` by one level.
    void RaiseStage(int machine, int stage);
    // Applies a list of stage levels, three per machine in line order.
    void ApplyMachineLevels(const std::vector<int32_t>& levels);
    // The index of a machine in MachinesArr; -1 when it is not listed.
    int IndexOf(const SLMachineScript* machine) const;
    // Machine i; nullptr when there is none.
    SLMachineScript* MachineAt(int i) const;
    static SLMachineScript* MachineOfLine(int line);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void wireGameState();
    bool wired_ = false;
};
