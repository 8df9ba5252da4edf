// The start window, the program's main window: background, logo, the start
// and end buttons and a menu for ending, the level and the side windows.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PictureButton.h"

class TBegin : public platform::Form {
public:
    TBegin();

    platform::MainMenu mm_Begin{*this};
    platform::MenuItem Start{mm_Begin, "Spiel"};
    platform::MenuItem end{Start, "Beenden"};
    platform::MenuItem Schwierigkeit{mm_Begin, "Schwierigkeitsgrad"};
    platform::MenuItem leicht{Schwierigkeit, "Leicht"};
    platform::MenuItem schwer{Schwierigkeit, "Schwer"};
    platform::MenuItem Hilfe{mm_Begin, "?"};
    platform::MenuItem help{Hilfe, "Hilfe"};
    platform::MenuItem about{Hilfe, "Info"};

    // Controls, from bottom to top.
    platform::Picture Image1{*this};
    platform::Picture img_Logo{*this};
    platform::PictureButton BtBtn_Game{*this};
    platform::PictureButton BtBtn_End{*this};

    void BtBtn_GameClick();
    void BtBtn_EndClick();
    void endClick();
    void leichtClick();
    void schwerClick();
    void helpClick();
    void aboutClick();

private:
    void DefineWindow();
};

extern TBegin* Begin;
