// Picture controls: drawing, transparency and clicks.
#include "Picture.h"

#include "Board.h"
#include "platform/core/Error.h"
#include "ErrorBox.h"
#include "FocusFrame.h"
#include "platform/pictures/JpegImage.h"
#include "platform/ui/desktop/ScreenFit.h"
#include "platform/pictures/Transparency.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <utility>

namespace platform {

class PictureWidget : public QWidget {
public:
    explicit PictureWidget(Picture* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setFocusPolicy(Qt::NoFocus);
    }

    void setPicture(const QImage& image)
    {
        deferred_.reset();
        image_ = image;
        prepare();
        update();
    }

    // A picture whose pixels are decoded when the control is first shown.
    void setDeferred(std::shared_ptr<const JpegImage::Pending> pending)
    {
        deferred_ = std::move(pending);
        image_ = QImage();
        prepare();
        if (isVisible())
            RunHandler([this] { decodeDeferred(); });
        update();
    }

    void decodeDeferred()
    {
        if (!deferred_)
            return;
        const auto pending = std::move(deferred_);  // decoded once, even if this fails
        image_ = JpegImage::DecodeDeferred(*pending);
        prepare();
        update();
    }

    void setStretch(bool s)
    {
        if (s != stretch_) {
            stretch_ = s;
            update();
        }
    }

    void setTransparent(bool t)
    {
        if (t != transparent_) {
            transparent_ = t;
            prepare();
            update();
        }
    }

    bool stretch() const { return stretch_; }
    const QImage& image()
    {
        decodeDeferred();
        return image_;
    }

protected:
    // Drawn from the picture itself, not from a copy converted for the
    // screen: the raster engine converts only the rows it draws, and every
    // card that shows the same picture shares one set of pixels.
    void paintEvent(QPaintEvent*) override
    {
        const QImage& shown = transparent_ ? keyed_ : image_;
        if (shown.isNull())
            return;
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        if (!stretch_) {
            // At its own size in layout pixels, which on a scaled screen
            // is smaller by the screen's factor.
            if (const double scale = ScreenScale(); scale != 1.0) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.scale(scale, scale);
            }
            p.drawImage(QPointF(0, 0), shown);
            return;
        }
        // A picture decoded at the control's size in device pixels is drawn
        // as it is, pixel for pixel; any other is scaled as it is drawn, for
        // the part repainted. No scaled copy is kept: the pictures drawn
        // scaled (the found pairs in the tray, the backgrounds of the start
        // and high-score windows) repaint seldom, and the copies would cost
        // as much memory as the pictures themselves.
        const QSize target = (QSizeF(size()) * dpr).toSize();
        if (shown.size() != target)
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), shown, QRectF(shown.rect()));
    }

    void showEvent(QShowEvent*) override
    {
        if (deferred_)
            RunHandler([this] { decodeDeferred(); });
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        pressed_ = e->button() == Qt::LeftButton;
        // The player went over to the mouse: focus frames hide until a key
        // is used again.
        SetKeyboardInUse(this, false);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        pressed_ = false;
        if (click)
            owner_->Click();
    }

private:
    // With transparency on, what is drawn is the picture with its lower-left
    // pixel's colour keyed out.
    void prepare()
    {
        keyed_ = transparent_ && !image_.isNull() ? KeyOutLowerLeft(image_) : QImage();
    }

    Picture* owner_;
    std::shared_ptr<const JpegImage::Pending> deferred_;
    QImage image_;
    QImage keyed_;
    bool stretch_ = false;
    bool transparent_ = false;
    bool pressed_ = false;
};

Picture::Picture(Form& owner)
    : Control(owner, new PictureWidget(this)), view_(static_cast<PictureWidget*>(Widget()))
{
}

Picture::~Picture() = default;

void Picture::SetStretch(bool stretch) { view_->setStretch(stretch); }
void Picture::SetTransparent(bool transparent) { view_->setTransparent(transparent); }
void Picture::UseHandCursor() { view_->setCursor(Qt::PointingHandCursor); }

void Picture::Assign(const JpegImage& source)
{
    if (source.Deferred())
        view_->setDeferred(source.Deferred());
    else
        view_->setPicture(source.Picture());
    pictureName_ = source.Comment();
}

void Picture::Assign(const QImage& picture)
{
    view_->setPicture(picture);
    pictureName_.clear();
}
const QImage& Picture::Image() const { return view_->image(); }

bool Picture::HasReaderFocus() const
{
    return board_ && board_->Focused() && board_->PictureOnPlace() == this;
}

Reading Picture::DefaultReading() const { return Reading{Role::Picture, {}, {}}; }

QSize Picture::ShownSize() const
{
    if (!view_->stretch())
        return {};
    return (QSizeF(view_->size()) * SharpestScreenRatio()).toSize();
}

void Picture::OnClick(Handler handler) { onClick_ = std::move(handler); }

void Picture::Click()
{
    if (onClick_ && Enabled())
        RunHandler(onClick_);
}

}  // namespace platform
