// The info window: logo, version and who made the program.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PictureButton.h"

// Holds the controls of a window whose texts are set once, in DefineWindow. The button's handler
// closes the window through the global Info rather than through its own object.
class TInfo : public platform::Form {
public:
    TInfo();

    platform::Picture img_back{*this};
    platform::Picture img_Logo{*this};
    platform::Label lbl_Version{*this};
    platform::Label Label3{*this};
    platform::Label lbl_Prog{*this};
    platform::Label Label2{*this};
    platform::Label Label1{*this};
    platform::Label lbl_Credit1{*this};
    platform::Label lbl_Credit2{*this};
    platform::PictureButton BtBtn_End{*this};

    void BtBtn_EndClick();

private:
    void DefineWindow();
};

extern TInfo* Info;
