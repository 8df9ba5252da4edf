// Picture buttons: a style-drawn button face with the keyed glyph centred.
#include "PictureButton.h"

#include "platform/core/Error.h"
#include "ErrorBox.h"
#include "platform/ui/desktop/ScreenFit.h"
#include "platform/pictures/Transparency.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform {

// Clicks, keys and the Escape shortcut all end in PictureButton::Click, which runs the stored
// handler. The widget stays a QPushButton for focus and press state but paints itself: the style
// draws the face, then the keyed glyph goes on top at the size worked out in setGlyph. The control
// holds the handler and forwards the rest to the widget.
class PictureButtonWidget : public QPushButton {
public:
    explicit PictureButtonWidget(PictureButton* owner) : owner_(owner)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAutoDefault(false);
        connect(this, &QPushButton::clicked, this, [this] { owner_->Click(); });
    }

    // Buttons that show the same glyph (the "Schließen" of every side
    // window) share one keyed copy of it.
    void setGlyph(const QImage& glyph)
    {
        // The size is worked out only here and may be fractional: a glyph 50 pixels wide with
        // pixel ratio 2, at screen scale 0.75, gives 50 / 2 * 0.75 = 18.75.
        shown_ = KeyOutLowerLeft(glyph);
        // The glyph's size is in layout pixels; a scaled screen shows it
        // smaller.
        shownSize_ = QSizeF(glyph.size()) / glyph.devicePixelRatio() * ScreenScale();
        update();
    }

    void pressOnEscape()
    {
        // Repeated calls keep the one shortcut; a second on the same key would make Escape
        // ambiguous, and Qt would then activate neither.
        if (!escape_)
            escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { owner_->Click(); },
                                    Qt::WindowShortcut);
    }

protected:
    // Return and Enter press the focused button as Space does. A held key
    // presses it once.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter on the number pad carries the keypad modifier, so it is masked out; with Ctrl,
        // Shift or Alt the key goes on to QPushButton.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!event->isAutoRepeat())
                click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        p.drawControl(QStyle::CE_PushButtonBevel, option);
        if (shown_.isNull())
            return;
        // A glyph 30 wide on a button 75 wide starts at 22.5.
        QPointF at((width() - shownSize_.width()) / 2.0, (height() - shownSize_.height()) / 2.0);
        if (isDown())
            at += QPointF(1, 1);
        if (!isEnabled())
            p.setOpacity(0.4);
        // Smoothing is needed only when device pixels and glyph pixels differ in number.
        if ((shownSize_ * devicePixelRatioF()).toSize() != shown_.size())
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(at, shownSize_), shown_, QRectF(shown_.rect()));
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(4, 4, -4, -4);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    PictureButton* owner_;
    QImage shown_;
    QSizeF shownSize_;
    QShortcut* escape_ = nullptr;
};

PictureButton::PictureButton(Form& owner)
    : Control(owner, new PictureButtonWidget(this)), view_(static_cast<PictureButtonWidget*>(Widget()))
{
}

PictureButton::~PictureButton() = default;

void PictureButton::SetGlyph(const QImage& glyph) { view_->setGlyph(glyph); }

Reading PictureButton::DefaultReading() const
{
    return Reading{Role::Button, view_->accessibleName().toStdString(), {}};
}

void PictureButton::MakeCancelButton() { view_->pressOnEscape(); }

void PictureButton::OnClick(Handler handler) { onClick_ = std::move(handler); }

void PictureButton::Click()
{
    // Click can also be called from code, past Qt's own check for disabled buttons.
    if (onClick_ && Enabled())
        RunHandler(onClick_);
}

}  // namespace platform
