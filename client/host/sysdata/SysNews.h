#pragma once
// System news: once a day the feed (an XML document over HTTP, its address a deployment setting) is fetched and its new
// items stored in sys$news; after logon the user is shown the oldest item he has not read yet.
#include "DBIntf.h"
#include "Controls.h"
#include "FxForms.h"
#include "fxExtCtrls.h"
#include "client_host_global.h"

#include <functional>

// The news dialog: a title naming the news source, the message panel and the button that opens the item.
class CLIENT_HOST_EXPORT TfmSysNewDlg : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TfxMsgPanel* msgInfo MEMBER msgInfo)
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
public:
    explicit TfmSysNewDlg(QObject* AOwner = nullptr);
    TfxMsgPanel* msgInfo = nullptr;
    TButton* btnOk = nullptr;
};

// The body of an HTTP GET, empty on any error or after the time-out; no headers, no authentication.
CLIENT_HOST_EXPORT QString HttpGetText(const QString& url, int timeoutMs);

// Opens a news item's page; only http and https addresses are opened (the feed comes from outside). Tests replace it.
using TSysNewsOpenProc = std::function<void(const QString& url)>;
CLIENT_HOST_EXPORT extern TSysNewsOpenProc FSysNewsOpenProc;

// Fetches the feed when it was not fetched today, then shows the user's next unread item. Network and feed errors
// never reach the user; database errors pass on.
CLIENT_HOST_EXPORT void CheckSystemNews(IDataBase* db);
