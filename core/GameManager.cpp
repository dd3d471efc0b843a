#include "core/GameManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "core/LocalFileTool.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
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

int64_t GameManager::LocalCalendarSeconds() {
    std::lock_guard<std::mutex> lock(gClockLock);
    return gLocalClock ? gLocalClock() : gManualLocalTime.load();
}

int64_t GameManager::EpochZoneOffset() {
    std::time_t epoch = 0;
    std::tm tm{};
    if (!localtime_r(&epoch, &tm)) return 0;
    return tm.tm_gmtoff;
}

int32_t GameManager::LocalEpochSeconds() {
    const int64_t seconds = LocalCalendarSeconds() - EpochZoneOffset();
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
    // A stage has three levels; an equipment level past them (an edited save) raises nothing further.
    if (MachineLevels[static_cast<std::size_t>(slot)] >= kMaxMachineStageLevel) return;
    MachineLevels[static_cast<std::size_t>(slot)] += 1;
    if (raiseMachineStage) raiseMachineStage(static_cast<int32_t>(slot / 3), static_cast<int32_t>(slot % 3));
}

int32_t GameManager::HighestTableLevel(LevelTable table, std::size_t rows) {
    // Level L reads row L - 1, and only while L is below the row count.
    const auto below = static_cast<int64_t>(std::min<std::size_t>(rows, kMaxLevel));
    const int64_t highest = table == LevelTable::exp ? below : below - 1;
    return static_cast<int32_t>(std::max<int64_t>(highest, 0));
}

