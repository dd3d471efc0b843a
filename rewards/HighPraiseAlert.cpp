/*
 * Turns star presses into a stored choice and an animated panel, and a submit into a saved "rated"
 * mark. A press sets the stars and starts moving the background's edges; Update then steps that
 * movement frame by frame, and the hint line is worked out from the same state. The rating address
 * arrives separately: Awake starts the read, Update picks up the result, and SubmitButtonEvent
 * uses it for five stars.
 */
#include "rewards/HighPraiseAlert.h"

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "services/WebOpener.h"
#include "ui/UIManager.h"

std::string RatingAddressFromSettings(const std::string& json) {
    // With exceptions turned off, malformed text yields a discarded value instead of throwing. The
    // type checks below do the same job for get, which would throw on a url that is not a string.
    auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return {};
    auto rating = root.find("rating");
    if (rating == root.end() || !rating->is_object()) return {};
    auto url = rating->find("url");
    if (url == rating->end() || !url->is_string()) return {};
    return url->get<std::string>();
}

void HighPraiseAlert::Awake() {
    SlidingWindow::Awake();
    // A few hundred bytes, read in the background while the window comes up.
    settings_ = engine().resources().LoadAsync(kSettingsPath, engine().time().frameCount);
}

void HighPraiseAlert::OnOpen(UIType _type, std::any userData) {
    SlidingWindow::OnOpen(_type, std::move(userData));
    // Measured at the first opening and kept for later ones. A window 1280 high gives 1280 - 440 =
    // 840.
    if (!created_) {
        created_ = true;
        alertHeight = eng::RectTransform::Of(gameObject()).rect().h - kHeightMargin;
    }
}

void HighPraiseAlert::Close() {
    if (auto* f = infoField.get()) f->DeactivateInputField();
    SlidingWindow::Close();
}

void HighPraiseAlert::setStar(int32_t stars) {
    // Out-of-range counts are pulled in, 0 to 1 and 9 to 5, so showStars lights at least one star.
    _star = std::clamp(stars, 1, 5);
    showStars();
}

void HighPraiseAlert::showStars() {
    const std::array<eng::Button*, 5> stars = {OneStar.get(), TwoStar.get(), ThreeStar.get(), FourStar.get(),
                                               FiveStar.get()};
    for (int32_t k = 1; k <= 5; ++k)
        if (eng::Button* b = stars[size_t(k - 1)])
            if (auto* image = b->gameObject().GetComponent<eng::Image>())
                image->sprite = k <= _star ? kStarOnSprite : kStarOffSprite;
}

void HighPraiseAlert::starButton(int32_t k) {
    if (isClosing()) return;
    chosen_ = true;
    setStar(k);
    // The two factors cancel, so the speed equals the full height less the hidden height: 840 -
    // 660 = 180 units per second. Each edge has half of that to travel, 90 units, so the animation
    // lasts half a second whatever the window's height.
    speed = (alertHeight - kHiddenHeight) * 0.5f * 2.0f;
    startField(k < 5);
}

float HighPraiseAlert::topEdge() const {
    auto* bg = alertBg.get();
    return bg ? bg->offsetMax().y : 0.0f;
}

float HighPraiseAlert::bottomEdge() const {
    auto* bg = alertBg.get();
    return bg ? bg->offsetMin().y : 0.0f;
}

void HighPraiseAlert::setEdges(float top, float bottom) {
    auto* bg = alertBg.get();
    if (!bg) return;
    bg->setOffsetMax({bg->offsetMax().x, top});
    bg->setOffsetMin({bg->offsetMin().x, bottom});
}

void HighPraiseAlert::startField(bool show) {
    // One animation at a time: the newest choice wins (two at once would pull the edges both ways).
    field_ = show ? Field::showing : Field::dismissing;
    // Restarting the clock makes the step below run with no elapsed time. It moves nothing, but it
    // ends the animation at once when the edges are already there, as when going from three stars
    // to two.
    fieldTime_ = engine().time().time;
    // The field goes at once and comes back once the background has room for it.
    if (!show)
        if (auto* d = detailView.get()) d->gameObject().SetActive(false);
    stepField();
}

void HighPraiseAlert::stepField() {
    const double now = engine().time().time;
    const float dt = float(now - fieldTime_);
    fieldTime_ = now;
    float m = topEdge(), n = bottomEdge();
    // A window too small to have a feedback field has no animation to run: the edges go to their ends.
    const bool still = !(speed > 0);
    if (field_ == Field::showing) {
        // A frame's step can carry the edges past their end; the next step lands here and puts
        // them exactly on it before the field appears.
        if (m >= -kShownEdge || still) {
            setEdges(-kShownEdge, kShownEdge);
            field_ = Field::still;
            if (auto* d = detailView.get()) d->gameObject().SetActive(true);
            eng::log::infof("praise background shown: top {} bottom {}", -kShownEdge, kShownEdge);
            return;
        }
        m += dt * speed;
        n -= dt * speed;
        setEdges(m, n);
        eng::log::infof("praise background growing: top {} bottom {}", m, n);
    } else if (field_ == Field::dismissing) {
        // The hidden top edge, recovered from the speed: for 180 it is -90 - 220 = -310, which
        // leaves 660 of a 1280-high window.
        const float h = -0.5f * speed - kShownEdge;
        if (m <= h || still) {
            setEdges(h, -h);
            field_ = Field::still;
            eng::log::infof("praise background hidden: top {} bottom {} target {}", h, -h, h);
            return;
        }
        m -= dt * speed;
        n += dt * speed;
        setEdges(m, n);
        eng::log::infof("praise background shrinking: top {} bottom {} target {}", m, n, h);
    }
}

void HighPraiseAlert::Update() {
    if (settings_ && settings_->isDone()) {
        auto asset = settings_->asset();
        // Dropping the request makes this block run once per load.
        settings_.reset();
        ratingAddress_ = asset ? RatingAddressFromSettings(asset->text) : std::string();
        if (ratingAddress_.empty()) eng::log::error("rating window: the settings name no rating page");
    }
    if (field_ != Field::still) stepField();
    showHint();
}

void HighPraiseAlert::showHint() {
    eng::Text* hint = rateHint.get();
    if (!hint) return;
    const eng::Image* field = detailView.get();
    const bool fieldOut = field && field->gameObject().activeSelf();
    // The hint shares the middle with the feedback field, so it waits until the field is off and
    // the edges have stopped.
    const bool on = !fieldOut && field_ == Field::still;
    if (hint->gameObject().activeSelf() != on) hint->gameObject().SetActive(on);
    if (!on) return;
    const char* text = chosen_ && Star() == 5 ? kStoreHint : kChooseHint;
    if (hint->text != text) hint->text = text;
}

void HighPraiseAlert::SubmitButtonEvent() {
    if (isClosing()) return;
    if (Star() == 5) {
        if (!svc::IsSafeWebAddress(ratingAddress_))
            eng::log::error("rating window: the rating page in the settings is not a plain https address");
        else if (!engine().app().OpenURL(ratingAddress_))
            eng::log::error("rating window: the rating page could not be opened");
    }
    // Set for any number of stars, and also when the rating page could not be opened.
    if (GameManager* game = GameManager::_instance) game->isPraised = true;
    // The feedback has nowhere to go: it leaves with the window.
    if (auto* f = infoField.get()) f->setText("");
    if (UIManager* ui = UIManager::Instance()) ui->ShowNotice(kThanksNotice);
    Close();
}
