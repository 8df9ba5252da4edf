// The platform's style, leaving out the menu bar's overflow button picture:
// finding a reader for it would load every image plugin of Qt.
#include "Style.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>

namespace platform {

namespace {

class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        // Every menu bar makes the button for items that do not fit, with its
        // picture, as it is made. The program's windows are wider than their
        // menus, so the button never shows; its picture is a PNG in Qt's
        // resources, and Qt asks every image plugin whether it reads PNG
        // before it takes its own reader: the GIF, ICO and JPEG plugins
        // would be loaded at start-up for nothing (the program decodes its
        // JPEG pictures itself).
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon();
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

}  // namespace

void UseProgramStyle() { QApplication::setStyle(new ProgramStyle); }  // the application owns it

}  // namespace platform
