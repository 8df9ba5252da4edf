// Boards: keyboard focus, the focus frame over the current place, and what a
// screen reader hears as focused.
#include "Board.h"

#include "platform/core/Error.h"
#include "ErrorBox.h"
#include "FocusFrame.h"
#include "Form.h"
#include "Picture.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
std::vector<Board*>& boards()
{
    static std::vector<Board*> all;
    return all;
}
}  // namespace

// Takes the focus and the keys; draws nothing and lets every click through
// to the pictures.
class BoardWidget : public QWidget {
public:
    explicit BoardWidget(Board* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        switch (e->key()) {
        case Qt::Key_Left: owner_->arrow(Arrow::Left); break;
        case Qt::Key_Right: owner_->arrow(Arrow::Right); break;
        case Qt::Key_Up: owner_->arrow(Arrow::Up); break;
        case Qt::Key_Down: owner_->arrow(Arrow::Down); break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A held key turns one card, not one per repeat.
            if (!e->isAutoRepeat())
                owner_->press();
            break;
        default:
            QWidget::keyPressEvent(e);
        }
    }

    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        owner_->focusChanged();
    }

    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        owner_->focusChanged();
    }

private:
    Board* owner_;
};

Board::Board(Form& owner)
    : Control(owner, new BoardWidget(this)), view_(static_cast<BoardWidget*>(Widget()))
{
    frame_ = new FocusFrame(owner.Client(), [this](QRect* around) {
        if (!FrameShown())
            return false;
        *around = QRect(left_, top_, width_, height_);
        return true;
    });
    boards().push_back(this);
}

Board::~Board()
{
    auto& all = boards();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    delete frame_;
}

const std::vector<Board*>& Board::All() { return boards(); }

void Board::SetPictures(const std::vector<Picture*>& pictures)
{
    for (Picture* p : pictures_)
        p->board_ = nullptr;
    pictures_ = pictures;
    for (Picture* p : pictures_)
        p->board_ = this;
}

void Board::OnArrow(std::function<void(Arrow)> handler) { onArrow_ = std::move(handler); }

void Board::SetPlace(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    frame_->Refresh();
}

Picture* Board::PictureOnPlace() const
{
    for (Picture* p : pictures_) {
        if (p->Visible() && p->Left() == left_ && p->Top() == top_ && p->Width() == width_ &&
            p->Height() == height_)
            return p;
    }
    return nullptr;
}

void Board::Focus() { view_->setFocus(Qt::OtherFocusReason); }

bool Board::Focused() const { return view_->hasFocus(); }

bool Board::FrameShown() const { return Focused() && KeyboardInUse(view_); }

bool Board::HasReaderFocus() const { return Focused() && PictureOnPlace() == nullptr; }

const Control* Board::ReaderFocus() const
{
    if (const Picture* p = PictureOnPlace())
        return p;
    return this;
}

Reading Board::DefaultReading() const { return Reading{Role::Group, {}, {}}; }

void Board::arrow(Arrow a)
{
    SetKeyboardInUse(view_, true);
    if (onArrow_)
        RunHandler([this, a] { onArrow_(a); });
    frame_->Refresh();
}

void Board::press()
{
    SetKeyboardInUse(view_, true);
    frame_->Refresh();
    if (Picture* p = PictureOnPlace())
        p->Click();
}

void Board::focusChanged()
{
    frame_->Refresh();
    if (!Focused()) {
        toldFocus_ = nullptr;
        return;
    }
    // The window system tells a screen reader that the board took the focus
    // right after this; the picture on the current place is told after that.
    QTimer::singleShot(0, view_, [this] {
        toldFocus_ = this;
        tellReaderFocus();
    });
}

// Tells a screen reader which control it is to hear as focused, when that
// changed since it was last told.
void Board::tellReaderFocus()
{
    // While a menu is open over the window, its item is what the player is
    // on; the board is told once the menu has closed.
    if (!Focused() || !QAccessible::isActive() || QApplication::activePopupWidget())
        return;
    const Control* target = ReaderFocus();
    if (target == toldFocus_)
        return;
    toldFocus_ = target;
    QAccessibleEvent event(target->Widget(), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform
