// Menu titles and items over Qt's menu bar.
#include "Menu.h"

#include "platform/core/Error.h"
#include "ErrorBox.h"
#include "Form.h"
#include "platform/ui/reader/Accessibility.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace platform {

namespace {

// Going from one menu to the next with the arrows, Qt opens the next menu
// and then hands the focus back to the window's control behind it: a screen
// reader then speaks that control, not the menu item the player is on.
// While a menu is open, the focus of a control behind it is not passed on;
// the control is told again once the menu has closed.
QAccessible::UpdateHandler passedOnTo = nullptr;

void passOnUpdate(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus && QApplication::activePopupWidget() && event->object()
        && !qobject_cast<QMenu*>(event->object()) && !qobject_cast<QMenuBar*>(event->object()))
        return;
    if (passedOnTo)
        passedOnTo(event);
    else
        PassOnToScreenReader(event);
}

// The keyboard's way into a window's menus, as desktop applications have it:
// F10 opens the first menu, and Alt pressed and released on its own opens it
// too, so that the keyboard stays in the menus after the key is let go;
// there the arrows, Return and Escape work as usual.
class MenuKeys : public QObject {
public:
    static void Install()
    {
        static MenuKeys* keys = nullptr;
        if (!keys && QCoreApplication::instance()) {
            keys = new MenuKeys(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(keys);
            passedOnTo = QAccessible::installUpdateHandler(passOnUpdate);
        }
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            !target->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // One key reaches this filter once for every widget it passes, and
        // once more when a screen reader has looked at it first: act once.
        const Seen seen{event->type(), key->key(), key->timestamp()};
        if (seen == last_)
            return consumedLast_;
        last_ = seen;
        consumedLast_ = handle(static_cast<QWidget*>(target), key);
        return consumedLast_;
    }

private:
    using QObject::QObject;

    struct Seen {
        QEvent::Type type = QEvent::None;
        int key = 0;
        quint64 time = 0;
        bool operator==(const Seen& o) const { return type == o.type && key == o.key && time == o.time; }
    };

    static QMenuBar* barOf(QWidget* w)
    {
        QWidget* window = w->window();
        if (qobject_cast<QMenu*>(window))
            return nullptr;  // already in a menu: its own keys apply
        for (QMenuBar* bar : window->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (bar->isVisible() && !bar->actions().isEmpty())
                return bar;
        }
        return nullptr;
    }

    static void openFirst(QMenuBar* bar)
    {
        if (bar->isVisible() && !bar->actions().isEmpty() && !bar->activeAction())
            bar->setActiveAction(bar->actions().first());
    }

    bool handle(QWidget* target, const QKeyEvent* key)
    {
        const bool press = key->type() == QEvent::KeyPress;
        if (press && key->key() != Qt::Key_Alt)
            altAlone_ = false;
        // Letting go of Alt leaves an open menu open, however late the
        // release arrives (a screen reader may hand keys on out of order).
        if (!press && key->key() == Qt::Key_Alt && qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            altAlone_ = false;
            return true;
        }
        QMenuBar* bar = barOf(target);
        if (!bar)
            return false;
        if (press && key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            openFirst(bar);
            return true;
        }
        if (press && key->key() == Qt::Key_Alt && !key->isAutoRepeat()) {
            altAlone_ = (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            return false;
        }
        if (!press && key->key() == Qt::Key_Alt && !key->isAutoRepeat() && altAlone_) {
            altAlone_ = false;
            // Once the window system is done with the key.
            QTimer::singleShot(0, bar, [bar] { openFirst(bar); });
            return true;
        }
        return false;
    }

    Seen last_;
    bool consumedLast_ = false;
    bool altAlone_ = false;
};

}  // namespace

MenuItem::MenuItem(MainMenu& menu, const std::string& caption)
{
    menu_ = menu.Owner().MenuBar()->addMenu(QString::fromStdString(caption));
    action_ = menu_->menuAction();
    MenuKeys::Install();
}

MenuItem::MenuItem(MenuItem& title, const std::string& caption)
{
    action_ = title.menu_->addAction(QString::fromStdString(caption));
    QObject::connect(action_, &QAction::triggered, [this] {
        // Qt flips a checkable item itself; the check mark belongs to the
        // handlers, so put back what they last set before running them.
        if (action_->isCheckable())
            action_->setChecked(checked_);
        Click();
    });
}

MenuItem::~MenuItem() = default;  // the actions belong to the form's menu bar

std::string MenuItem::Caption() const { return action_->text().toStdString(); }

void MenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    if (!action_->isCheckable())
        action_->setCheckable(true);
    action_->setChecked(checked);
}

void MenuItem::SetShortcut(const std::string& keys)
{
    action_->setShortcut(QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText));
}

void MenuItem::OnClick(Handler handler) { onClick_ = std::move(handler); }

void MenuItem::Click()
{
    if (onClick_)
        RunHandler(onClick_);
}

}  // namespace platform
