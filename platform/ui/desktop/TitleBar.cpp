// The program's own title bar: the caption, a close button on the error box
// only, and a drag that moves the window.
#include "TitleBar.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

constexpr int ButtonWidth = 34;
constexpr int ButtonHeight = 24;
constexpr int ButtonGap = 2;
constexpr int EdgeGap = 4;
constexpr int CaptionGap = 10;

// The close button: a flat cross that gets a red square under the pointer
// and a darker one while pressed.
class CloseCross : public QAbstractButton {
public:
    explicit CloseCross(QWidget* parent) : QAbstractButton(parent)
    {
        setAttribute(Qt::WA_Hover);
        // The window system's buttons never take the keyboard from the
        // window's own controls; the program's menus close its windows by key.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(ButtonWidth, ButtonHeight);
        setAccessibleName(QStringLiteral("Schließen"));
        setToolTip(accessibleName());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool pressed = isDown();
        const bool hovered = underMouse();
        QColor ink = window()->isActiveWindow() ? QColor(40, 40, 40) : QColor(130, 130, 130);
        if (pressed || hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(pressed ? QColor(168, 38, 29) : QColor(217, 53, 42));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            ink = Qt::white;
        }
        QPen pen(ink, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QPointF c = QRectF(rect()).center();
        constexpr double half = 5.0;
        p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
        p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
    }
};

}  // namespace

TitleBar::TitleBar(QWidget* window, bool canClose) : QWidget(window)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    window->installEventFilter(this);
    if (canClose) {
        close_ = new CloseCross(this);
        // Exactly what a close from the window system does: the window is
        // asked to close, and its close event decides what that means.
        connect(close_, &QAbstractButton::clicked, this, [this] { this->window()->close(); });
    }
}

TitleBar* TitleBar::AddTo(QDialog* dialog)
{
    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    auto* bar = new TitleBar(dialog, true);
    if (QLayout* layout = dialog->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(margins.top() + BarHeight);
        layout->setContentsMargins(margins);
    }
    bar->setGeometry(0, 0, dialog->width(), BarHeight);
    return bar;
}

void TitleBar::placeButton()
{
    if (close_)
        close_->move(width() - EdgeGap - ButtonWidth, (height() - ButtonHeight) / 2);
}

QRect TitleBar::captionRect() const
{
    const int button = close_ ? ButtonWidth + ButtonGap + EdgeGap : 0;
    return QRect(CaptionGap, 0, width() - CaptionGap - button - CaptionGap, height());
}

void TitleBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool active = window()->isActiveWindow();
    if (active) {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(236, 236, 236));
        g.setColorAt(1, QColor(214, 214, 214));
        p.fillRect(rect(), g);
    } else {
        p.fillRect(rect(), QColor(240, 240, 240));
    }
    p.setPen(QColor(176, 176, 176));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);

    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics metrics(f);
    const QRect room = captionRect();
    const QString caption = metrics.elidedText(window()->windowTitle(), Qt::ElideRight, room.width());
    const int textWidth = metrics.horizontalAdvance(caption);
    // Centred over the whole bar where the caption fits beside the button,
    // else as far right as it can go without reaching it.
    int left = (width() - textWidth) / 2;
    left = std::clamp(left, room.left(), std::max(room.left(), room.right() + 1 - textWidth));
    p.setPen(active ? QColor(32, 32, 32) : QColor(128, 128, 128));
    p.drawText(QRect(left, 0, textWidth, height() - 1), Qt::AlignVCenter | Qt::AlignLeft, caption);
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    // A drag on the bar moves the window, as the window system's own bar
    // would: the compositor takes the pointer until the button is let go.
    if (event->button() == Qt::LeftButton) {
        if (QWindow* w = window()->windowHandle(); w && w->startSystemMove()) {
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TitleBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        update();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    // The caption is the window's title, also after the program changes it,
    // drawn dark while the window has the keyboard and light when another
    // has it (Qt tells only the window itself that it changed); the bar spans
    // the window, also a dialog that sizes itself.
    if (watched == window() && (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ActivationChange))
        update();
    if (watched == window() && event->type() == QEvent::Resize)
        setGeometry(0, 0, window()->width(), BarHeight);
    return false;
}

}  // namespace platform
