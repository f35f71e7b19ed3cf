#pragma once

#include <QObject>
#include <functional>
#include <vector>

// Actions that run once after the next frame has been drawn, in the order registered. Actions
// registered while the queue runs wait for the frame after.
class AfterFrameActions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void add(std::function<void()> action) { m_pending.push_back(std::move(action)); }
    bool isEmpty() const { return m_pending.empty(); }

    // Connected to the frame signal of whatever draws the frames.
    void runFrameDone()
    {
        std::vector<std::function<void()>> due;
        due.swap(m_pending);
        for (auto& action : due)
            action();
    }

private:
    std::vector<std::function<void()>> m_pending;
};
