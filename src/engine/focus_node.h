#pragma once

#include <QPointer>
#include <QWidget>

// A keyboard focus handle: names the widget that should get the keyboard, and can ask for it.
// It does not own the widget; the widget's parent does, and the handle forgets a deleted widget
// by itself (QPointer).
class FocusNode {
public:
    void attach(QWidget* widget) { m_widget = widget; }
    void release() { m_widget = nullptr; }

    void requestFocus() const
    {
        if (m_widget)
            m_widget->setFocus(Qt::OtherFocusReason);
    }
    bool hasPrimaryFocus() const { return m_widget && m_widget->hasFocus(); }

private:
    QPointer<QWidget> m_widget;
};
