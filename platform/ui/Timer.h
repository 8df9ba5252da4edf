// A periodic timer whose event runs on the user-interface thread.
#pragma once

#include "Control.h"

class QTimer;

namespace platform {

class Form;

class Timer {
public:
    explicit Timer(Form& owner);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetInterval(int milliseconds);
    int Interval() const;
    void SetEnabled(bool enabled);
    bool Enabled() const;
    void OnTimer(Handler handler);

private:
    QTimer* timer_;
    Handler onTimer_;
};

}  // namespace platform
