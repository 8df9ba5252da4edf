// The window system's style as the program uses it.
#pragma once

namespace platform {

// Makes the platform's own style the application's, without the pictures of
// parts the program never shows. Call once, after the application object.
void UseProgramStyle();

}  // namespace platform