void GameManager::holdLevelsToTable(LevelTable table, std::size_t rows) {
    const int32_t highest = HighestTableLevel(table, rows);
    if (highest < 1) return;  // a table that did not load holds nothing back
    struct Level {
        const char* key;
        int32_t* field;
    };
    std::vector<Level> levels;
    switch (table) {
        case LevelTable::main:
            levels = {{"currenPriceLevel", &_currenPriceLevel},
                      {"speedLevel", &_speedLevel},
                      {"equipLevel", &_equipLevel}};
            break;
        case LevelTable::secondary:
            levels = {{"queueUpLevel", &_queueUpLevel},
                      {"car_frequencyLevel", &_car_frequencyLevel},
                      {"gifts_extra_priceLevel", &_gifts_extra_priceLevel},
                      {"store_speed_extraLevel", &_store_speed_extraLevel},
                      {"wc_speed_extraLevel", &_wc_speed_extraLevel},
                      {"managerLevel", &_managerLevel}};
            break;
        case LevelTable::exp:
            levels = {{"currentLevel", &_currentLevel}};
            break;
    }
    std::string held;
    for (const Level& l : levels) {
        if (*l.field <= highest) continue;
        const std::string line = fmt::format("{} {} held at {}", l.key, *l.field, highest);
        loadReport_.heldLevels.push_back(line);
        held += (held.empty() ? "" : ", ") + line;
        *l.field = highest;
    }
    if (!held.empty()) eng::log::warnf("save: levels past the end of their table: {}", held);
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

namespace {

// Reads that fail although the file is there (EIO, EMFILE, EACCES) are tried again before the game gives up.
constexpr int kReadAttempts = 3;
constexpr std::chrono::milliseconds kReadRetryPause{20};

std::string contentTag(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a: the same bytes always get the same name
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return fmt::format("{:016x}", h);
}

}  // namespace

void GameManager::tellPlayer(const std::string& text) {
    pendingNotices_.push_back(text);
}

void GameManager::load(const std::string& dir) {
    LocalFileTool& files = *LocalFileTool::instance();
    const std::string backupName = std::string(kSaveFileName) + ".bak";
    const int32_t now = LocalEpochSeconds();
    const std::string damagedTag = "damaged-" + std::to_string(now);
    bool unreadable = false;

    // Reads one of the two save files. Only content that is not a save is damage: such a file is moved aside
    // first, so nothing ever writes over it. A file that cannot be read is left exactly where it is.
    auto readSound = [&](const std::string& name) -> std::optional<SaveData> {
        LocalFileTool::ReadResult r;
        for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(kReadRetryPause * attempt);
            r = files.ReadText(dir, name, kMaxSaveFileBytes);
            if (r.status != LocalFileTool::ReadResult::Status::unreadable) break;
        }
        std::string problem;
        switch (r.status) {
            case LocalFileTool::ReadResult::Status::missing:
                return std::nullopt;
            case LocalFileTool::ReadResult::Status::unreadable:
                eng::log::errorf("save file {} cannot be read ({}); it is left as it is", name,
                                 std::strerror(r.error));
                if (loadReport_.problem.empty())
                    loadReport_.problem = name + ": cannot be read: " + std::strerror(r.error);
                unreadable = true;
                return std::nullopt;
            case LocalFileTool::ReadResult::Status::tooLarge:
                problem = "file too large";
                break;
            case LocalFileTool::ReadResult::Status::ok: {
                SaveParseResult parsed = ParseSaveText(r.text, now);
                if (!parsed.ok()) {
                    problem = parsed.error;
                    break;
                }
                if (parsed.repaired()) {
                    for (auto& line : parsed.repairs) eng::log::warnf("save file {}: {}", name, line);
                    loadReport_.repairs = parsed.repairs;
                    // The file as it was stays beside the repaired game, once whatever the number of starts.
                    const std::string copy = name + ".unrepaired-" + contentTag(r.text);
                    if (files.KeepCopy(dir, copy, r.text)) loadReport_.keptAside.push_back(copy);
                }
                return std::move(parsed.data);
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
    } else if (!loadReport_.problem.empty() && !unreadable) {
        eng::log::error("no sound save file; starting a new game");
        // The player would otherwise find the progress gone without a word. (A file that cannot be moved
        // aside is told below, with saving off.) A game taken up from the backup says nothing: that is the
        // save before the last, a few seconds or one visit older, and the play goes on as the player left it.
        if (!saveBlocked_) tellPlayer("Saved game damaged: a new game was started");
    }
    if (unreadable) {
        // A save now would replace a file that may be perfectly good; the next start reads it again.
        saveBlocked_ = true;
        tellPlayer("Saved game unreadable: saving is off");
    } else if (saveBlocked_) {
        tellPlayer("Saved game damaged: saving is off");
    }
    if (saveBlocked_) eng::log::error("saving is off for this run so the save file stays as it is");
    loadReport_.savingOff = saveBlocked_;
    eng::Preferences& prefs = engine().prefs();
    stampRuleMarked_ = prefs.GetInt(kStampRuleKey, 0) == 1;
    if (data && !stampRuleMarked_) {
        // Written by an earlier build, which stamped calendar seconds: the same moments in today's stamps.
        const int64_t shift = EpochZoneOffset();
        auto moved = [shift](int32_t stamp) {
            return static_cast<int32_t>(std::clamp<int64_t>(int64_t(stamp) - shift, INT32_MIN, INT32_MAX));
        };
        data->lastQuitTime = moved(data->lastQuitTime);
        if (data->LastFetchFreeDiamondTime && *data->LastFetchFreeDiamondTime != 0)
            data->LastFetchFreeDiamondTime = moved(*data->LastFetchFreeDiamondTime);
    }
    if (data) applySaveData(*data);
}

void GameManager::Awake() {
    _instance = this;
    senceLevel = 1;
    const std::string dir = dataDir();
    LocalFileTool::instance()->RemoveStaleTemporaries(dir, kSaveFileName);
    load(dir);
    once = true;
    if (!saveBlocked_) startWriter();
}

void GameManager::startWriter() {
    // The writer's thread only touches the file tool and what it is handed, never this component.
    writer_ = std::make_unique<eng::BackgroundWriter>([dir = dataDir()](const std::string& info, bool flush) {
        return LocalFileTool::instance()->CoverWriteCache(dir, kSaveFileName, info, flush);
    });
    submittedTicket_ = settledTicket_ = 0;
}

SaveData GameManager::recordToSave(int32_t quitStamp) {
    SaveData data = toSaveData(quitStamp);
    // A state out of the file's ranges (an edited save, a value grown past its limit) is written repaired,
    // by the same table loading uses: saving never stops over one field.
    const std::vector<std::string> repairs = RepairSaveRanges(data);
    if (!repairs.empty() && !repairLogged_) {
        for (auto& line : repairs) eng::log::warnf("saving a repaired {}", line);
        repairLogged_ = true;
    }
    return data;
}

std::optional<uint64_t> GameManager::submitSave(bool flushToDisk, SaveData* written) {
    isFirstLoad = 1;
    sinceLastSave_ = 0;
    if (saveBlocked_) {
        if (!saveBlockedLogged_) eng::log::warn("save skipped: saving is off for this run");
        saveBlockedLogged_ = true;
        return std::nullopt;
    }
    const int32_t now = LocalEpochSeconds();
    SaveData data = recordToSave(now - std::clamp(unclaimedAwaySeconds, 0, std::max(now, 0)));
    std::string text = SerializeSave(data);
    if (written) *written = std::move(data);
    if (!writer_) startWriter();
    submittedTicket_ = writer_->Submit(std::move(text), flushToDisk);
    return submittedTicket_;
}

void GameManager::saveFinished(bool ok) {
    if (!ok && !saveFailureTold_) {
        tellPlayer("Could not save the game; retrying");
        saveFailureTold_ = true;
    }
    if (ok) saveFailureTold_ = false;  // a later failure is news again
    if (ok && !stampRuleMarked_) {
        // Only once a save with the new stamps is on disk, so the mark never runs ahead of the file.
        engine().prefs().SetInt(kStampRuleKey, 1);
        stampRuleMarked_ = true;
    }
}

void GameManager::settleSaves(bool wait) {
    if (!writer_ || settledTicket_ == submittedTicket_) return;  // nothing in flight: no lock a frame
    if (wait) writer_->WaitIdle();
    for (const auto& outcome : writer_->TakeOutcomes()) {
        saveFinished(outcome.ok);
        settledTicket_ = outcome.ticket;
    }
}

bool GameManager::queueSave(bool flushToDisk) {
    return submitSave(flushToDisk).has_value();
}

bool GameManager::saveInfo() {
    auto ticket = submitSave(true);
    if (!ticket) return false;
    const bool ok = writer_->Wait(*ticket);
    settleSaves(false);
    return ok;
}

void GameManager::Update() {
    // Headless runs are tests and tools: they take up every save's outcome on a fixed frame.
    settleSaves(engine().platform().headless());
    if (!pendingNotices_.empty() && showNotice) {
        for (auto& text : pendingNotices_) showNotice(text);
        pendingNotices_.clear();
    }
    sinceLastSave_ += engine().time().deltaTime;
    if (sinceLastSave_ >= kAutosaveSeconds) queueSave(!engine().platform().headless());
}

void GameManager::OnApplicationFocus(bool) {
    queueSave();
}

// Leaving the screen saves at once and waits for the disk: a phone may end the process in the background
// without a quit.
void GameManager::OnApplicationPause(bool paused) {
    if (paused) saveInfo();
}

void GameManager::OnApplicationQuit() {
    quitRecord_.reset();
    SaveData written;
    auto ticket = submitSave(true, &written);
    if (ticket && writer_->Wait(*ticket)) quitRecord_ = std::move(written);
    settleSaves(false);
}

void GameManager::OnDestroy() {
    // The scene ending right after a quit: the quit's save already holds everything, unless something
    // changed since (the stamp aside).
    const bool upToDate = quitRecord_ && recordToSave(quitRecord_->lastQuitTime) == *quitRecord_;
    if (!upToDate) saveInfo();
    settleSaves(true);
    writer_.reset();
    if (_instance == this) _instance = nullptr;
}
