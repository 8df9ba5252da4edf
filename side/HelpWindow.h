// The help window: how to play, in four sections under bold headings.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PictureButton.h"

#include <string>

// 23 lines separated by single line feeds, no line feed after the last.
extern const char* const HelpText;

class THelp : public platform::Form {
public:
    THelp();

    // Controls, from bottom to top.
    platform::Picture img_back{*this};
    platform::Label lbl_Hilfe{*this};
    platform::Label lbl_Text{*this};
    platform::Label Label1{*this};
    platform::Label Label2{*this};
    platform::Label Label3{*this};
    platform::Label Label4{*this};
    platform::PictureButton BtBtn_End{*this};

    void BtBtn_EndClick();

    // The text's line pitch: each heading sits in a gap of three empty
    // lines, and the last line ends above the button.
    static constexpr int LinePitch = 18;
    // Character height of every label of the window, in pixels.
    static constexpr int FontHeight = 14;

    // What a screen reader reads for the whole help: the text with its
    // headings in screen order.
    std::string ReadableText() const;

private:
    void DefineWindow();
};

extern THelp* Help;
