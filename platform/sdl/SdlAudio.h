#pragma once
// The sound device over SDL_mixer: one decoded chunk per effect clip and one mixer channel per sounding
// voice; streamed clips (music) play on the mixer's one music stream, opened when the clip first plays.
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace plat {

struct MixerLibrary;

class SdlMixerDevice : public eng::IAudioDevice {
  public:
    // Opens the default output; nullptr (with a log line) when there is no sound device or no mixer
    // library, and the game then plays muted.
    static std::unique_ptr<SdlMixerDevice> Open();
    // Loads the mixer's library ahead of Open, from any thread (Open loads it itself otherwise).
    static void LoadMixer();
    ~SdlMixerDevice() override;
    SdlMixerDevice(const SdlMixerDevice&) = delete;
    SdlMixerDevice& operator=(const SdlMixerDevice&) = delete;

    int LoadClip(const std::string& file) override;
    int LoadStream(const std::string& file) override;
    double ClipLengthSeconds(int clip) const override;
    int Play(int clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    void PauseAll(bool paused) override;

    int channelCount() const { return int(channelVoice_.size()); }
    // Whether a streamed clip is open (only the one that played last is).
    bool streamOpen() const { return music_ != nullptr; }

  private:
    SdlMixerDevice(const MixerLibrary& mix, int frequency, uint16_t format, int channels);
    // The channel a voice sounds on while it is still that channel's latest voice, else -1.
    int channelOf(int voice) const;
    bool isMusicVoice(int voice) const { return voice >= 0 && voice == musicVoice_; }
    bool growChannels();
    int newVoice(int slot);
    int playStream(int clip, float volume, bool loop);

    struct Clip {
        Mix_Chunk* chunk = nullptr;  // decoded effects
        std::string streamFile;      // streamed clips: read when they play
    };

    const MixerLibrary* mix_;
    int frequency_;
    uint16_t format_;
    int outputChannels_;
    std::vector<Clip> clips_;
    // The music stream: the streamed clip opened last (kept for a replay), and its sounding voice.
    Mix_Music* music_ = nullptr;
    int musicClip_ = -1;
    int musicVoice_ = -1;
    // Channels are reused once a sound ends, so a voice is a channel plus a generation: an old
    // voice never reports, stops or changes the sound that took its channel over.
    std::vector<int> channelVoice_;
    int nextGeneration_ = 1;
};

}  // namespace plat
