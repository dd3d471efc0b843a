/*
 * Turns the text of an automation script into a list of commands, then plays that list against a
 * running engine as mouse, wheel and key input. Parsing checks spelling, argument counts and
 * ranges and stops at the first bad line; object paths are looked up only when their command runs.
 * Each frame the runner first finishes input begun earlier, then sits out a wait, then takes
 * commands until one ends its turn. File requests are queued during input and written before the
 * frame is presented. The first failure is kept with its script line and asks the engine to quit.
 */
#include "app/Automation.h"

#include <SDL.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <variant>

#include "app/Options.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/UISystem.h"

namespace app {

namespace {

// A finite decimal number from lo to hi: "nan", "inf", hexadecimal and anything out of range are refused.
bool parseNumber(const std::string& s, double& out, double lo, double hi) {
    if (s.empty() || s.size() > 32) return false;
    // std::from_chars would accept "inf" and "nan" by itself, so letters other than the exponent's
    // are turned away first.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != '.' && c != 'e' &&
            c != 'E')
            return false;
    // std::from_chars takes a leading minus but no leading plus, so "+2.5" is read from its second
    // character.
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(begin, end, out);
    // The end check refuses trailing characters, as in "1.5-". A number in range for a double but
    // outside lo to hi is still left in out, so callers must use out only on true.
    return ec == std::errc{} && p == end && std::isfinite(out) && out >= lo && out <= hi;
}

// Digits with an optional minus only: "+5" fails at once, "1.5" stops at the point and misses the
// end, and a value too large for 64 bits comes back as an error.
bool parseWhole(const std::string& s, int64_t& out, int64_t lo, int64_t hi) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end && out >= lo && out <= hi;
}

// A word of the script as a message quotes it: never more than a short line.
std::string clip(const std::string& word) {
    // A word of 41 characters or more keeps its first 37 and gains three dots, 40 in all.
    return word.size() <= 40 ? word : word.substr(0, 37) + "...";
}

std::string bound(double v) {
    return std::to_string(int64_t(v));  // every bound is a whole number
}

// The key's name as the input layer reports it (SDL's name in lower case); empty for no such key.
std::string canonicalKey(const std::string& name) {
    // Going from name to key code and back gives one spelling whatever case the script used:
    // "ESCAPE" and "escape" both become "escape".
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return {};
    std::string canonical = SDL_GetKeyName(key);
    for (char& c : canonical) c = char(std::tolower(static_cast<unsigned char>(c)));
    return canonical;
}

void collect(eng::GameObject& o, const std::string& path, std::vector<eng::GameObject*>& out) {
    // An inactive object cuts off its whole branch: its children are not visited.
    if (!o.activeInHierarchy()) return;
    std::string full = o.path();
    // The tail must start right after a slash: "Bar/button" matches "Canvas/Bar/button" but not
    // "Canvas/TopBar/button". The length test comes first because the subtractions after it would
    // wrap round for a shorter path.
    if (full == path ||
        (full.size() > path.size() && full.compare(full.size() - path.size(), path.size(), path) == 0 &&
         full[full.size() - path.size() - 1] == '/'))
        out.push_back(&o);
    for (auto& ch : o.children()) collect(*ch, path, out);
}

}  // namespace

