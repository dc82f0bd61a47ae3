// The preferences screen: the music switches and the message speed.
#include "screens/screendispatcher.h"

// Built with the preferences screen; until then the menu item leaves the menu as it is.
void CScreenDispatcher::ShowPreferences() {}
