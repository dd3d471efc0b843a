#pragma once
// The game state: the one record of the player's progress and of the run-time flags several components share.
// It lives once in the main scene; everyone reaches it through GameManager::_instance and reads and writes
// its fields directly.
//
// Naming convention for the whole game: a field whose write has a side effect becomes a getter and a setter
// sharing the field's name as stem. The getter is the name itself, the setter is "set" followed by the name
// with its first letter in upper case, nothing else changed:
//     currentLevel()        / setCurrentLevel(v)
//     car_frequencyLevel()  / setCar_frequencyLevel(v)
//     CarLevelInfo()        / setCarLevelInfo(m)
// The stored value sits in a private field named by the stem with a leading underscore (_currentLevel), or
// with a trailing underscore where a leading one would be followed by a capital letter (FixingLevel_). Plain
// fields without side effects stay public fields.
//
// Saving: the whole state is written to the file "info" in the data directory when the application gains or
// loses focus, quits, when this component is destroyed, and after every 30 seconds of play. The frame only
// builds the text; a writer thread puts it on disk (the newest waiting save wins). Leaving the screen,
// quitting and the end of the scene wait until the save is on disk; quitting saves once (the destruction
// that follows a quit writes again only when something changed since). Loading happens once, in the
// creation hook. A file that is not a save at all is set aside and the backup (or a new game)
// is used; a save with fields out of range is repaired field by field (table in core/SaveFile.h) and a copy
// of it as it was is kept once; a file that cannot be read (after a few tries) is left alone and the run
// goes on with saving off. Levels past the end of their balance table are held to it as each table
// arrives. The player is told with a notice when saving is off, a save fails, or a damaged save (and no
// sound backup) left a new game.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/SaveFile.h"
#include "engine/AtomicFile.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "numbers/BigInt.h"

class SLMobManager;
class SLLevelManager;

class GameManager : public eng::Component {
  public:
    // The game state of the running main scene; empty before its creation hook and after it is destroyed.
    static inline GameManager* _instance = nullptr;

    ~GameManager() override;

    eng::Ref<SLMobManager> MobManager;      // set in the scene; no behaviour
    eng::Ref<SLLevelManager> LevelManager;  // the level tables, set in the scene

    int32_t senceLevel = 1;  // current map, from 1
    float timeRecord = 0;    // engine time of the last car spawn attempt
    BigInt currentExp;

    int32_t currentLevel() const { return _currentLevel; }
    void setCurrentLevel(int32_t v);
    int32_t currenPriceLevel() const { return _currenPriceLevel; }
    void setCurrenPriceLevel(int32_t v);
    int32_t speedLevel() const { return _speedLevel; }
    void setSpeedLevel(int32_t v);
    // Stores the level, then EquipDidUp.
    int32_t equipLevel() const { return _equipLevel; }
    void setEquipLevel(int32_t v);

    int32_t lineUpCount = 4;
    int32_t EquipConut = 1;  // multiplier of the offline income
    BigInt currentMoney;
    int32_t currentDiamond = 100;

    // Level of every car type, 0 = locked.
    std::map<int32_t, int32_t> defaletCarLevel{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0},
                                               {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};
    const std::map<int32_t, int32_t>& CarLevelInfo() const { return defaletCarLevel; }
    void setCarLevelInfo(std::map<int32_t, int32_t> levels) { defaletCarLevel = std::move(levels); }

    int32_t queueUpLevel() const { return _queueUpLevel; }
    void setQueueUpLevel(int32_t v);
    int32_t car_frequencyLevel() const { return _car_frequencyLevel; }
    void setCar_frequencyLevel(int32_t v);
    int32_t gifts_extra_priceLevel() const { return _gifts_extra_priceLevel; }
    void setGifts_extra_priceLevel(int32_t v);
    int32_t store_speed_extraLevel() const { return _store_speed_extraLevel; }
    void setStore_speed_extraLevel(int32_t v);
    int32_t wc_speed_extraLevel() const { return _wc_speed_extraLevel; }
    void setWc_speed_extraLevel(int32_t v);
    // 1 means no manager yet.
    int32_t managerLevel() const { return _managerLevel; }
    void setManagerLevel(int32_t v);

