#pragma once
// The program's main window after the logon.
#include <QWidget>

// Creates the main window (not shown yet); the window that closes ends the program.
QWidget* CreateMainWindow();
// "Тарвел Корпорация [user: database]": the title of the main window.
QString MainWindowCaption();
