#include "SysNews.h"

#include "Controls.h"
#include "DBSysData.h"
#include "DeploySettings.h"
#include "FormResource.h"
#include "SQLParams.h"
#include "XData.h"
#include "fxExtCtrls.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <curl/curl.h>

namespace {

const char* const SysNewDlgResource = R"(object fmSysNewDlg: TfmSysNewDlg
  BorderStyle = bsDialog
  Caption = 'Новости'
  ClientWidth = 537
  ClientHeight = 249
  Title.Visible = True
  object msgInfo: TfxMsgPanel
    Left = 8
    Top = 40
    Width = 521
    Height = 160
    BorderWidth = 4
    MinLines = 3
    MaxLines = 8
  end
  object btnOk: TButton
    Left = 416
    Top = 212
    Width = 113
    Height = 25
    Caption = 'Прочитать >>>'
    Default = True
    ModalResult = 1
  end
end
)";

void startSysNewsUnit()
{
    RegisterFormClass<TfmSysNewDlg>();
    RegisterFormResource(QStringLiteral("TfmSysNewDlg"), QString::fromUtf8(SysNewDlgResource));
}

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

void openWebPage(const QString& url)
{
    const QUrl address(url);
    if (address.scheme() == u"http" || address.scheme() == u"https")
        QDesktopServices::openUrl(address);
}

struct TNewsItem {
    int id = 0;
    QString message, url;
};

// The feed's items stored when new; false when the text is no feed (not XML, or a root without items).
bool storeFeed(IDataBase* db, const QString& text)
{
    IPtr<IXItem> root;
    GetXItemIntf(root);
    try {
        root->set_XML(text);
    } catch (const std::exception&) {
        return false;
    }
    if (root->get_Count() == 0)
        return false;
    for (int i = 0; i < root->get_Count(); ++i) {
        // A bad item or a refused insert leaves that item out.
        try {
            IPtr<IXItem> item = root->get_Items(i);
            const int id = item->get_Attr(QStringLiteral("id")).ToInt();
            if (!RunSelectSQL(db, QStringLiteral("SYS$NEWS"), QStringLiteral("ID"), PutParam(QStringLiteral("ID"), id))
                     .IsEmpty())
                continue;
            RunSQL(db, QStringLiteral("insert into SYS$NEWS (ID, MESSAGE, URL) values (:ID, :MESSAGE, :URL)"),
                   PutParam(QStringLiteral("ID"), id,
                            PutParam(QStringLiteral("MESSAGE"), VarToStr(XValue(item.get(), QStringLiteral("message"), QString())),
                                     PutParam(QStringLiteral("URL"), VarToStr(XValue(item.get(), QStringLiteral("url"), QString()))))));
        } catch (const std::exception&) {
        }
    }
    return true;
}

}  // namespace
Q_COREAPP_STARTUP_FUNCTION(startSysNewsUnit)

TSysNewsOpenProc FSysNewsOpenProc = openWebPage;

TfmSysNewDlg::TfmSysNewDlg(QObject* AOwner) : TfxForm(AOwner) {}

QString HttpGetText(const QString& url, int timeoutMs)
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return {};
    CURL* curl = curl_easy_init();
    if (!curl)
        return {};
    QByteArray body;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK ? QString::fromUtf8(body) : QString();
}

void CheckSystemNews(IDataBase* db)
{
    const QDate today = SysDataNow().date();
    IPtr<IDBSysData> sysData = GetDBSysDataIntf(db);
    const TDateTime lastFetch = sysData->GetDTSysNews();
    if (lastFetch == TDateTime() || today > lastFetch.ToQDate()) {
        const QString text = HttpGetText(DeploySettings().NewsURL, DeploySettings().NewsTimeoutMs).trimmed();
        if (!text.isEmpty()) {
            if (!storeFeed(db, text))
                return;
            sysData->SetDTSysNews(TDateTime::FromQDate(today));
        }
    }

    const QString user = db->get_UserName().toUpper();
    IPtr<IDump> row;
    if (!RunSelectSQL(db, QStringLiteral("select SYSNEW_ID from SYS$USERS where NAME = :NAME"),
                      PutParam(QStringLiteral("NAME"), user), row))
        return;
    const Variant lastRead = row->get_ByName(QStringLiteral("SYSNEW_ID"));
    if (lastRead.IsEmptyOrNull())
        return;
    IPtr<IDump> news;
    if (!RunSelectSQL(db, QStringLiteral("select first 1 id, message, url from sys$news where id > :id order by id"),
                      PutParam(QStringLiteral("id"), lastRead), news))
        return;
    const TNewsItem item{news->get_ByName(QStringLiteral("ID")).ToInt(), VarToStr(news->get_ByName(QStringLiteral("MESSAGE"))),
                         VarToStr(news->get_ByName(QStringLiteral("URL")))};

    std::unique_ptr<TfmSysNewDlg> dialog(CreateForm<TfmSysNewDlg>(nullptr));
    dialog->Title()->SetCaption(DeploySettings().NewsTitle);
    dialog->msgInfo->SetCaption(item.message);
    if (dialog->ShowModal() != mrOk)
        return;
    if (FSysNewsOpenProc)
        FSysNewsOpenProc(item.url);
    RunSQL(db, QStringLiteral("update SYS$USERS set SYSNEW_ID = :ID where NAME = :NAME"),
           PutParam(QStringLiteral("ID"), item.id, PutParam(QStringLiteral("NAME"), user)));
}