    std::vector<eng::Ref<eng::GameObject>> waitingList;
    std::vector<eng::Ref<eng::GameObject>> allStations;
    std::vector<eng::Ref<eng::GameObject>> avaliableStation;

    // The one listener of level changes; the level tables install theirs, replacing any other.
    levelChangeCallBack levelChanged;

    int32_t lastQuitTime = 0;  // local epoch seconds of the last save, as loaded at start
    // The time away that the welcome-back offer on screen pays for, while the player has not answered it.
    // Saves meanwhile stamp the quit time that much earlier, so a game ended with the offer still open
    // offers it again at the next start (grown by the new time away, within the manager's hours) instead of
    // losing it. 0 when no offer waits.
    int32_t unclaimedAwaySeconds = 0;
    int32_t isFirstLoad = 0;  // 1 once the state has been saved
    bool isStartDoubleIncome = false;
    DoubleIncomeType incomeType = DoubleIncomeType::none;
    // Raised when a double buff starts or ends; cars subscribe for their lifetime.
    eng::Event<> DoubleIncomCallBack;
    bool isCancelDoubleIncome = false;
    int32_t TodayFailedNumber = 0;
    int32_t TodaySuccessedNumber = 0;
    BigInt OriOfflineCoins;
    int32_t TodayClickNumber = 0;
    std::string TodayIsRolling;  // moment of the last lucky-wheel spin, empty when never spun
    int32_t LastFetchFreeDiamondTime = 0;
    // Raised on a screen tap; cars subscribe.
    eng::Event<> TouchScreenEvent;
    bool isPraised = false;
    // Entry 3 * machine + stage (0 fixing, 1 painting, 2 adding parts).
    // A new game has the fixing stage of machine 0 built.
    std::vector<int32_t> MachineLevels = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t guildIndex = 0;
    bool isGuilding = false;
    bool once = false;  // set when loading has finished

    // Wiring for EquipDidUp, set when the scene is built: the machine slot ("dev_location", 1 to 24, 0 when
    // the row is blank) of the current equipment row, and the machine controller's stage raise.
    std::function<int32_t()> currentEquipLocation;
    std::function<void(int32_t machine, int32_t stage)> raiseMachineStage;

    // Calls the listener without changing anything.
    void SendMessageOfLevelUp(LevelTypeChangeNotification type);
    // After an equipment level write: notifies, then (once loaded) raises the machine stage it opens.
    void EquipDidUp();
    // A car type for the next car, uniformly among the unlocked ones.
    int32_t randomCarTypeNumber();

    // Writes the whole state to the save file and waits until it is on disk; false when nothing was written.
    bool saveInfo();
    // Builds the save's text now and hands it to the writer thread, without waiting; false when saving is
    // off. What became of it is taken up by the next frame (a notice when it failed).
    bool queueSave(bool flushToDisk = true);
    // Takes up the saves the writer has finished; wait: first let every save handed over finish (headless
    // runs do, so that a failure is told on the same frame in every run).
    void settleSaves(bool wait);
    // What the file would hold if saved now, with lastQuitTime taken as given.
    SaveData toSaveData(int32_t quitStamp) const;
    // Applies a sound record in the loading order, levels through their setters.
    void applySaveData(const SaveData& data);

    // The three balance tables, by the levels that read their rows from them.
    enum class LevelTable { main, secondary, exp };
    // The highest level of each kind a table of that many rows gives the game: the price, speed and
    // equipment stop one short of the main table's last row (its "Max"), and so do the facility levels on
    // the secondary table; the player level goes one past the experience table's last row (the bar then
    // stays empty, the game's own end). 0 when the table has no rows to hold to.
    static int32_t HighestTableLevel(LevelTable table, std::size_t rows);
    // Holds the levels that read their row from the table, as a save brought them, to the table's highest
    // level (an edited save past the table would otherwise read blank rows: no queue, no price, no reward).
    // One log line names what was held. Fields only, no notification and no machine stage: the level tables
    // call this as each table arrives, before they select its rows.
    void holdLevelsToTable(LevelTable table, std::size_t rows);

