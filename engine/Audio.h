#pragma once
// Audio clips by resource path and the players that sound them.
//
// With a sound device the device plays and says when a voice has ended. Without one (the platform
// returned no device, or runs headless) the same code runs muted: clips still know their lengths,
// read from the files' own headers, and a voice counts as playing until its start plus the clip's
// length in GAME time (forever when looping), so anything that waits for a sound to end behaves the
// same with and without sound. There is no separate silent device object: a null device is the
// silent backend.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"

namespace eng {

class IAudioDevice;
class Resources;

// How a clip is held: short effects decoded into memory once, so they start at once and overlap; music
// streamed from its file while it plays, so a long track costs neither the decoding up front nor its
// samples in memory.
enum class ClipLoad { Decoded, Streamed };

struct AudioClip {
    std::string name;  // the last part of the path ("Clicked_Sound")
    std::string path;  // the resource path it was loaded by ("sounds/Clicked_Sound")
    std::string file;
    double lengthSeconds = 0;
    int deviceClip = -1;  // the device's handle, -1 when muted
    ClipLoad load = ClipLoad::Decoded;
};

// The length of a WAV or Ogg (Vorbis or Opus) file, read from its headers; nullopt when the file
// is missing or not one of those.
std::optional<double> ReadClipLengthSeconds(const std::string& file);

class AudioSystem {
  public:
    // One sounding of a clip. A plain value: the system keeps no list of voices.
    struct Voice {
        int deviceVoice = -1;
        double startSeconds = 0;  // game time when it started
        double lengthSeconds = 0;
        bool loop = false;
        bool active = false;
    };

    // device may be nullptr: then everything plays muted.
    AudioSystem(IAudioDevice* device, Resources& resources);

    bool hasDevice() const { return device_ != nullptr; }
    // A device that comes after the start (the game opens its sound once the first picture is up): the
    // clips known so far are loaded onto it, and from now on everything sounds. Voices started before it
    // stay muted (RestartOnDevice plays a looping one again). False when a device is there already.
    bool AttachDevice(IAudioDevice* device);

    // The clip at a resource path, loaded on first request and kept; nullptr (logged once) when
    // nothing playable is there. A path is held the way it was first asked for.
    std::shared_ptr<const AudioClip> GetClip(const std::string& path, ClipLoad load = ClipLoad::Decoded);

    Voice Play(const AudioClip& clip, float volume, bool loop, double nowSeconds);
    void Stop(Voice& voice);
    void SetVolume(const Voice& voice, float volume);
    bool IsPlaying(const Voice& voice, double nowSeconds) const;
    // Holds every sound where it is (the application went to the background), or lets them go on.
    void PauseAll(bool paused);

  private:
    IAudioDevice* device_;
    Resources& resources_;
    void loadOnDevice(AudioClip& clip);

    std::map<std::string, std::shared_ptr<AudioClip>> clips_;  // nullptr: known to be missing
};

// An audio player on a scene object.
class AudioSource : public Component {
  public:
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Giving a different clip stops what is sounding.
    void setClip(std::shared_ptr<const AudioClip> clip);
    // Looks the clip up by resource path; false (and no clip) when there is none.
    bool SetClipByPath(const std::string& path);

    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1, applied to what is sounding
    bool loop() const { return loop_; }
    // Switching looping while a clip sounds starts it again in the new mode; callers switch it
    // right after Play, where the restart cannot be heard.
    void setLoop(bool on);
    bool playOnAwake = false;  // plays when enabled

    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip (game time), 0 when stopped.
    double time() const;

    // After a sound device came: a looping clip that has been sounding muted starts again on it, from its
    // beginning (music asked for before the device was open); anything else is left to end muted.
    void RestartOnDevice();

    // Takes over another player's clip and settings (making a player "as a copy of" a template).
    void CopySettingsFrom(const AudioSource& other);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    double now() const;

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    AudioSystem::Voice voice_;
};

}  // namespace eng
