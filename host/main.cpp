/*
 * Hands the process over to RunHost, whose result becomes the exit code.
 */
#include "host_main.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return mivo::host::RunHost();
}
