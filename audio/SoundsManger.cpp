/*
 * Plays the short effects and the music, and keeps their volumes and the vibration switch in the
 * preferences. Awake must run first: it indexes the clips by name and makes a player for the
 * effect types. PlaySound then finds its player by type, while PlayMusic finds its track by name
 * and uses one player of its own. The volume setters change the live players and the stored value
 * together.
 */
#include "audio/SoundsManger.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"

namespace {

constexpr const char* kSoundKey = "Sound";
constexpr const char* kMusicKey = "Music";
constexpr const char* kShakeKey = "Shake";

// A player as a copy of another one (its clip, volume and looping), as a child of parent. Without a
// template the engine's default player settings are used.
eng::AudioSource* copyPlayer(const eng::AudioSource* from, eng::GameObject& parent, const std::string& name) {
    eng::GameObject* obj = parent.scene().CreateObject(name, &parent);
    auto* player = obj->AddComponent<eng::AudioSource>();
    if (from) player->CopySettingsFrom(*from);
    return player;
}

// A stored volume as the players can use it: a hand-edited file may hold anything.
float storedVolume(const eng::Preferences& prefs, const char* key) {
    float v = prefs.GetFloat(key, 1.0f);
    // Without this test fmax would drop the NaN and return 0, turning a damaged entry into silence
    // instead of full volume.
    if (std::isnan(v)) return 1.0f;
    return std::fmin(1.0f, std::fmax(0.0f, v));
}

}  // namespace

// The text is also the clip's file name and its key in mDic, so a changed name here needs a clip
// of the same name.
std::string AudioSourceTypeName(AudioSourceType type) {
    switch (type) {
        case AudioSourceType::Clicked_Sound:
            return "Clicked_Sound";
        case AudioSourceType::Coin_Purchased_Sound:
            return "Coin_Purchased_Sound";
    }
    return std::to_string(static_cast<int32_t>(type));
}

GoAudioInfo::GoAudioInfo(AudioSourceType type, eng::AudioSource* player,
                         std::shared_ptr<const eng::AudioClip> clip)
    : mType(type), mPlayers{eng::Ref<eng::AudioSource>(player)}, mRes(clip), mPlayerItem(player) {
    // mRes took its own copy of the pointer in the initialiser list, so the parameter can be moved
    // from here.
    if (player) player->setClip(std::move(clip));
}

// Returns the first idle player, or grows the pool by a copy placed beside the main one. Three
// overlapping sounds thus end with three players, which later calls reuse. If there is no parent
// to hold a copy, the first player is returned although it is busy, and Play restarts it.
eng::AudioSource* GoAudioInfo::GetFreePlayer() {
    for (auto& p : mPlayers)
        if (p && !p->isPlaying()) return p.get();
    eng::AudioSource* first = mPlayers.empty() ? nullptr : mPlayers.front().get();
    eng::AudioSource* item = mPlayerItem.get();
    if (!first || !item || !item->gameObject().parent()) return first;
    eng::AudioSource* added = copyPlayer(first, *item->gameObject().parent(), AudioSourceTypeName(mType));
    mPlayers.emplace_back(added);
    return added;
}

void GoAudioInfo::SeStVolum(float value) {
    for (auto& p : mPlayers)
        if (p) p->setVolume(value);
}

void GoAudioInfo::Play(bool standAlone) {
    // A stand-alone sound may overlap earlier ones of its type; otherwise the main player is
    // restarted and cuts off its own last sound.
    eng::AudioSource* player = standAlone ? GetFreePlayer() : mPlayerItem.get();
    if (!player) return;
    player->Stop();
    player->Play();
    // The player's settings may come from a template that loops, so looping is switched off for
    // effects.
    player->setLoop(false);
}

std::vector<std::shared_ptr<const eng::AudioClip>> SoundsManger::LoadGameClips(eng::AudioSystem& audio) {
    std::vector<std::pair<std::string, eng::ClipLoad>> names;
    for (AudioSourceType t : kAudioSourceTypes)
        names.emplace_back(AudioSourceTypeName(t), eng::ClipLoad::Decoded);
    // The tracks are long and one plays at a time: each is read from its file while it plays.
    for (int32_t map = 1; map <= kMapCount; ++map)
        names.emplace_back(std::string(kMusicPrefix) + std::to_string(map), eng::ClipLoad::Streamed);
    std::vector<std::shared_ptr<const eng::AudioClip>> clips;
    // A clip that cannot be had is left out of the list here; its absence is noticed when it is
    // looked up by name.
    for (const auto& [name, load] : names)
        if (auto clip = audio.GetClip(std::string(kClipFolder) + name, load))
            clips.push_back(std::move(clip));
    return clips;
}

