#pragma once
// The program's main window after the logon: the desk.
#include <QWidget>

class TfmDesk;

// Creates the desk (not shown yet) and names it the main form; the first show navigates to its start item.
TfmDesk* CreateMainWindow();
// True once the desk has navigated to an item.
bool MainWindowNavigated(TfmDesk* desk);
