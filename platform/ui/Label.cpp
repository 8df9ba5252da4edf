// Labels drawn by hand, so that the line pitch can be fixed and the ground
// stays transparent over pictures.
#include "Label.h"

#include "FocusFrame.h"
#include "platform/ui/desktop/ScreenFit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <cmath>
#include <functional>

namespace platform {

class LabelWidget : public QWidget {
public:
    explicit LabelWidget(Label* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setFont(const Font& f)
    {
        QFont font(QString::fromStdString(f.family));
        font.setPixelSize(f.pixelHeight);
        font.setBold(f.bold);
        font.setStyleStrategy(QFont::PreferAntialias);
        designed_ = font;
        font.setPixelSize(std::max(1, Scaled(f.pixelHeight)));
        QWidget::setFont(font);
        color_ = QColor(f.color.r, f.color.g, f.color.b);
        refit();
    }

    bool setText(const QString& text)
    {
        if (text == text_)
            return false;
        text_ = text;
        lines_ = text_.split(QLatin1Char('\n'));
        refit();
        update();
        return true;
    }

    const QString& text() const { return text_; }

    void setPitch(int pitch)
    {
        pitch_ = pitch;
        refit();
    }

    void fitIfNeeded()
    {
        if (unfitted_)
            fit();
    }

    // The pitch on the screen; a fixed pitch is given in layout pixels.
    int pitch() const { return pitch_ > 0 ? Scaled(pitch_) : QFontMetrics(font()).lineSpacing(); }
    int layoutPitch() const
    {
        const double scale = ScreenScale();
        return pitch_ > 0 ? pitch_ : static_cast<int>(QFontMetrics(font()).lineSpacing() / scale + 0.5);
    }

    std::function<void()> onFit;

protected:
    void showEvent(QShowEvent* e) override
    {
        fitIfNeeded();
        QWidget::showEvent(e);
    }

    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        if (owner_->frame_)
            owner_->frame_->Refresh();
    }

    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        if (owner_->frame_)
            owner_->frame_->Refresh();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(color_);
        p.setFont(font());
        const QFontMetrics fm(font());
        const int step = pitch();
        for (int i = 0; i < lines_.size(); ++i)
            p.drawText(0, i * step + fm.ascent(), lines_[i]);
    }

private:
    // A shown label fits its text at once. One in a window not shown yet
    // does so when it is shown or its size is asked for: measuring loads
    // the font, which a window the player never opens need not do.
    void refit()
    {
        unfitted_ = true;
        if (isVisible())
            fit();
    }

    int widest(const QFont& font) const
    {
        const QFontMetrics fm(font);
        int width = 0;
        for (const QString& line : lines_)
            width = std::max(width, fm.horizontalAdvance(line));
        return width;
    }

    // On a scaled screen the font's pixel size is rounded, and small sizes
    // are hinted wider: a text can come out wider than its designed width
    // at that scale and reach past its window's edge. It then takes the
    // next smaller size that keeps it within its scaled width.
    void fitFontToScale()
    {
        const double scale = ScreenScale();
        if (scale == 1.0 || designed_.pixelSize() <= 0)
            return;
        const int room = static_cast<int>(std::floor(widest(designed_) * scale));
        QFont shown = designed_;
        int size = std::max(1, Scaled(designed_.pixelSize()));
        shown.setPixelSize(size);
        while (size > 1 && widest(shown) > room)
            shown.setPixelSize(--size);
        if (shown != font())
            QWidget::setFont(shown);
    }

    // The label takes the size of its text.
    void fit()
    {
        unfitted_ = false;
        fitFontToScale();
        const QFontMetrics fm(font());
        const int width = widest(font());
        const int count = std::max<int>(1, static_cast<int>(lines_.size()));
        const int height = (count - 1) * pitch() + fm.height();
        if (size() != QSize(width, height))
            resize(width, height);
        if (onFit)
            onFit();
    }

    Label* owner_;
    QString text_;
    QStringList lines_;
    QColor color_;
    QFont designed_;  // the font at the layout's own size
    int pitch_ = 0;
    bool unfitted_ = false;
};

Label::Label(Form& owner)
    : Control(owner, new LabelWidget(this)), view_(static_cast<LabelWidget*>(Widget()))
{
    view_->onFit = [this] { FollowWidgetSize(); };
    FollowWidgetSize();
}

Label::~Label() { delete frame_; }

void Label::SetFocusable(std::initializer_list<const Control*> framed)
{
    framed_.assign(framed.begin(), framed.end());
    if (framed_.empty())
        framed_.push_back(this);
    view_->setFocusPolicy(Qt::TabFocus);
    if (!frame_) {
        frame_ = new FocusFrame(view_->parentWidget(), [this](QRect* around) {
            if (!view_->hasFocus() || !KeyboardInUse(view_))
                return false;
            QRect r;
            for (const Control* c : framed_)
                r |= QRect(c->Left(), c->Top(), c->Width(), c->Height());
            // A little air between the text and the ring.
            *around = r.adjusted(-2, -1, 2, 1);
            return true;
        });
    }
}

Reading Label::DefaultReading() const { return Reading{Role::Text, Caption(), {}}; }

void Label::TakeDeferredSize() const { view_->fitIfNeeded(); }

void Label::SetFont(const Font& font) { view_->setFont(font); }

void Label::Define(const Font& font, int left, int top, const std::string& caption)
{
    SetFont(font);
    SetCaption(caption);
    SetLeft(left);
    SetTop(top);
}

void Label::SetCaption(const std::string& text)
{
    const QString caption = QString::fromStdString(text);
    if (caption != view_->text())
        Changed();
    view_->setText(caption);
}

std::string Label::Caption() const { return view_->text().toStdString(); }

void Label::SetLinePitch(int pixels) { view_->setPitch(pixels); }
int Label::LinePitch() const { return view_->layoutPitch(); }

}  // namespace platform