    // How the start went, for logs and tests.
    struct LoadReport {
        enum class Source { fresh, file, backup };
        Source source = Source::fresh;
        std::vector<std::string> keptAside;   // names of damaged files moved out of the way, and copies
                                              // of repaired ones as they were
        std::string problem;                  // why the file was not used, empty when it was
        std::vector<std::string> repairs;     // fields of the loaded file that were repaired
        bool savingOff = false;               // a file could not be read (or set aside): nothing is saved
        std::vector<std::string> heldLevels;  // "queueUpLevel 30 held at 20", as the tables came in
    };
    const LoadReport& loadReport() const { return loadReport_; }

    // The periodic save; a headless run does not flush it to the disk (its quit save is flushed).
    static constexpr double kAutosaveSeconds = 30.0;

    // How the game tells the player about its saves (the scene wires the notices); messages wait here until
    // it is set and the first frame runs.
    std::function<void(const std::string& text)> showNotice;
    const std::vector<std::string>& pendingNotices() const { return pendingNotices_; }

    // The device's local clock. The app installs it (the local date and time now, as seconds counted as if
    // local time were UTC: UTC seconds plus the zone's offset now); until then, and in tests, it reads a time
    // that can be set.
    static void SetLocalClock(std::function<int64_t()> clock);
    static void SetManualLocalTime(int64_t seconds);
    // The local date and time now in those calendar seconds (for dates and "today").
    static int64_t LocalCalendarSeconds();
    // Local epoch seconds, the game's 32-bit time stamp: the local time now minus the local time of the start
    // of 1970 UTC, that is the calendar seconds minus the zone's offset on 1 January 1970 (saturated to 32
    // bits). Taken and read back on one device the zone's offsets cancel; what it adds is only that stamps
    // match other devices' in zones whose offset changed since 1970.
    static int32_t LocalEpochSeconds();
    // The zone's offset from UTC at the start of 1970, in seconds (+8 h in Shanghai, -5 h in New York).
    static int64_t EpochZoneOffset();
    // The preference that marks saves written with the stamps above. Saves of earlier builds counted stamps
    // as calendar seconds; without the mark, loaded stamps are moved by EpochZoneOffset() once.
    static constexpr const char* kStampRuleKey = "SaveStampRule";

    static std::string HumanReadableFilesize(const BigInt& m);
    std::string HumanReadableFilesize() const { return HumanReadableFilesize(currentMoney); }
    static std::string TransformTimeToString(int32_t time);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    void startWriter();
    // The record a save writes now, brought into the file's ranges.
    SaveData recordToSave(int32_t quitStamp);
    // Builds the text and hands it over; the writer's ticket, nothing when saving is off.
    std::optional<uint64_t> submitSave(bool flushToDisk, SaveData* written = nullptr);
    void saveFinished(bool ok);
    void notify(LevelTypeChangeNotification type);
    void load(const std::string& dir);
    void tellPlayer(const std::string& text);
    std::string dataDir() const;

    int32_t _currentLevel = 1;
    int32_t _currenPriceLevel = 1;
    int32_t _speedLevel = 1;
    int32_t _equipLevel = 1;
    int32_t _queueUpLevel = 1;
    int32_t _car_frequencyLevel = 1;
    int32_t _gifts_extra_priceLevel = 1;
    int32_t _store_speed_extraLevel = 1;
    int32_t _wc_speed_extraLevel = 1;
    int32_t _managerLevel = 1;

    LoadReport loadReport_;
    bool saveBlocked_ = false;  // a file could not be read or moved aside: never write over it
    bool saveBlockedLogged_ = false;
    bool repairLogged_ = false;
    bool saveFailureTold_ = false;
    bool stampRuleMarked_ = false;
    std::vector<std::string> pendingNotices_;
    double sinceLastSave_ = 0;
    std::unique_ptr<eng::BackgroundWriter> writer_;
    uint64_t submittedTicket_ = 0;        // the newest save handed to the writer
    uint64_t settledTicket_ = 0;          // the newest one whose outcome has been taken up
    std::optional<SaveData> quitRecord_;  // what the quit save put on disk
};
