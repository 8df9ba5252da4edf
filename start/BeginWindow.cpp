// The start window.
#include "BeginWindow.h"

#include "app/LoadPicture.h"
#include "app/Pictures.h"
#include "game/GameWindow.h"
#include "platform/pictures/JpegImage.h"
#include "side/HelpWindow.h"
#include "side/InfoWindow.h"

using platform::Bind;

// Wires the menu items and the two buttons to handlers that steer the other windows: the level
// goes to Game, help and info open without hiding this window, and starting replaces it with the
// game. The handlers use the globals Game, Begin, Help and Info, so these must be set before the
// player can click.
TBegin* Begin = nullptr;

namespace {
platform::JpegImage* jpg = new platform::JpegImage;  // this window's decoder, kept for the run
}

TBegin::TBegin() : Form("Korvan-Memo")
{
    DefineWindow();

    SetLeft(200);
    SetTop(200);
    // No SetEasy call is made here, so the mark is right only if Game starts out easy.
    leicht.SetChecked(true);
    LoadPicture(*jpg, "Data\\Pics\\Back\\backL.jpg", Image1);
}

void TBegin::DefineWindow()
{
    SetClientSize(388, 243);
    SetColor(platform::Colors::ButtonShadow);

    end.OnClick(Bind(this, &TBegin::endClick));
    leicht.OnClick(Bind(this, &TBegin::leichtClick));
    schwer.OnClick(Bind(this, &TBegin::schwerClick));
    help.OnClick(Bind(this, &TBegin::helpClick));
    about.OnClick(Bind(this, &TBegin::aboutClick));
    help.SetShortcut("F1");

    // Larger than the 388 x 243 client area, so the right 12 and lower 57 pixels of the stretched
    // picture are cut off.
    Image1.SetBounds(0, 0, 400, 300);
    Image1.SetStretch(true);
    Image1.SetEnabled(false);

    img_Logo.SetBounds(72, 48, 244, 44);
    img_Logo.SetTransparent(true);
    img_Logo.Assign(LogoPicture());
    img_Logo.SetAccessibleName("Korvan-Memo");

    BtBtn_Game.SetBounds(72, 120, 244, 35);
    BtBtn_Game.SetGlyph(WordPicture(QStringLiteral("Starten")));
    BtBtn_Game.SetAccessibleName("Starten");
    BtBtn_Game.OnClick(Bind(this, &TBegin::BtBtn_GameClick));

    BtBtn_End.SetBounds(72, 168, 244, 35);
    BtBtn_End.SetGlyph(WordPicture(QStringLiteral("Beenden")));
    BtBtn_End.SetAccessibleName("Beenden");
    BtBtn_End.OnClick(Bind(this, &TBegin::BtBtn_EndClick));

    SetTabOrder({&BtBtn_End, &BtBtn_Game});
}

// Hands over to the game window for the rest of the run. The start window
// leaves the screen before the game window comes: both have the same
// caption, and a window manager that sees two windows of one caption at
// once numbers the second ("Korvan-Memo <2>") for as long as it lives. In one
// handler, so the player sees no difference.
void TBegin::BtBtn_GameClick()
{
    Begin->Hide();
    Game->Show();
    Game->NewGame();
}

void TBegin::BtBtn_EndClick() { Begin->Close(); }

void TBegin::endClick() { Begin->Close(); }

// The level takes effect at the next new game.
void TBegin::leichtClick()
{
    Game->SetEasy();
    // Both marks are set by hand, which keeps exactly one level checked even when the checked one
    // is chosen again.
    leicht.SetChecked(true);
    schwer.SetChecked(false);
}

void TBegin::schwerClick()
{
    Game->SetHard();
    leicht.SetChecked(false);
    schwer.SetChecked(true);
}

void TBegin::helpClick() { Help->Show(); }

void TBegin::aboutClick() { Info->Show(); }
