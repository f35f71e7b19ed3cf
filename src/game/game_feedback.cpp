/*
 * Runs the heads-up extras around one game and turns its outcome into a record entry. The start
 * puts the items up, each frame gathers played time and greatest depth, and the end submits those
 * totals and may raise a banner. The items belong to the heads-up layer, so the pointers here are
 * only borrowed and may be null.
 */
#include "game/game_feedback.h"

#include "game/clock_alarm.h"
#include "game/controls_hint.h"
#include "game/game_component.h"
#include "game/heads_up_labels.h"
#include "game/record_banner.h"
#include "game/record_board.h"
#include "platform/sound_effects.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

void GameFeedback::gameStarted(GuITimerComponent* timeDisplay)
{
    m_alarm = putOnHeadsUpLayer(std::make_unique<ClockAlarm>(timeDisplay));
    m_labels = putOnHeadsUpLayer(std::make_unique<HeadsUpLabels>());
    if (!ControlsHint::shownThisRun()) {
        // Marked before the handoff, so the hint counts as shown even when no layer takes it.
        ControlsHint::markShown();
        m_hint = putOnHeadsUpLayer(std::make_unique<ControlsHint>());
    }
}

void GameFeedback::frame(double dt, double leftTime, double depth)
{
    if (m_ended)
        return;
    m_playedSeconds += dt;
    // A NaN or infinite depth is skipped, as an infinite one would stay the maximum for good.
    if (std::isfinite(depth))
        m_deepest = std::max(m_deepest, depth);
    if (m_alarm)
        m_alarm->show(leftTime);
    if (m_hint && m_hint->isDone())
        takeOffHeadsUpLayer(m_hint);
}

void GameFeedback::gameEnded(Ending ending)
{
    const bool reachedBottom = ending == Ending::reachedBottom;
    if (m_ended)
        return;
    // Set once: a second ending submits nothing, and later frames no longer add to the time or
    // depth.
    m_ended = true;
    SoundEffects::instance().play(reachedBottom ? SoundEffect::success : SoundEffect::timeOut);
    if (m_alarm)
        m_alarm->stop();
    Records::Result result;
    result.reachedBottom = reachedBottom;
    result.seconds = m_playedSeconds;
    // The deepest row the mole stood on or passed; reaching the bottom is row 100 whatever the
    // last frame showed.
    result.depth = reachedBottom ? Records::deepestRow : int(std::floor(std::min(m_deepest, double(Records::deepestRow))));
    Records& records = Records::instance();
    // submit runs before recordLine reads the same records, so the text is built from their state
    // after this result.
    showRecordLine(recordLine(records.submit(result), records));
}

void GameFeedback::showRecordLine(const QString& line)
{
    if (line.isEmpty())
        return;
    auto banner = std::make_unique<RecordBanner>(Vector2 { 960.0f, bannerY }, line);
    banner->setPriority(bannerPriority);
    m_banner = putOnHeadsUpLayer(std::move(banner));
}

QString GameFeedback::recordLine(const Records::News& news, const Records& records)
{
    QStringList beaten;
    if (news.fasterTime)
        beaten.append(RecordBoard::fastestText(records.fastestSeconds()));
    if (news.deeperDig)
        beaten.append(RecordBoard::depthText(records.greatestDepth()));
    if (beaten.isEmpty())
        return {};
    // With both records beaten, the time comes first and the depth follows after a comma.
    return QStringLiteral("신기록! ") + beaten.join(QStringLiteral(", "));
}

void GameFeedback::takeDown()
{
    // Each call also nulls its pointer and skips one already null, so a hint removed earlier or a
    // repeated takedown does no harm.
    takeOffHeadsUpLayer(m_alarm);
    takeOffHeadsUpLayer(m_labels);
    takeOffHeadsUpLayer(m_hint);
    takeOffHeadsUpLayer(m_banner);
}
