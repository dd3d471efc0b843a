/*
 * Passes application requests straight to the Engine's time, input and platform objects and keeps
 * only the data directory and the URL opener itself. The quit flag stands apart from that: there
 * is one per process, shared by every instance, and it stays raised until ClearQuitSignal.
 */
#include "engine/Application.h"

#include <csignal>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace eng {

namespace {
// sig_atomic_t is written in one piece even if the handler interrupts a reader, and volatile makes
// each poll read it afresh.
volatile std::sig_atomic_t gQuitSignalled = 0;

extern "C" void onQuitSignal(int) {
    gQuitSignalled = 1;
}
}  // namespace

Application::Application(Engine& engine, std::string dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)) {}

void Application::Quit() {
    engine_.RequestQuit();
}

int Application::targetFrameRate() const {
    return engine_.time().targetFrameRate;
}

void Application::setTargetFrameRate(int fps) {
    engine_.time().targetFrameRate = fps;
}

bool Application::LoadScene(const std::string& name) {
    return engine_.LoadScene(name);
}

void Application::Vibrate() {
    engine_.platform().Vibrate();
}

bool Application::isMobilePlatform() const {
    return engine_.input().isMobilePlatform();
}

bool Application::OpenURL(const std::string& url) {
    if (!urlOpener_) {
        log::warn("no way to open web addresses here");
        return false;
    }
    return urlOpener_(url);
}

void Application::InstallQuitSignals() {
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    // Restartable system calls that the signal interrupts resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool Application::QuitSignalled() {
    return gQuitSignalled != 0;
}

void Application::ClearQuitSignal() {
    gQuitSignalled = 0;
}

}  // namespace eng
