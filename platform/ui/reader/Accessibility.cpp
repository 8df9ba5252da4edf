// The program's controls as the accessibility layer of the window system
// sees them, and the change events a screen reader relies on to stay
// current.
#include "Accessibility.h"

#include "platform/ui/Board.h"
#include "platform/ui/Control.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PictureButton.h"
#include "ReaderWidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

namespace {

Control* controlOf(const QObject* object)
{
    return object && object->isWidgetType() ? Control::Of(static_cast<const QWidget*>(object)) : nullptr;
}

QAccessible::Role roleOf(Role role)
{
    switch (role) {
    case Role::Text: return QAccessible::StaticText;
    case Role::Picture: return QAccessible::Graphic;
    case Role::Button: return QAccessible::Button;
    case Role::Group: return QAccessible::Grouping;
    }
    return QAccessible::StaticText;
}

// What the bridge offers of a reading. A place holding other controls says
// its description as part of its name: Orca 48 speaks a panel's description
// twice, once as the panel's text and once more as its description.
std::string shownName(const Reading& r)
{
    return r.role == Role::Group && !r.description.empty() ? r.name + ", " + r.description : r.name;
}
std::string shownDescription(const Reading& r) { return r.role == Role::Group ? std::string() : r.description; }

// Whether a screen reader is offered the widget at all: shown, and with
// something to read.
bool offered(const QWidget* w)
{
    if (dynamic_cast<const Notice*>(w))
        return !w->accessibleName().isEmpty();
    // A focus frame is a drawing, not a control: a screen reader hears the
    // focused control itself.
    if (w->isWindow() || w->isHidden() || dynamic_cast<const FocusFrame*>(w))
        return false;
    if (const Control* c = controlOf(w))
        return !c->CurrentReading().name.empty();
    return true;
}

// A control as a screen reader sees it: role, name and description as the
// control reads now.
class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w) {}

    QAccessible::Role role() const override
    {
        const Control* c = controlOf(object());
        return c ? roleOf(c->CurrentReading().role) : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override
    {
        const Control* c = controlOf(object());
        if (!c)
            return QAccessibleWidget::text(t);
        switch (t) {
        case QAccessible::Name: return QString::fromStdString(shownName(c->CurrentReading()));
        case QAccessible::Description: return QString::fromStdString(shownDescription(c->CurrentReading()));
        default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const Control* c = controlOf(object());
        if (!c)
            return s;
        if (!c->CurrentReading().available)
            s.disabled = true;
        if (const auto* p = dynamic_cast<const Picture*>(c))
            s.focusable = p->OnBoard() && c->CurrentReading().role == Role::Button;
        s.focused = c->HasReaderFocus();
        return s;
    }

    QStringList actionNames() const override
    {
        if (pressable())
            return {pressAction()};
        return QAccessibleWidget::actionNames();
    }

    // A press from the accessibility bus obeys what a click obeys: it acts
    // only on a window that is shown and not beneath a modal box.
    void doAction(const QString& action) override
    {
        if (action == pressAction() && pressable()) {
            if (!reachable(widget()))
                return;
            Control* c = controlOf(object());
            if (auto* picture = dynamic_cast<Picture*>(c))
                picture->Click();
            else if (auto* button = dynamic_cast<PictureButton*>(c))
                button->Click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    bool pressable() const
    {
        const Control* c = controlOf(object());
        return (dynamic_cast<const Picture*>(c) || dynamic_cast<const PictureButton*>(c)) &&
               c->CurrentReading().role == Role::Button;
    }

    // Whether a click could reach the widget now.
    static bool reachable(const QWidget* w)
    {
        if (!w->isVisible() || w->window()->isMinimized())
            return false;
        const QWidget* modal = QApplication::activeModalWidget();
        return !modal || modal == w->window();
    }
};

// A form's client area: its controls in screen order, top to bottom and
// left to right, leaving out what is hidden or has nothing to read.
class ClientAccessible : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const auto list = children();
        if (index < 0 || index >= static_cast<int>(list.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(list[static_cast<size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const auto list = children();
        const auto it = std::find(list.begin(), list.end(), child->object());
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }

private:
    std::vector<QWidget*> children() const
    {
        std::vector<QWidget*> list;
        for (QObject* o : widget()->children()) {
            if (o->isWidgetType() && offered(static_cast<QWidget*>(o)))
                list.push_back(static_cast<QWidget*>(o));
        }
        std::stable_sort(list.begin(), list.end(), [](const QWidget* a, const QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return list;
    }
};

// A form's latest notice, which screen readers speak when it shows.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}

    // Never drawn, but shown to a screen reader once it has something to say.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = widget()->accessibleName().isEmpty();
        s.offscreen = false;
        return s;
    }
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    // A form's window is a window to a screen reader, so that its becoming
    // active is told as a window's (Qt leaves a plain widget's a client's).
    if (w->isWindow() && std::any_of(w->children().begin(), w->children().end(), [](const QObject* o) {
            return dynamic_cast<const ClientArea*>(o) != nullptr;
        }))
        return new QAccessibleWidget(w, QAccessible::Window);
    if (dynamic_cast<ClientArea*>(w))
        return new ClientAccessible(w);
    if (dynamic_cast<Notice*>(w))
        return new NoticeAccessible(w);
    if (controlOf(w))
        return new ControlAccessible(w);
    return nullptr;
}

void send(QWidget* w, QAccessible::Event type)
{
    QAccessibleEvent event(w, type);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(interfaceFor);
}

// Compares the readings of the shown controls with what was told, and sends
// what differs; a friend of the controls, as it keeps what they last told.
struct ReadingTeller {
    static void SendChanged();
};

void SendReadingChanges()
{
    if (!QAccessible::isActive())
        return;
    // The 10 ms tick mostly changes nothing: then no control is read. A
    // window shown or hidden counts as a change too.
    static unsigned long toldChanges = ~0ul;
    static size_t toldWindows = ~size_t{0};
    size_t windows = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        windows = windows * 31 + (w->isVisible() ? std::hash<const void*>()(w) : 1);
    if (Control::Changes() != toldChanges || windows != toldWindows) {
        toldChanges = Control::Changes();
        toldWindows = windows;
        ReadingTeller::SendChanged();
    }
    for (Board* b : Board::All())
        b->tellReaderFocus();
}

void ReadingTeller::SendChanged()
{
    for (Control* c : Control::All()) {
        // A hidden window tells nothing: a screen reader reads it afresh
        // when it shows, and what it was told starts over from there.
        if (!c->Widget()->window()->isVisible()) {
            c->toldOnce_ = false;
            continue;
        }
        const Reading now = c->CurrentReading();
        QWidget* w = c->Widget();
        const bool enabledBefore = c->toldEnabled_;
        c->toldEnabled_ = w->isEnabled();
        if (!c->toldOnce_) {
            c->told_ = now;
            c->toldOnce_ = true;
            continue;
        }
        const Reading before = c->told_;
        c->told_ = now;
        if (now.role != before.role || now.name.empty() != before.name.empty()) {
            // It became something else, or came or went for a screen reader:
            // its form's list of controls changed.
            if (QWidget* parent = w->parentWidget())
                send(parent, QAccessible::ObjectReorder);
        }
        if (shownName(now) != shownName(before))
            send(w, QAccessible::NameChanged);
        if (shownDescription(now) != shownDescription(before))
            send(w, QAccessible::DescriptionChanged);
        // A widget that took or stopped taking input has been told of by the
        // window system already; what is left is a control that stays
        // enabled and still changed whether it can be used.
        if (now.available != before.available && w->isEnabled() == enabledBefore) {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(w, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

namespace {

ScreenReaderListener listener = nullptr;

// From Qt 6.8 on the bridge hands a changed description on with its text,
// and a screen reader speaks the change of the control it is on; before, it
// hands on the control alone, and the change is not spoken. A notice that
// says what the focused control's description now says would be heard twice.
bool saidByFocusedControl(const QAccessibleEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const auto* notice = event->type() == QAccessible::ObjectShow ? dynamic_cast<const Notice*>(event->object())
                                                                   : nullptr;
    if (!notice)
        return false;
    const std::string text = notice->accessibleName().toStdString();
    for (const Control* c : Control::All())
        if (c->HasReaderFocus() && c->Widget()->window() == notice->window() && c->CurrentReading().description == text)
            return true;
#else
    (void)event;
#endif
    return false;
}

}  // namespace

ScreenReaderListener ListenInPlaceOfScreenReader(ScreenReaderListener l) { return std::exchange(listener, l); }

void PassOnToScreenReader(QAccessibleEvent* event)
{
    if (saidByFocusedControl(event))
        return;
    if (listener) {
        listener(event);
        return;
    }
    // Qt hands an event to the bridge only while no update handler is
    // installed: the program's handler steps aside for this one event.
    const QAccessible::UpdateHandler own = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(own);
}

}  // namespace platform
