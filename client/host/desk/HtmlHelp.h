#pragma once
// The help viewer: the help is a folder of HTML pages ("nq" unless a name is given) opened in the desktop's browser at
// its start page. The folder is looked for beside the program, then in the folder remembered for its name in the
// registry, else the user is asked for it once and the choice is remembered. Help never navigates to topics: every
// request opens the start page.
#include "client_host_global.h"

#include <QString>
#include <functional>

class QWidget;

inline const QString SHelpRegKey = QStringLiteral("Software\\Microsoft\\Windows\\HTML Help");
inline const QString SDefaultHelpName = QStringLiteral("nq");
inline const QString SHelpStartPage = QStringLiteral("index.html");

// Opens an address in the desktop's browser (QDesktopServices unless a test replaces it).
using TOpenUrlProc = std::function<bool(const QString& url)>;
CLIENT_HOST_EXPORT extern TOpenUrlProc FOpenHelpUrl;

class CLIENT_HOST_EXPORT THelpIntf {
public:
    // The folder of the named help (empty: the default); false when none was obtained.
    static bool LocateHelp(const QString& name, QString& folder, QWidget* parent = nullptr);
    // Locates the help and opens its start page; false when there is no help to show.
    static bool ShowHelpFile(const QString& name = QString(), QWidget* parent = nullptr);
    // The start page of a help folder.
    static QString StartPage(const QString& folder);
};
