#pragma once

#include "functions/event_bus.h"
#include "tunnix_frame.h"

#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <memory>
#include <typeinfo>
#include <vector>

// Counts the publications of one topic while it lives.
class TopicCounter {
public:
    explicit TopicCounter(const QString& topic)
        : m_subscription(EventBus::instance().subscribe(topic, this, &TopicCounter::count))
    {
    }
    TopicCounter(const TopicCounter&) = delete;
    TopicCounter& operator=(const TopicCounter&) = delete;

    void count(const EventPayload&) { ++calls; }
    int calls = 0;

private:
    Subscription m_subscription;
};

// The real game root on a canvas as large as the view, so canvas points are viewport points and
// the world origin lies at (960, 525) while the camera stands at the origin.
class ScreensFrame {
public:
    static constexpr double titleSeconds = 2.1;

    TunnixFrame frame { std::make_unique<TunnixCamera>(), std::make_unique<TunnixWorld>() };
    QSizeF canvas { 1920.0, 1050.0 };

    // Loads the world and its title screen.
    ScreensFrame() { frame.step(0.0); }

    QImage render()
    {
        QImage image(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        frame.render(painter, canvas);
        return image;
    }

    // Plays the title to its end and carries out the switch to the main menu.
    void skipTitle()
    {
        frame.step(titleSeconds);
        frame.step(0.0);
    }

    static QPointF canvasOfWorld(double x, double y) { return { 960.0 + x, 525.0 + y }; }

    // A press at one canvas point released at another; drawn first so the game knows its canvas.
    void press(QPointF down, QPointF up)
    {
        render();
        frame.tapDown(down);
        frame.tapUp(up);
    }

    // The world's screens of exactly that class.
    template<typename Screen>
    std::vector<Screen*> screens() const
    {
        std::vector<Screen*> found;
        for (const auto& child : frame.world()->children()) {
            if (typeid(*child) == typeid(Screen))
                found.push_back(static_cast<Screen*>(child.get()));
        }
        return found;
    }

    // The direct children of a component that are of class T (or derive from it).
    template<typename T>
    static std::vector<T*> childrenOf(const Component& parent)
    {
        std::vector<T*> found;
        for (const auto& child : parent.children()) {
            if (auto* typed = dynamic_cast<T*>(child.get()))
                found.push_back(typed);
        }
        return found;
    }
};
