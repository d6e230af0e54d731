#pragma once

// Shared by the resource script and the code that loads the resources.
#define IDI_APP_ICON 101

// U.S. English, Windows-1252: the "040904E4" string table of the version block.
#define VERSION_LANGUAGE_ID 0x0409
#define VERSION_CODE_PAGE 0x04E4
