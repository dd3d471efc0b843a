#include "core/GameManager.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "core/LocalFileTool.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "numbers/NumberText.h"

namespace {

std::atomic<int64_t> gManualLocalTime{0};
std::mutex gClockLock;
std::function<int64_t()> gLocalClock;

}  // namespace

GameManager::~GameManager() {
    if (_instance == this) _instance = nullptr;
}

// ---- local time stamps

void GameManager::SetLocalClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> lock(gClockLock);
    gLocalClock = std::move(clock);
}

void GameManager::SetManualLocalTime(int64_t seconds) {
    gManualLocalTime.store(seconds);
}

int32_t GameManager::LocalEpochSeconds() {
    int64_t seconds = 0;
    {
        std::lock_guard<std::mutex> lock(gClockLock);
        seconds = gLocalClock ? gLocalClock() : gManualLocalTime.load();
    }
    if (seconds > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (seconds < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(seconds);
}

std::string GameManager::HumanReadableFilesize(const BigInt& m) {
    return NumberText::HumanReadableFilesize(m);
}

std::string GameManager::TransformTimeToString(int32_t time) {
    return NumberText::TransformTimeToString(time);
}

// ---- levels

void GameManager::notify(LevelTypeChangeNotification type) {
    if (levelChanged) levelChanged(type);
}

void GameManager::setCurrentLevel(int32_t v) {
    _currentLevel = v;
    notify(LevelTypeChangeNotification::selfLevel);
}
void GameManager::setCurrenPriceLevel(int32_t v) {
    _currenPriceLevel = v;
    notify(LevelTypeChangeNotification::mainPriceLevel);
}
void GameManager::setSpeedLevel(int32_t v) {
    _speedLevel = v;
    notify(LevelTypeChangeNotification::mainSpeedLevel);
}
void GameManager::setEquipLevel(int32_t v) {
    _equipLevel = v;
    EquipDidUp();
}
void GameManager::setQueueUpLevel(int32_t v) {
    _queueUpLevel = v;
    notify(LevelTypeChangeNotification::addtionQueueLevel);
}
void GameManager::setCar_frequencyLevel(int32_t v) {
    _car_frequencyLevel = v;
    notify(LevelTypeChangeNotification::addtionFrequencyLevel);
}
void GameManager::setGifts_extra_priceLevel(int32_t v) {
    _gifts_extra_priceLevel = v;
    notify(LevelTypeChangeNotification::addtionDrinksLevel);
}
void GameManager::setStore_speed_extraLevel(int32_t v) {
    _store_speed_extraLevel = v;
    notify(LevelTypeChangeNotification::addtionStoreLevel);
}
void GameManager::setWc_speed_extraLevel(int32_t v) {
    _wc_speed_extraLevel = v;
    notify(LevelTypeChangeNotification::addtionWCLevel);
}
void GameManager::setManagerLevel(int32_t v) {
    _managerLevel = v;
    notify(LevelTypeChangeNotification::addtionManagerLevel);
}

void GameManager::SendMessageOfLevelUp(LevelTypeChangeNotification type) {
    notify(type);
}

void GameManager::EquipDidUp() {
    // The level tables re-select the equipment row inside this call, so the slot below is the new level's.
    notify(LevelTypeChangeNotification::mainEquipLevel);
    if (!once) return;  // still loading: the saved machine levels are already right
    const int64_t slot = static_cast<int64_t>(currentEquipLocation ? currentEquipLocation() : 0) - 1;
    if (slot < 0 || slot >= static_cast<int64_t>(kMachineStageCount) ||
        slot >= static_cast<int64_t>(MachineLevels.size()))
        return;
    MachineLevels[static_cast<std::size_t>(slot)] += 1;
    if (raiseMachineStage) raiseMachineStage(static_cast<int32_t>(slot / 3), static_cast<int32_t>(slot % 3));
}

int32_t GameManager::randomCarTypeNumber() {
    std::vector<int32_t> unlocked;
    for (auto [type, level] : defaletCarLevel)
        if (level > 0) unlocked.push_back(type);
    if (unlocked.empty()) {
        // Loading refuses such a state, so only a bad write in the game gets here; the first car type exists.
        eng::log::error("no car type is unlocked");
        return 0;
    }
    const int i = engine().random().Range(0, static_cast<int>(unlocked.size()));
    return unlocked[static_cast<std::size_t>(i)];
}

// ---- save file

std::string GameManager::dataDir() const {
    return engine().app().persistentDataPath();
}

SaveData GameManager::toSaveData(int32_t quitStamp) const {
    SaveData d;
    d.senceLevel = senceLevel;
    d.currentExp = currentExp;
    d.currentLevel = _currentLevel;
    d.currenPriceLevel = _currenPriceLevel;
    d.speedLevel = _speedLevel;
    d.equipLevel = _equipLevel;
    d.lineUpCount = lineUpCount;
    d.EquipConut = EquipConut;
    d.currentMoney = currentMoney;
    d.currentDiamond = currentDiamond;
    d.CarLevelInfo = defaletCarLevel;
    d.queueUpLevel = _queueUpLevel;
    d.car_frequencyLevel = _car_frequencyLevel;
    d.gifts_extra_priceLevel = _gifts_extra_priceLevel;
    d.store_speed_extraLevel = _store_speed_extraLevel;
    d.wc_speed_extraLevel = _wc_speed_extraLevel;
    d.managerLevel = _managerLevel;
    d.isFirstLoad = isFirstLoad;
    d.TodayIsRolling = TodayIsRolling;
    d.isPraised = isPraised;
    d.MachineLevels = MachineLevels;
    d.lastQuitTime = quitStamp;
    d.LastFetchFreeDiamondTime = LastFetchFreeDiamondTime;
    d.guildIndex = guildIndex;
    return d;
}

void GameManager::applySaveData(const SaveData& d) {
    senceLevel = d.senceLevel;
    currentExp = d.currentExp;
    setCurrentLevel(d.currentLevel);
    setCurrenPriceLevel(d.currenPriceLevel);
    setSpeedLevel(d.speedLevel);
    setEquipLevel(d.equipLevel);
    lineUpCount = d.lineUpCount;
    EquipConut = d.EquipConut;
    currentMoney = d.currentMoney;
    currentDiamond = d.currentDiamond;
    defaletCarLevel = d.CarLevelInfo;
    setQueueUpLevel(d.queueUpLevel);
    setCar_frequencyLevel(d.car_frequencyLevel);
    setGifts_extra_priceLevel(d.gifts_extra_priceLevel);
    setStore_speed_extraLevel(d.store_speed_extraLevel);
    setWc_speed_extraLevel(d.wc_speed_extraLevel);
    setManagerLevel(d.managerLevel);
    lastQuitTime = d.lastQuitTime;
    isFirstLoad = d.isFirstLoad;
    MachineLevels = d.MachineLevels;
    isPraised = d.isPraised;
    TodayIsRolling = d.TodayIsRolling;
    if (d.LastFetchFreeDiamondTime) LastFetchFreeDiamondTime = *d.LastFetchFreeDiamondTime;
    guildIndex = d.guildIndex;
}

void GameManager::load(const std::string& dir) {
    LocalFileTool& files = *LocalFileTool::instance();
    const std::string backupName = std::string(kSaveFileName) + ".bak";
    const std::string damagedTag = "damaged-" + std::to_string(LocalEpochSeconds());

    // Reads one of the two save files; a damaged one is moved aside first, so nothing ever writes over it.
    auto readSound = [&](const std::string& name) -> std::optional<SaveData> {
        auto r = files.ReadText(dir, name, kMaxSaveFileBytes);
        std::string problem;
        switch (r.status) {
            case LocalFileTool::ReadResult::Status::missing:
                return std::nullopt;
            case LocalFileTool::ReadResult::Status::unreadable:
                problem = std::string("cannot be read: ") + std::strerror(r.error);
                break;
            case LocalFileTool::ReadResult::Status::tooLarge:
                problem = "file too large";
                break;
            case LocalFileTool::ReadResult::Status::ok: {
                SaveParseResult parsed = ParseSaveText(r.text);
                if (parsed.ok()) return std::move(parsed.data);
                problem = parsed.error;
                break;
            }
        }
        if (loadReport_.problem.empty()) loadReport_.problem = name + ": " + problem;
        if (auto aside = files.KeepAside(dir, name, damagedTag)) {
            eng::log::errorf("save file {} is damaged ({}); kept it as {}", name, problem, *aside);
            loadReport_.keptAside.push_back(*aside);
        } else {
            eng::log::errorf("save file {} is damaged ({}) and cannot be moved aside", name, problem);
            if (name == kSaveFileName) saveBlocked_ = true;
        }
        return std::nullopt;
    };

    std::optional<SaveData> data = readSound(kSaveFileName);
    if (data) {
        loadReport_.source = LoadReport::Source::file;
    } else if ((data = readSound(backupName))) {
        loadReport_.source = LoadReport::Source::backup;
        eng::log::warnf("loaded the backup save {}", backupName);
    } else if (!loadReport_.problem.empty()) {
        eng::log::error("no sound save file; starting a new game");
    }
    if (saveBlocked_) eng::log::error("saving is off for this run so the damaged save file stays as it is");
    if (data) applySaveData(*data);
}

void GameManager::Awake() {
    _instance = this;
    senceLevel = 1;
    const std::string dir = dataDir();
    LocalFileTool::instance()->RemoveStaleTemporaries(dir, kSaveFileName);
    load(dir);
    once = true;
}

bool GameManager::saveInfo() {
    isFirstLoad = 1;
    sinceLastSave_ = 0;
    if (saveBlocked_) {
        eng::log::error("save skipped: the damaged save file could not be moved aside");
        return false;
    }
    const std::string text = SerializeSave(toSaveData(LocalEpochSeconds()));
    // Only write what the next start will accept; otherwise the last good file is worth more.
    if (SaveParseResult check = ParseSaveText(text); !check.ok()) {
        eng::log::errorf("save skipped: the game state does not make a sound save ({})", check.error);
        return false;
    }
    return LocalFileTool::instance()->CoverWriteCache(dataDir(), kSaveFileName, text);
}

void GameManager::Update() {
    sinceLastSave_ += engine().time().deltaTime;
    if (sinceLastSave_ >= kAutosaveSeconds) saveInfo();
}

void GameManager::OnApplicationFocus(bool) {
    saveInfo();
}

void GameManager::OnApplicationQuit() {
    saveInfo();
}

void GameManager::OnDestroy() {
    saveInfo();
    if (_instance == this) _instance = nullptr;
}
