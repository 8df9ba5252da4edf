// Menu titles and items over Qt's menu bar.
#include "Menu.h"

#include "Error.h"
#include "Form.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace platform {

MenuItem::MenuItem(MainMenu& menu, const std::string& caption)
{
    menu_ = menu.Owner().MenuBar()->addMenu(QString::fromStdString(caption));
    action_ = menu_->menuAction();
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
