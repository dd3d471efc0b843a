#pragma once
// Application services: data directory, quit, target frame rate, scene loading, vibration, web
// addresses, and quitting on a termination signal.
#include <functional>
#include <string>

namespace eng {

class Engine;

class Application {
  public:
    using UrlOpener = std::function<bool(const std::string& url)>;

    Application(Engine& engine, std::string dataDir);

    const std::string& persistentDataPath() const { return dataDir_; }
    // Quit as the platform would: the quit notifications run (the game saves), then the loop ends.
    void Quit();
    int targetFrameRate() const;
    void setTargetFrameRate(int fps);
    // Replaces the scene at the end of this frame; false when no scene has that name.
    bool LoadScene(const std::string& name);
    // One short vibration of the device (or a log line where there is none).
    void Vibrate();
    bool isMobilePlatform() const;

    // Opens a web address with the opener the program installed; false (logged) without one or
    // when the opener refuses it.
    bool OpenURL(const std::string& url);
    void setUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

    // SIGINT and SIGTERM only raise a flag (nothing else is safe in a signal handler); the program's
    // loop polls QuitSignalled() and then quits through Quit() like any other quit.
    static void InstallQuitSignals();
    static bool QuitSignalled();
    static void ClearQuitSignal();  // tests

  private:
    Engine& engine_;
    std::string dataDir_;
    UrlOpener urlOpener_;
};

}  // namespace eng
