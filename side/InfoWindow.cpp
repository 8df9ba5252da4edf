// The info window.
#include "InfoWindow.h"

#include "app/LoadPicture.h"
#include "app/Pictures.h"
#include "platform/pictures/JpegImage.h"

using platform::Bind;

// Builds a window of fixed content: the constructor lays out the controls through DefineWindow,
// then sets the position and loads the background. TBegin::aboutClick shows the window through
// Info and the button's handler closes it through the same pointer, so Info must be set before
// either runs.
TInfo* Info = nullptr;

namespace {
platform::JpegImage* jpg = new platform::JpegImage;  // this window's decoder, kept for the run
}

TInfo::TInfo() : Form("Korvan-Memo Info")
{
    DefineWindow();

    SetLeft(417);
    SetTop(256);
    // Checked now, decoded when the player first opens the window.
    LoadPicture(*jpg, "Data\\Pics\\Back\\backL.jpg", img_back, platform::JpegImage::Decoding::WhenShown);
}

void TInfo::DefineWindow()
{
    SetClientSize(309, 217);
    SetColor(platform::Colors::Desktop);

    img_back.SetBounds(0, 0, 313, 217);
    img_back.SetStretch(false);

    img_Logo.SetBounds(32, 8, 244, 44);
    img_Logo.SetTransparent(true);
    img_Logo.Assign(LogoPicture());
    // A control without a name is not offered to a screen reader, so the logo gets one while
    // img_back has none.
    img_Logo.SetAccessibleName("Korvan-Memo");

    const platform::Font font{"Frutiger LT 45 Light", 11, false, platform::Colors::White};
    // The label is held by reference, so Define in the loop below acts on the window's own
    // members.
    struct {
        platform::Label& label;
        int left, top;
        const char* caption;
    } labels[] = {
        {lbl_Version, 32, 64, "Version 1.3.3"},
        {Label3, 160, 64, "© 2026 Korvan-Memo-Team"},
        {lbl_Prog, 32, 84, "Programmentwicklung:"},
        {Label2, 32, 104, "Korvan-Memo-Team, Spieleentwicklung"},
        {Label1, 32, 124, "Programmierung: das Korvan-Memo-Team"},
        {lbl_Credit1, 32, 136, "Grafik und Klang: das Korvan-Memo-Team"},
        {lbl_Credit2, 32, 148, "Alle Rechte vorbehalten."},
    };
    for (auto& l : labels)
        l.label.Define(font, l.left, l.top, l.caption);

    // Same left edge and width as the logo; the bottom edge is at 168 + 35 = 203, inside the
    // height of 217.
    BtBtn_End.SetBounds(32, 168, 244, 35);
    BtBtn_End.SetGlyph(WordPicture(QStringLiteral("Schließen")));
    BtBtn_End.SetAccessibleName("Schließen");
    BtBtn_End.OnClick(Bind(this, &TInfo::BtBtn_EndClick));
    BtBtn_End.MakeCancelButton();
    SetTabOrder({&BtBtn_End});
}

void TInfo::BtBtn_EndClick() { Info->Close(); }
