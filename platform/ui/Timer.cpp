// Timers over QTimer, kept precise so that 10 ms really is 10 ms.
#include "Timer.h"

#include "platform/core/Error.h"
#include "ErrorBox.h"
#include "Form.h"

#include <QTimer>
#include <QWidget>

namespace platform {

// The client area, as the QTimer's parent, deletes it with its other children, so destroy a Timer
// before that widget.
Timer::Timer(Form& owner) : timer_(new QTimer(owner.Client()))
{
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [this] {
        if (onTimer_)
            RunTimerHandler(*timer_, onTimer_);
    });
}

Timer::~Timer() { delete timer_; }

void Timer::SetInterval(int milliseconds)
{
    timer_->setInterval(milliseconds);
}
int Timer::Interval() const { return timer_->interval(); }

void Timer::SetEnabled(bool enabled)
{
    // Calling start() on a running QTimer begins its interval anew, so enabling twice would delay
    // the next tick.
    if (enabled == timer_->isActive())
        return;
    if (enabled)
        timer_->start();
    else
        timer_->stop();
}

bool Timer::Enabled() const { return timer_->isActive(); }

// Looked up at each timeout; with an empty handler the timer still ticks.
void Timer::OnTimer(Handler handler) { onTimer_ = std::move(handler); }

}  // namespace platform
