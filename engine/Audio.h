#pragma once
// Clips by name and players. (Skeleton.)
namespace eng {

class IAudioDevice;
class Resources;

class AudioSystem {
public:
    AudioSystem(IAudioDevice* device, Resources& resources);

private:
    IAudioDevice* device_;
    Resources& resources_;
};

}  // namespace eng
