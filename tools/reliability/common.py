"""Shared by the reliability tools: running the game headless and telling a sound save from a damaged one."""
import json
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAVE_KEYS = ["senceLevel", "currentExp", "currentLevel", "currenPriceLevel", "speedLevel", "equipLevel",
             "lineUpCount", "EquipConut", "currentMoney", "currentDiamond", "CarLevelInfo", "queueUpLevel",
             "car_frequencyLevel", "gifts_extra_priceLevel", "store_speed_extraLevel", "wc_speed_extraLevel",
             "managerLevel", "isFirstLoad", "TodayIsRolling", "isPraised", "MachineLevels", "lastQuitTime",
             "LastFetchFreeDiamondTime", "guildIndex"]


def game_env():
    return dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TZ=os.environ.get("TZ", "UTC"))


def sound_save(path):
    """The save's record when the file is one the game wrote whole (every key, nothing after it), else None."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
        text = raw.decode("utf-8")
        if not text.endswith("\n") or "\0" in text:
            return None
        record = json.loads(text)
    except (OSError, ValueError):
        return None
    if not isinstance(record, dict) or any(k not in record for k in SAVE_KEYS):
        return None
    return record


def damaged_names(data_dir):
    try:
        return sorted(n for n in os.listdir(data_dir) if ".damaged-" in n)
    except OSError:
        return []


def run_game(binary, data_dir, frames, seed=1, extra=(), timeout=120, prefix=()):
    cmd = list(prefix) + [binary, "--headless", "--frames", str(frames), "--seed", str(seed),
                          "--data-dir", data_dir] + list(extra)
    p = subprocess.run(cmd, env=game_env(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return p.returncode, p.stdout.decode("utf-8", "replace")