eng::AudioSource* SoundsManger::newPlayer(const std::string& name) {
    return copyPlayer(mAsItem.get(), gameObject(), name);
}

void SoundsManger::Awake() {
    SingleBehaviour<SoundsManger>::Awake();
    auto& prefs = engine().prefs();
    // Without a stored value _shake keeps its initial one; any stored number other than 1 means
    // off.
    if (prefs.HasKey(kShakeKey)) _shake = prefs.GetInt(kShakeKey, 1) == 1;

    // A scene that lists no clips gets the game's own set.
    if (mSource.empty()) mSource = LoadGameClips(engine().audio());
    for (const auto& clip : mSource) {
        if (!clip) continue;
        // Names must be unique; a second clip of one name is ignored rather than replacing the first.
        if (!mDic.emplace(clip->name, clip).second)
            eng::log::errorf("audio clip \"{}\" is in the list twice; the first one is used", clip->name);
    }

    const float volume = SoundsVolum();
    for (AudioSourceType type : kAudioSourceTypes) {
        const std::string name = AudioSourceTypeName(type);
        auto it = mDic.find(name);
        if (it == mDic.end()) {
            eng::log::error("enum " + name + "audio clip not found!");
            break;
        }
        eng::AudioSource* player = newPlayer(name);
        player->setVolume(volume);
        mPlayers.emplace(type, GoAudioInfo(type, player, it->second));
    }
}

float SoundsManger::SoundsVolum() const {
    return storedVolume(engine().prefs(), kSoundKey);
}

void SoundsManger::setSoundsVolum(float value) {
    for (auto& [type, info] : mPlayers) info.SeStVolum(value);
    engine().prefs().SetFloat(kSoundKey, value);
}

float SoundsManger::MusicVolum() const {
    return storedVolume(engine().prefs(), kMusicKey);
}

void SoundsManger::setMusicVolum(float value) {
    // Before the first PlayMusic there is no music player. The value is then only stored, and
    // PlayMusic reads it when it makes the player.
    if (mMusicAdSource) mMusicAdSource->setVolume(value);
    engine().prefs().SetFloat(kMusicKey, value);
}

void SoundsManger::setShake(bool on) {
    _shake = on;
    engine().prefs().SetInt(kShakeKey, on ? 1 : 0);
}

void SoundsManger::PlaySound(AudioSourceType _type, bool standAlone) {
    auto it = mPlayers.find(_type);
    if (it == mPlayers.end()) {
        eng::log::error("did not find sounds,_type :" + AudioSourceTypeName(_type));
        return;
    }
    it->second.Play(standAlone);
}

void SoundsManger::PlayMusic(int32_t mapId) {
    // Made on the first call and reused afterwards, so a new track takes the place of the old one.
    if (!mMusicAdSource) {
        eng::AudioSource* player = newPlayer("Music");
        player->setVolume(MusicVolum());
        mMusicAdSource = player;
    }
    const std::string name = std::string(kMusicPrefix) + std::to_string(mapId);
    auto it = mDic.find(name);
    // An unknown map returns before the player is touched, so the current track plays on.
    if (it == mDic.end()) {
        eng::log::error("did not find music,mapId :" + std::to_string(mapId));
        return;
    }
    eng::AudioSource& music = *mMusicAdSource;
    music.setClip(it->second);
    music.Stop();
    music.Play();
    music.setLoop(true);
}

void SoundsManger::Shake() {
    if (_shake) engine().app().Vibrate();
}

void SoundsManger::SetSoundsValue(float value) {
    // Values out of range are ignored, not clamped: 1.5 leaves the volume as it was. NaN fails
    // both comparisons and is ignored too.
    if (value >= 0.0f && value <= 1.0f) setSoundsVolum(value);
}

void SoundsManger::SetMusicValue(float value) {
    if (value >= 0.0f && value <= 1.0f) setMusicVolum(value);
}

void SoundsManger::SetShake(bool on) {
    setShake(on);
}
