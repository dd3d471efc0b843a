/*
 * Measures WAV and Ogg files, keeps clips by path and plays them through a device if there is one,
 * or by game time if not. GetClip finds, loads and measures a clip; AudioSystem::Play turns it
 * into a Voice, a plain value that AudioSource keeps and hands back to stop it, change its volume
 * or ask whether it is still playing. Clips requested before a device exists are loaded by
 * AttachDevice, after which RestartOnDevice can move a looping voice onto it.
 */
#include "engine/Audio.h"

#include <SDL_rwops.h>
#include <algorithm>
#include <cmath>

#include <cstring>
#include <vector>

#include "engine/AssetFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Resources.h"

namespace eng {

namespace {

// Puts the bytes together lowest first, whatever the host's byte order or the pointer's alignment:
// 44 AC 00 00 in hex gives 44100.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint64_t le64(const unsigned char* p) {
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

// Reads up to n bytes at an offset; the result is shorter when the file is.
std::vector<unsigned char> readAt(SDL_RWops* in, uint64_t offset, size_t n) {
    std::vector<unsigned char> buf(n);
    // A failed seek gives an empty result, which the callers' size checks treat like a file that
    // is too short.
    if (SDL_RWseek(in, Sint64(offset), RW_SEEK_SET) < 0) return {};
    size_t got = 0;
    while (got < n) {
        size_t step = SDL_RWread(in, buf.data() + got, 1, n - got);
        if (step == 0) break;
        got += step;
    }
    buf.resize(got);
    return buf;
}

// Walks the chunks until "data" and divides its size by the byte rate found in "fmt ", which
// therefore has to come first: 352800 bytes at 176400 bytes per second last 2 seconds.
std::optional<double> wavLength(SDL_RWops* in, uint64_t fileSize) {
    auto head = readAt(in, 0, 12);
    if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint32_t byteRate = 0;
    // Being 64 bits wide, it cannot wrap when a 32-bit chunk size is added, so each pass moves at
    // least 8 bytes forward.
    uint64_t pos = 12;
    while (pos + 8 <= fileSize) {
        auto ch = readAt(in, pos, 8);
        if (ch.size() < 8) break;
        uint64_t size = le32(ch.data() + 4);
        if (std::memcmp(ch.data(), "fmt ", 4) == 0) {
            auto fmt = readAt(in, pos + 8, 16);
            if (fmt.size() < 16) return std::nullopt;
            byteRate = le32(fmt.data() + 8);
        } else if (std::memcmp(ch.data(), "data", 4) == 0) {
            if (byteRate == 0) return std::nullopt;
            // Streamed recordings leave the size open (0 or all ones): the data runs to the file's end.
            uint64_t available = fileSize - (pos + 8);
            if (size == 0 || size > available) size = available;
            return double(size) / double(byteRate);
        }
        // A chunk with 5 bytes of content moves pos by 14: 8 for its header, 5 for the content and
        // 1 for padding.
        pos += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

constexpr size_t kOggHeader = 27;
// The header, up to 255 segment lengths and as many segments of up to 255 bytes each: 65307 bytes.
constexpr size_t kOggMaxPage = kOggHeader + 255 + 255 * 255;

std::optional<double> oggLength(SDL_RWops* in, uint64_t fileSize) {
    // The first page carries the stream's identification header alone.
    auto first = readAt(in, 0, kOggHeader + 255 + 64);
    if (first.size() < kOggHeader || std::memcmp(first.data(), "OggS", 4) != 0 || first[4] != 0)
        return std::nullopt;
    const uint32_t serial = le32(first.data() + 14);
    const size_t segments = first[26];
    const size_t body = kOggHeader + segments;
    // 19 bytes cover every field read below; the Vorbis rate ends at byte 16 and the Opus pre-skip
    // at byte 12.
    if (first.size() < body + 19) return std::nullopt;
    const unsigned char* packet = first.data() + body;
    double rate = 0;
    uint64_t preSkip = 0;
    if (packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0) {
        rate = le32(packet + 12);
    } else if (std::memcmp(packet, "OpusHead", 8) == 0) {
        rate = 48000;  // Opus positions always count 48 kHz samples
        preSkip = le16(packet + 10);
    } else {
        return std::nullopt;
    }
    if (rate <= 0) return std::nullopt;

    // The last page of the stream that ends a packet holds the position of the final sample.
    const uint64_t tailStart = fileSize > kOggMaxPage ? fileSize - kOggMaxPage : 0;
    auto tail = readAt(in, tailStart, size_t(fileSize - tailStart));
    // Searches backwards for the last matching page. The start is one past the last offset where a
    // whole header fits, because i drops before it is used: a tail of 100 bytes starts at 74 and
    // tests 73 first.
    for (size_t i = tail.size() >= kOggHeader ? tail.size() - kOggHeader + 1 : 0; i-- > 0;) {
        const unsigned char* p = tail.data() + i;
        // Matching the serial number passes over pages that belong to other streams in the same
        // file.
        if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || le32(p + 14) != serial) continue;
        uint64_t granule = le64(p + 6);
        // All ones means that no packet ends on this page, so an earlier page has to supply the
        // position.
        if (granule == ~uint64_t(0)) continue;
        if (granule < preSkip) return 0.0;
        // For Opus, a position of 96312 with a pre-skip of 312 leaves 96000 samples, or 2 seconds.
        return double(granule - preSkip) / rate;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> ReadClipLengthSeconds(const std::string& file) {
    SDL_RWops* in = OpenAsset(file);
    if (!in) return std::nullopt;
    std::optional<double> length;
    const Sint64 size = SDL_RWsize(in);
    // An unknown size is negative and leaves magic empty, so neither parser runs and the length
    // stays unset.
    auto magic = size >= 4 ? readAt(in, 0, 4) : std::vector<unsigned char>{};
    if (magic.size() == 4 && std::memcmp(magic.data(), "RIFF", 4) == 0)
        length = wavLength(in, uint64_t(size));
    if (magic.size() == 4 && std::memcmp(magic.data(), "OggS", 4) == 0)
        length = oggLength(in, uint64_t(size));
    SDL_RWclose(in);
    return length;
}

AudioSystem::AudioSystem(IAudioDevice* device, Resources& resources)
    : device_(device), resources_(resources) {
    if (!device_) log::info("audio: no sound device (yet), playing muted");
}

std::shared_ptr<const AudioClip> AudioSystem::GetClip(const std::string& path, ClipLoad load) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    std::shared_ptr<AudioClip> clip;
    auto file = resources_.FindFile(path);
    std::string ext = file ? FileExtension(*file) : std::string();
    if (!file) {
        log::errorf("audio: no sound at \"{}\"", path);
    } else if (ext != ".ogg" && ext != ".wav") {
        log::errorf("audio: \"{}\" is not a sound ({})", path, *file);
    } else {
        clip = std::make_shared<AudioClip>();
        clip->path = path;
        clip->file = *file;
        clip->name = path.substr(path.find_last_of('/') + 1);  // npos + 1 is 0: the whole path
        clip->load = load;
        // Without a device the handle stays -1 until AttachDevice loads the clip.
        if (device_) loadOnDevice(*clip);
        // The file's own header comes first and the device is asked only when that fails. If
        // neither can tell, the length stays 0 and a muted voice that does not loop is over as
        // soon as it starts.
        if (auto len = ReadClipLengthSeconds(*file)) {
            clip->lengthSeconds = *len;
        } else if (clip->deviceClip >= 0) {
            clip->lengthSeconds = device_->ClipLengthSeconds(clip->deviceClip);
        } else {
            log::warnf("audio: cannot tell the length of {}", *file);
        }
    }
    clips_[path] = clip;
    return clip;
}

void AudioSystem::loadOnDevice(AudioClip& clip) {
    clip.deviceClip =
        clip.load == ClipLoad::Streamed ? device_->LoadStream(clip.file) : device_->LoadClip(clip.file);
    if (clip.deviceClip < 0) log::errorf("audio: the device cannot load {}", clip.file);
}

bool AudioSystem::AttachDevice(IAudioDevice* device) {
    if (device_ || !device) return false;
    device_ = device;
    // The stored clips are changed in place, so players already holding one see its new device
    // handle.
    for (auto& [path, clip] : clips_)
        if (clip) loadOnDevice(*clip);
    return true;
}

AudioSystem::Voice AudioSystem::Play(const AudioClip& clip, float volume, bool loop, double nowSeconds) {
    Voice v;
    v.startSeconds = nowSeconds;
    v.lengthSeconds = clip.lengthSeconds;
    v.loop = loop;
    v.active = true;
    if (device_ && clip.deviceClip >= 0) {
        v.deviceVoice = device_->Play(clip.deviceClip, std::clamp(volume, 0.0f, 1.0f), loop);
        // A voice the device could not start is still timed, so the game carries on the same way.
        if (v.deviceVoice < 0) log::warnf("audio: the device could not play {}", clip.path);
    }
    return v;
}

void AudioSystem::Stop(Voice& voice) {
    if (voice.active && voice.deviceVoice >= 0 && device_) device_->Stop(voice.deviceVoice);
    // Clearing both fields means that a later Stop or SetVolume with this value no longer reaches
    // the device.
    voice.active = false;
    voice.deviceVoice = -1;
}

void AudioSystem::SetVolume(const Voice& voice, float volume) {
    if (voice.active && voice.deviceVoice >= 0 && device_)
        device_->SetVolume(voice.deviceVoice, std::clamp(volume, 0.0f, 1.0f));
}

bool AudioSystem::IsPlaying(const Voice& voice, double nowSeconds) const {
    if (!voice.active) return false;
    if (voice.deviceVoice >= 0 && device_) return device_->IsPlaying(voice.deviceVoice);
    // A muted voice started at 10 with a length of 2.5 counts as playing until game time 12.5.
    return voice.loop || nowSeconds < voice.startSeconds + voice.lengthSeconds;
}

void AudioSystem::PauseAll(bool paused) {
    if (device_) device_->PauseAll(paused);
}

double AudioSource::now() const {
    return engine().time().time;
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    // Compares pointers, so giving the same clip again does not interrupt it.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

bool AudioSource::SetClipByPath(const std::string& path) {
    setClip(engine().audio().GetClip(path));
    return clip_ != nullptr;
}

void AudioSource::setVolume(float v) {
    // clamp would return NaN unchanged, so it is turned into silence first.
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (voice_.active) engine().audio().SetVolume(voice_, volume_);
}

void AudioSource::setLoop(bool on) {
    if (on == loop_) return;
    loop_ = on;
    // The device is told about looping only when a voice starts, so the change needs a new voice;
    // loop_ is set beforehand because Play reads it.
    if (isPlaying()) Play();
}

void AudioSource::Play() {
    auto& audio = engine().audio();
    // A player keeps a single voice, so the old one is stopped before voice_ is overwritten and
    // its handle lost.
    audio.Stop(voice_);
    if (!clip_) {
        log::warnf("audio: {} has no clip to play", gameObject().name());
        return;
    }
    voice_ = audio.Play(*clip_, volume_, loop_, now());
}

void AudioSource::Stop() {
    if (voice_.active) engine().audio().Stop(voice_);
}

bool AudioSource::isPlaying() const {
    // A sound that runs out by itself leaves active set, so the system has to be asked as well.
    return voice_.active && engine().audio().IsPlaying(voice_, now());
}

double AudioSource::time() const {
    if (!isPlaying()) return 0;
    double elapsed = std::max(0.0, now() - voice_.startSeconds);
    if (voice_.lengthSeconds <= 0) return 0;
    // Ten seconds after the start, a 4-second clip is at 2 when looping; otherwise the position is
    // held at 4.
    return voice_.loop ? std::fmod(elapsed, voice_.lengthSeconds) : std::min(elapsed, voice_.lengthSeconds);
}

void AudioSource::RestartOnDevice() {
    // A voice with a device handle is already audible and is left alone. The clip needs its own
    // handle first, so this has an effect only after AttachDevice has loaded it.
    if (voice_.active && voice_.deviceVoice < 0 && voice_.loop && clip_ && clip_->deviceClip >= 0) Play();
}

void AudioSource::CopySettingsFrom(const AudioSource& other) {
    setClip(other.clip_);
    setVolume(other.volume_);
    // Assigned directly because setLoop would restart a clip that is still sounding.
    loop_ = other.loop_;
    playOnAwake = other.playOnAwake;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

// Does nothing if OnDisable has already stopped the voice, since Stop skips an inactive one.
void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace eng
