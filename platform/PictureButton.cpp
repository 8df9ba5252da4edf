// Picture buttons: a style-drawn button face with the keyed glyph centred.
#include "PictureButton.h"

#include "Error.h"
#include "ScreenFit.h"
#include "Transparency.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <vector>

namespace platform {

class PictureButtonWidget : public QPushButton {
public:
    explicit PictureButtonWidget(PictureButton* owner) : owner_(owner)
    {
        setFocusPolicy(Qt::StrongFocus);
        // In a dialog, an auto-default button would also answer Enter pressed in other controls.
        setAutoDefault(false);
        connect(this, &QPushButton::clicked, this, [this] { owner_->Click(); });
    }

    void setGlyph(const QImage& glyph)
    {
        shown_ = keyedGlyph(glyph);
        update();
    }

    void setCancel(bool cancel)
    {
        // Repeating a call with the same value changes nothing. A second shortcut on the same key
        // would make Escape ambiguous, and Qt then activates neither.
        if (cancel && !escape_) {
            escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { owner_->Click(); },
                                    Qt::WindowShortcut);
        } else if (!cancel && escape_) {
            delete escape_;
            escape_ = nullptr;
        }
    }

protected:
    // Return and Enter press the focused button as Space does. A held key
    // presses it once.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter on the number pad arrives with KeypadModifier set, so that bit is masked out;
        // combinations such as Ctrl+Enter go on to QPushButton.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!event->isAutoRepeat())
                click();
            // Repeats are swallowed too, so a held key does not travel on to the parent widget.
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
        const QSizeF logical = QSizeF(shown_.size()) / shown_.devicePixelRatio();
        QPointF at((width() - logical.width()) / 2.0, (height() - logical.height()) / 2.0);
        if (isDown())
            at += QPointF(1, 1);
        if (!isEnabled())
            p.setOpacity(0.4);
        if (ScreenScale() != 1.0)
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(at, shown_);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(4, 4, -4, -4);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    // The glyph keyed and ready to draw. Buttons that show the same glyph
    // (the "Schließen" of every side window) share one copy, found by the
    // glyph's size and a hash of its pixels; a copy no button shows any more
    // is forgotten.
    static QPixmap keyedGlyph(const QImage& glyph)
    {
        struct Shared {
            QSize size;
            size_t pixels;
            QPixmap keyed;
        };
        // The glyph's size is in layout pixels; a scaled screen shows it
        // smaller.
        const qreal ratio = glyph.devicePixelRatio() / ScreenScale();
        const size_t pixels = qHashBits(glyph.constBits(), static_cast<size_t>(glyph.sizeInBytes()));
        static auto* shared = new std::vector<Shared>;  // lives as long as the process
        std::erase_if(*shared, [](const Shared& s) { return s.keyed.isDetached(); });
        for (const Shared& s : *shared)
            if (s.size == glyph.size() && s.pixels == pixels && s.keyed.devicePixelRatio() == ratio)
                return s.keyed;
        QPixmap keyed = QPixmap::fromImage(KeyOutLowerLeft(glyph));
        keyed.setDevicePixelRatio(ratio);
        shared->push_back({glyph.size(), pixels, keyed});
        return keyed;
    }

    PictureButton* owner_;
    QPixmap shown_;
    QShortcut* escape_ = nullptr;
};

// The widget only stores the pointer here, as this object is still being built.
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

void PictureButton::SetCancel(bool cancel) { view_->setCancel(cancel); }

void PictureButton::OnClick(Handler handler) { onClick_ = std::move(handler); }

void PictureButton::Click()
{
    // Escape and direct calls bypass QPushButton's own enabled check, so it is made here.
    if (onClick_ && Enabled())
        RunHandler(onClick_);
}

}  // namespace platform