// Each line is cut into words at white space, which also swallows the carriage return of a Windows
// line ending. Blank and comment-only lines yield no command but still count towards the line
// number. An error discards the commands parsed before it, and an empty script gives an empty
// list.
std::variant<std::vector<ScriptCommand>, ScriptError> ParseScript(const std::string& text) {
    using Kind = ScriptCommand::Kind;
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0];
        auto bad = [&](const std::string& why) { return ScriptError{lineNo, why}; };
        auto argc = w.size() - 1;
        const std::string coordRange =
            "a number from " + bound(-kMaxCoordinate) + " to " + bound(kMaxCoordinate);
        if (cmd == "wait") {
            // Two characters is the least that leaves a number in front of the unit: "30f" splits
            // into "30" and 'f'.
            if (argc != 1 || w[1].size() < 2) return bad("wait takes one argument like 30f or 1.5s");
            std::string num = w[1].substr(0, w[1].size() - 1);
            char unit = w[1].back();
            if (unit == 'f') {
                int64_t n;
                if (!parseWhole(num, n, 0, kMaxFrames))
                    return bad("wait: frames must be a whole number from 0 to " + std::to_string(kMaxFrames) +
                               ", not '" + clip(w[1]) + "'");
                c.kind = Kind::WaitFrames;
                c.number = double(n);
            } else if (unit == 's') {
                if (!parseNumber(num, c.number, 0, kMaxWaitSeconds))
                    return bad("wait: seconds must be a number from 0 to " + bound(kMaxWaitSeconds) +
                               ", not '" + clip(w[1]) + "'");
                c.kind = Kind::WaitSeconds;
            } else {
                return bad("wait: unit must be f (frames) or s (seconds)");
            }
        } else if (cmd == "tap" || cmd == "tap?") {
            if (argc != 1) return bad(cmd + " takes one object path");
            c.kind = cmd == "tap" ? Kind::Tap : Kind::TapIfActive;
            // Only the word count is checked here. The object may not exist until the script is
            // under way, so a wrong path shows up when the tap runs.
            c.text = w[1];
        } else if (cmd == "tap-at") {
            double x, y;
            if (argc != 2) return bad("tap-at takes x and y");
            if (!parseNumber(w[1], x, -kMaxCoordinate, kMaxCoordinate) ||
                !parseNumber(w[2], y, -kMaxCoordinate, kMaxCoordinate))
                return bad("tap-at: x and y must each be " + coordRange);
            c.kind = Kind::TapAt;
            c.from = {float(x), float(y)};
        } else if (cmd == "drag") {
            double v[4];
            int64_t n;
            if (argc != 5) return bad("drag takes x1 y1 x2 y2 frames");
            for (int i = 0; i < 4; ++i)
                if (!parseNumber(w[size_t(i) + 1], v[i], -kMaxCoordinate, kMaxCoordinate))
                    return bad("drag: coordinate '" + clip(w[size_t(i) + 1]) + "' must be " + coordRange);
            // At least one frame is required: the runner divides by this count, and it lets go of
            // the button only after a drag step brings the count down to zero.
            if (!parseWhole(w[5], n, 1, kMaxDragFrames))
                return bad("drag: frames must be a whole number from 1 to " + std::to_string(kMaxDragFrames));
            c.kind = Kind::Drag;
            c.from = {float(v[0]), float(v[1])};
            c.to = {float(v[2]), float(v[3])};
            c.frames = int(n);
        } else if (cmd == "wheel") {
            if (argc != 1 || !parseNumber(w[1], c.number, -kMaxWheel, kMaxWheel))
                return bad("wheel takes one number from " + bound(-kMaxWheel) + " to " + bound(kMaxWheel));
            c.kind = Kind::Wheel;
        } else if (cmd == "key") {
            if (argc != 1) return bad("key takes one key name");
            c.kind = Kind::Key;
            // Stored in the input layer's spelling. It must not be empty, because the runner takes
            // an empty pending key to mean that no key is held.
            c.text = canonicalKey(w[1]);
            if (c.text.empty()) return bad("key: no key is named '" + clip(w[1]) + "'");
        } else if (cmd == "screenshot" || cmd == "snapshot") {
            if (argc != 1) return bad(cmd + " takes one file name");
            c.kind = cmd == "screenshot" ? Kind::Screenshot : Kind::Snapshot;
            c.text = w[1];
        } else if (cmd == "quit") {
            if (argc != 0) return bad("quit takes no argument");
            c.kind = Kind::Quit;
        } else {
            return bad("unknown command '" + clip(cmd) + "'");
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<eng::GameObject*> MatchObjects(eng::Engine& engine, const std::string& path) {
    std::vector<eng::GameObject*> out;
    for (auto& root : engine.scene().roots()) collect(*root, path, out);
    return out;
}

ScriptRunner::ScriptRunner(eng::Engine& engine, std::vector<ScriptCommand> commands)
    : engine_(engine), commands_(std::move(commands)) {}

eng::Vec2 ScriptRunner::canvasToScreen(eng::Vec2 ref) const {
    return engine_.ui().CanvasToScreen(ref);
}

// OnFrameInput returns at once when failure_ is set, so no later command runs and this message is
// not overwritten.
void ScriptRunner::fail(const ScriptCommand& c, std::string message) {
    failure_ = ScriptError{c.line, std::move(message)};
    engine_.RequestQuit();
}

// The order of the steps spreads one gesture over several frames. A tap pressed on frame 10 is
// released on frame 11, and the command after it is read on frame 12.
void ScriptRunner::OnFrameInput(eng::Input& input) {
    if (failure_) return;
    // Input begun on earlier frames finishes first.
    if (pendingRelease_) {
        // The pointer is put back at the script's position before the button goes up, so the
        // release lands where the press or the drag ended.
        input.FeedMouseMove(pointer_);
        input.FeedMouseButton(0, false);
        pendingRelease_ = false;
        return;
    }
    // Unlike a mouse release, a key release does not use up the frame: the next command may run
    // straight after it, so two key lines in a row press on consecutive frames.
    if (!pendingKeyUp_.empty()) {
        input.FeedKey(pendingKeyUp_, false);
        pendingKeyUp_.clear();
    }
    if (dragFramesLeft_ > 0) {
        --dragFramesLeft_;
        // The count is lowered first, so the steps of a 4-frame drag fall at 0.25, 0.5, 0.75 and
        // exactly 1. The button is released on the frame after the last step.
        float t = 1.0f - float(dragFramesLeft_) / float(dragFramesTotal_);
        pointer_ = eng::lerp(dragFrom_, dragTo_, t);
        input.FeedMouseMove(pointer_);
        if (dragFramesLeft_ == 0) pendingRelease_ = true;
        return;
    }
    const int64_t frame = engine_.time().frameCount + 1;  // the frame about to run
    // A negative value means no wait is set. A "wait 30f" read on frame 100 stores 130, so frames
    // 101 to 129 return here and the next command runs on frame 130.
    if (waitUntilFrame_ >= 0) {
        if (frame < waitUntilFrame_) return;
        waitUntilFrame_ = -1;
    }
    if (waitUntilTime_ >= 0) {
        // Game time of the frame about to run is not known yet; wait until the last frame reached it.
        if (engine_.time().time + 1e-9 < waitUntilTime_) return;
        waitUntilTime_ = -1;
    }
    using Kind = ScriptCommand::Kind;
    // Commands that feed input, start a wait above zero or quit return and so end the frame's
    // turn; the others fall through to the next command. next_ moves on before the command runs,
    // so a later frame resumes after it.
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_++];
        switch (c.kind) {
            case Kind::WaitFrames:
                waitUntilFrame_ = frame + int64_t(c.number);
                if (c.number > 0) return;
                waitUntilFrame_ = -1;
                break;
            case Kind::WaitSeconds:
                waitUntilTime_ = engine_.time().time + c.number;
                if (c.number > 0) return;
                waitUntilTime_ = -1;
                break;
            case Kind::Tap:
            case Kind::TapIfActive: {
                auto found = MatchObjects(engine_, c.text);
                if (found.empty() && c.kind == Kind::TapIfActive) break;  // not there now: nothing to do
                if (found.empty()) return fail(c, "tap: no active object matches '" + c.text + "'");
                if (found.size() > 1) {
                    std::string names;
                    // An ambiguous path fails for both kinds of tap, and the message lists the
                    // full paths so the script can be given a longer one.
                    for (auto* o : found) names += (names.empty() ? "" : ", ") + o->path();
                    return fail(c, "tap: " + std::to_string(found.size()) + " objects match '" + c.text +
                                       "': " + names);
                }
                auto centre = engine_.ui().ScreenCenter(found[0]);
                if (!centre && c.kind == Kind::TapIfActive) break;
                if (!centre) return fail(c, "tap: '" + c.text + "' has no place on the screen");
                pointer_ = *centre;
                input.FeedMouseMove(pointer_);
                input.FeedMouseButton(0, true);
                pendingRelease_ = true;
                return;
            }
            case Kind::TapAt:
                pointer_ = canvasToScreen(c.from);
                input.FeedMouseMove(pointer_);
                input.FeedMouseButton(0, true);
                pendingRelease_ = true;
                return;
            case Kind::Drag:
                // Both ends are converted once, at the start, and the steps between them are
                // interpolated in screen coordinates.
                dragFrom_ = canvasToScreen(c.from);
                dragTo_ = canvasToScreen(c.to);
                pointer_ = dragFrom_;
                dragFramesTotal_ = dragFramesLeft_ = c.frames;
                input.FeedMouseMove(pointer_);
                input.FeedMouseButton(0, true);
                return;
            case Kind::Wheel:
                input.FeedWheel(float(c.number));
                return;
            case Kind::Key:
                input.FeedKey(c.text, true);
                pendingKeyUp_ = c.text;
                return;
            case Kind::Screenshot:
                // Queued without ending the turn, so commands that follow in the same frame are
                // fed before the file is written.
                screenshots_.push_back({c.line, c.text});
                break;
            case Kind::Snapshot:
                snapshots_.push_back({c.line, c.text});
                break;
            case Kind::Quit:
                engine_.RequestQuit();
                return;
        }
    }
}

void ScriptRunner::OnBeforePresent() {
    // A file that cannot be written stops the run: whoever asked for it relies on it.
    auto failAt = [&](const FileRequest& r, const char* what) {
        // Only the first failure is reported, though the remaining files are still attempted. A
        // writer that was not set counts as a failed write, since calling an empty std::function
        // would throw.
        if (!failure_) failure_ = ScriptError{r.line, std::string("cannot write the ") + what + " " + r.file};
        engine_.RequestQuit();
    };
    for (auto& r : screenshots_)
        if (!writeScreenshot || !writeScreenshot(r.file)) failAt(r, "screenshot");
    for (auto& r : snapshots_)
        if (!writeSnapshot || !writeSnapshot(r.file)) failAt(r, "snapshot");
    // Emptied even after a failed write, so no request is tried twice and screenshotPending()
    // turns false again.
    screenshots_.clear();
    snapshots_.clear();
}

}  // namespace app
