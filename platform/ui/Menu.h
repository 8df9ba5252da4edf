// Main menus: titles in the menu bar and the items under them, with plain
// check marks that only the program's handlers set and clear.
#pragma once

#include "Control.h"

#include <string>

class QAction;
class QMenu;

namespace platform {

class Form;

class MainMenu {
public:
    explicit MainMenu(Form& owner) : owner_(owner) {}
    Form& Owner() const { return owner_; }

private:
    Form& owner_;
};

class MenuItem {
public:
    MenuItem(MainMenu& menu, const std::string& caption);  // a title in the bar
    MenuItem(MenuItem& title, const std::string& caption);  // an item under a title
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    std::string Caption() const;
    void SetChecked(bool checked);
    // A key that chooses the item from anywhere in its window, shown beside
    // its caption ("Ctrl+N", "F1").
    void SetShortcut(const std::string& keys);
    bool Checked() const { return checked_; }

    void OnClick(Handler handler);
    void Click();  // as if the player chose it

    QAction* Action() const { return action_; }

private:
    QMenu* menu_ = nullptr;  // set for titles
    QAction* action_ = nullptr;
    Handler onClick_;
    bool checked_ = false;
};

}  // namespace platform
