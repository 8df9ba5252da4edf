// The two widgets of a form that a screen reader sees in a way of their
// own: the client area, which offers the form's controls in screen order,
// and the notice, which is spoken when it shows but never drawn.
#pragma once

#include <QWidget>

namespace platform {

class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
};

class Notice : public QWidget {
public:
    using QWidget::QWidget;
};

}  // namespace platform
