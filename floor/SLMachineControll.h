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

    // True when some machine with a built stage has at most 3 cars waiting.
    bool getCanCreatCars() const;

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
