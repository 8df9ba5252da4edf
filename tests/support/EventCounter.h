// Counts the events of the given types that a widget gets, for as long as
// the counter lives.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <initializer_list>
#include <vector>

class EventCounter : public QObject {
public:
    EventCounter(QWidget* widget, std::initializer_list<QEvent::Type> types) : types_(types)
    {
        widget->installEventFilter(this);
    }
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        for (QEvent::Type t : types_)
            if (event->type() == t)
                ++events;
        return false;
    }

private:
    std::vector<QEvent::Type> types_;
};
