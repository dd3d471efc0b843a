#pragma once
// Base of the scene components that exist once per scene and are reached through T::Instance().
#include "engine/Object.h"

template <class T>
class SingleBehaviour : public eng::Component {
  public:
    // The registered component; never creates one. Reads as empty once that component is destroyed,
    // so a component left over from an unloaded scene is never handed out.
    static T* Instance() { return instance.get(); }

  protected:
    // Registers this component. Subclasses with their own creation work call this first.
    void Awake() override { instance = static_cast<T*>(this); }

  private:
    static inline eng::Ref<T> instance;
};
