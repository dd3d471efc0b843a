/*
 * Turns sound files into clip numbers and playing sounds into voice numbers, for callers that hold
 * only those ints. A clip number indexes clips_, and whether its entry has a chunk decides the
 * path: Play puts a chunk on a free mixer channel and hands the rest to playStream. Both paths get
 * their voice from newVoice. Stop, SetVolume and IsPlaying first test for the music voice, then
 * look the channel up through channelOf, so a finished or replaced voice is ignored.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/AssetFile.h"
#include "engine/Log.h"
#include "platform/sdl/LateLibraries.h"

namespace plat {

namespace {
constexpr int kFirstChannels = 32;
// A voice is generation × kVoiceStride + slot: a mixer channel, or kMusicSlot for the music stream.
constexpr int kVoiceStride = 1024;
// Channels take slots 0 to 1022, so slot 1023 is left for music and no channel can collide with
// it.
constexpr int kMaxChannels = kVoiceStride - 1;
constexpr int kMusicSlot = kVoiceStride - 1;
// Keeps voices inside an int: the largest is 1048576 × 1024 + 1023, just over 2^30.
constexpr int kMaxGeneration = (1 << 30) / kVoiceStride;

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64; values outside the range are clamped.
int mixVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * float(MIX_MAX_VOLUME)));
}
}  // namespace

void SdlMixerDevice::LoadMixer() {
    Mixer();
}

std::unique_ptr<SdlMixerDevice> SdlMixerDevice::Open() {
    const MixerLibrary* mix = Mixer();
    if (!mix) return nullptr;  // said in the log
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::log::warnf("audio: no sound device ({}), playing muted", SDL_GetError());
        return nullptr;
    }
    // Missing Ogg support is only logged: clips in other formats can still load.
    if ((mix->Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        eng::log::warnf("audio: no Ogg support in the mixer ({})", SDL_GetError());
    if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        eng::log::warnf("audio: cannot open the sound device ({}), playing muted", SDL_GetError());
        // No device object exists yet to clean up in its destructor, so the earlier steps are
        // undone here.
        mix->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may open with other values than those asked for, and ClipLengthSeconds needs the
    // real ones.
    mix->QuerySpec(&frequency, &format, &channels);
    eng::log::infof("audio: {} Hz, {} channels", frequency, channels);
    return std::unique_ptr<SdlMixerDevice>(new SdlMixerDevice(*mix, frequency, format, channels));
}

SdlMixerDevice::SdlMixerDevice(const MixerLibrary& mix, int frequency, uint16_t format, int channels)
    : mix_(&mix), frequency_(frequency), format_(format), outputChannels_(channels) {
    // Sized by what the mixer granted, not by the request; -1 marks a channel that has no voice.
    channelVoice_.assign(size_t(mix_->AllocateChannels(kFirstChannels)), -1);
}

SdlMixerDevice::~SdlMixerDevice() {
    // Channels stop before their chunks are freed, since a playing channel reads from its chunk.
    mix_->HaltChannel(-1);
    if (music_) mix_->FreeMusic(music_);  // halts it first
    for (const Clip& c : clips_)
        if (c.chunk) mix_->FreeChunk(c.chunk);
    mix_->CloseAudio();
    mix_->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixerDevice::LoadClip(const std::string& file) {
    SDL_RWops* in = eng::OpenAsset(file);
    Mix_Chunk* chunk = in ? mix_->LoadWAV_RW(in, 1) : nullptr;
    if (!chunk) {
        eng::log::errorf("audio: cannot load {} ({})", file, SDL_GetError());
        return -1;
    }
    clips_.push_back({chunk, {}});
    return int(clips_.size()) - 1;
}

// Opens nothing, so a missing file shows up only when the clip is played.
int SdlMixerDevice::LoadStream(const std::string& file) {
    if (file.empty()) return -1;
    clips_.push_back({nullptr, file});
    return int(clips_.size()) - 1;
}

// Decoded bytes over bytes per second: at 44100 Hz, stereo, 16 bits, 176400 bytes last 1 second. A
// streamed clip has a length only while it is the open one, else 0; the mixer's negative error
// value also becomes 0.
double SdlMixerDevice::ClipLengthSeconds(int clip) const {
    if (clip < 0 || size_t(clip) >= clips_.size()) return 0;
    const Clip& c = clips_[size_t(clip)];
    if (!c.chunk) return clip == musicClip_ && music_ ? std::max(0.0, mix_->MusicDuration(music_)) : 0;
    const double bytesPerSecond =
        double(frequency_) * double(outputChannels_) * double(SDL_AUDIO_BITSIZE(format_) / 8);
    return bytesPerSecond > 0 ? double(c.chunk->alen) / bytesPerSecond : 0;
}

// Doubles from 32 up to 512, then stops at 1023. False when the mixer gave no more, which ends the
// loop in Play.
bool SdlMixerDevice::growChannels() {
    int have = int(channelVoice_.size());
    if (have >= kMaxChannels) return false;
    int now = mix_->AllocateChannels(std::clamp(have * 2, kFirstChannels, kMaxChannels));
    channelVoice_.resize(size_t(now), -1);
    return now > have;
}

// Generation 3 on slot 5 gives 3077, and 3077 % 1024 gives the slot back. Generations run from 1
// and wrap to 1.
int SdlMixerDevice::newVoice(int slot) {
    int generation = nextGeneration_;
    nextGeneration_ = nextGeneration_ % kMaxGeneration + 1;
    return generation * kVoiceStride + slot;
}

int SdlMixerDevice::playStream(int clip, float volume, bool loop) {
    if (clip != musicClip_) {
        // One track open at a time: the one that played before is closed, a later return reopens it.
        if (music_) mix_->FreeMusic(music_);
        // Cleared before the new file is opened, so a failure leaves no freed track behind and the
        // next play tries again.
        music_ = nullptr;
        musicClip_ = -1;
        musicVoice_ = -1;
        const std::string& file = clips_[size_t(clip)].streamFile;
        SDL_RWops* in = eng::OpenAsset(file);
        music_ = in ? mix_->LoadMUS_RW(in, 1) : nullptr;
        if (!music_) {
            eng::log::errorf("audio: cannot open {} ({})", file, SDL_GetError());
            return -1;
        }
        musicClip_ = clip;
    }
    // The volume first, so no sample sounds at the previous track's level.
    mix_->VolumeMusic(mixVolume(volume));
    if (mix_->PlayMusic(music_, loop ? -1 : 0) < 0) {
        eng::log::warnf("audio: cannot play ({})", SDL_GetError());
        musicVoice_ = -1;
        return -1;
    }
    musicVoice_ = newVoice(kMusicSlot);
    return musicVoice_;
}

int SdlMixerDevice::Play(int clip, float volume, bool loop) {
    if (clip < 0 || size_t(clip) >= clips_.size()) return -1;
    if (!clips_[size_t(clip)].chunk) return playStream(clip, volume, loop);
    Mix_Chunk* chunk = clips_[size_t(clip)].chunk;
    // The volume goes on the free channel first so no sample sounds at the previous voice's level.
    int channel = mix_->GroupAvailable(-1);
    while (channel < 0 && growChannels()) channel = mix_->GroupAvailable(-1);
    if (channel < 0 || channel >= int(channelVoice_.size())) {
        eng::log::warn("audio: no free channel");
        return -1;
    }
    mix_->Volume(channel, mixVolume(volume));
    if (mix_->PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1) < 0) {
        eng::log::warnf("audio: cannot play ({})", SDL_GetError());
        return -1;
    }
    int voice = newVoice(channel);
    channelVoice_[size_t(channel)] = voice;
    return voice;
}

// With voice 2053 on channel 5, the older 1029 also maps to 5 but no longer matches, so it gives
// -1. A music voice maps to 1023, beyond the table's end.
int SdlMixerDevice::channelOf(int voice) const {
    if (voice < 0) return -1;
    int channel = voice % kVoiceStride;
    if (channel >= int(channelVoice_.size()) || channelVoice_[size_t(channel)] != voice) return -1;
    return channel;
}

void SdlMixerDevice::Stop(int voice) {
    if (isMusicVoice(voice)) {
        mix_->HaltMusic();
        musicVoice_ = -1;
        return;
    }
    int channel = channelOf(voice);
    if (channel < 0) return;
    mix_->HaltChannel(channel);
    channelVoice_[size_t(channel)] = -1;
}

void SdlMixerDevice::SetVolume(int voice, float volume) {
    if (isMusicVoice(voice)) {
        mix_->VolumeMusic(mixVolume(volume));
        return;
    }
    int channel = channelOf(voice);
    if (channel >= 0) mix_->Volume(channel, mixVolume(volume));
}

// A paused voice still counts as playing. A sound that ended by itself keeps its table entry, so
// the mixer is asked.
bool SdlMixerDevice::IsPlaying(int voice) const {
    if (isMusicVoice(voice)) return mix_->PlayingMusic() != 0;
    int channel = channelOf(voice);
    return channel >= 0 && mix_->Playing(channel) != 0;
}

// Channel -1 means all channels; the music stream is not among them and needs its own call.
void SdlMixerDevice::PauseAll(bool paused) {
    if (paused) {
        mix_->Pause(-1);
        mix_->PauseMusic();
    } else {
        mix_->Resume(-1);
        mix_->ResumeMusic();
    }
}

}  // namespace plat
