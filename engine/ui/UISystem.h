#pragma once
// The interface's event system: pointer dispatch to interface elements and the over-interface test.
// (Skeleton.)
namespace eng {

class Engine;
class Scene;
class Input;
class Graphics;

class UISystem {
public:
    explicit UISystem(Engine& engine);
    // Reads this frame's pointer input and dispatches it to the elements under the pointer.
    void ProcessInput(Scene& scene, Input& input);
    // Draws every canvas of the scene in sorting order.
    void Draw(Scene& scene, Graphics& graphics);

private:
    Engine& engine_;
};

}  // namespace eng
