// The save/load screen in its three modes.
#include "screens/screendispatcher.h"

// Built with the save and load screens; until then the menu items leave the menu as it is.
void CScreenDispatcher::ShowSaveLoadScreen(int) {}
