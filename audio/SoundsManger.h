#pragma once
// The sound manager: effect sounds from one player pool per kind, the map music, the two volumes and the
// vibration switch. The volumes and the switch live in the preferences ("Sound", "Music", "Shake") so they
// survive restarts; nothing here goes into the save file.
//
// Scene data: mAsItem is the player every other player is copied from (the engine's default player when
// unset), mSource every clip of the game. Both are read by the creation hook; when mSource is still empty
// then, the hook fills it with the shipped set (LoadGameClips).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/SingleBehaviour.h"
#include "engine/Audio.h"

// The kinds of effect sound; each plays the clip named exactly like the kind.
enum class AudioSourceType : int32_t {
    Clicked_Sound = 0,
    Coin_Purchased_Sound = 1,
};

// Every kind in declaration order.
inline constexpr std::array<AudioSourceType, 2> kAudioSourceTypes = {AudioSourceType::Clicked_Sound,
                                                                     AudioSourceType::Coin_Purchased_Sound};

// The kind's name ("Clicked_Sound"); a value outside the enumeration reads as its number.
std::string AudioSourceTypeName(AudioSourceType type);

// One kind's pool of players. The pool starts with one player and only grows.
class GoAudioInfo {
  public:
    GoAudioInfo(AudioSourceType type, eng::AudioSource* player, std::shared_ptr<const eng::AudioClip> clip);

    AudioSourceType mType;
    std::vector<eng::Ref<eng::AudioSource>> mPlayers;
    std::shared_ptr<const eng::AudioClip> mRes;
    eng::Ref<eng::AudioSource> mPlayerItem;  // the first player; plain plays always use it

    // The first player that is silent, or a new copy of the first player added to the pool.
    eng::AudioSource* GetFreePlayer();
    void SeStVolum(float value);
    // A plain play restarts mPlayerItem (cutting off its sound); a stand-alone play lets sounds overlap.
    void Play(bool standAlone);
};

class SoundsManger : public SingleBehaviour<SoundsManger> {
  public:
    // Where the game's clips are packaged: resource path = kClipFolder + clip name.
    static constexpr std::string_view kClipFolder = "sounds/";
    static constexpr std::string_view kMusicPrefix = "Background_Music_";
    static constexpr int32_t kMapCount = 4;

    // Every effect clip and the music of every map, from kClipFolder; missing ones are left out (the audio
    // system has logged them). Effects are decoded here; the tracks are streamed, so a track's file is only
    // opened when its map's music starts, and only the playing one is held open.
    static std::vector<std::shared_ptr<const eng::AudioClip>> LoadGameClips(eng::AudioSystem& audio);

    bool _shake = true;
    eng::Ref<eng::AudioSource> mAsItem;
    std::vector<std::shared_ptr<const eng::AudioClip>> mSource;
    std::map<std::string, std::shared_ptr<const eng::AudioClip>> mDic;
    std::map<AudioSourceType, GoAudioInfo> mPlayers;
    eng::Ref<eng::AudioSource> mMusicAdSource;

    // Effect volume: the stored "Sound" value, 1 when absent. Writing sets every effect player and stores.
    float SoundsVolum() const;
    void setSoundsVolum(float value);
    // Music volume: the stored "Music" value, 1 when absent. Writing sets the music player (if there is
    // one yet) and stores.
    float MusicVolum() const;
    void setMusicVolum(float value);
    bool shake() const { return _shake; }
    void setShake(bool on);

    void PlaySound(AudioSourceType _type, bool standAlone);
    // Starts the looping music "Background_Music_<mapId>"; without such a clip the music playing goes on.
    void PlayMusic(int32_t mapId);
    // One short vibration when vibration is on.
    void Shake();
    // The settings screens' entry points; volumes outside 0..1 are ignored.
    void SetSoundsValue(float value);
    void SetMusicValue(float value);
    void SetShake(bool on);

  protected:
    void Awake() override;

  private:
    eng::AudioSource* newPlayer(const std::string& name);
};
