// System news against a real database and a real HTTP server on the loopback; the news dialog driven by real events.
#include "DBSysData.h"
#include "DBTestUtils.h"
#include "DeploySettings.h"
#include "Forms.h"
#include "SQLParams.h"
#include "SysNews.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// An HTTP server on 127.0.0.1 that answers every request with one document, or accepts and never answers.
class TTestHttpServer {
public:
    explicit TTestHttpServer(bool answers = true) : answers_(answers)
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(listen_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~TTestHttpServer()
    {
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
        for (int c : held_)
            close(c);
    }
    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/news.xml").arg(port_); }
    int Requests() const { return requests_; }
    void SetBody(const QByteArray& body)
    {
        std::lock_guard lock(mutex_);
        body_ = body;
    }

private:
    void serve()
    {
        for (;;) {
            const int c = accept(listen_, nullptr, nullptr);
            if (c < 0)
                return;
            QByteArray request;
            char buf[1024];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                request.append(buf, n);
            }
            ++requests_;
            if (!answers_) {
                held_.push_back(c);
                continue;
            }
            QByteArray body;
            {
                std::lock_guard lock(mutex_);
                body = body_;
            }
            const QByteArray response = "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            (void)!write(c, response.constData(), size_t(response.size()));
            close(c);
        }
    }
    bool answers_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    QByteArray body_;
    std::vector<int> held_;
};

// What the user saw of each news dialog, and what he did: press the button, or close the window. The driver polls
// for the dialog while it lives; its timer goes with it.
struct TDialogDriver {
    bool press = true;
    QString screenshot;
    QStringList shown;

    TDialogDriver()
    {
        timer_.setInterval(10);
        timer_.callOnTimeout([this] { step(); });
    }
    // Watches for the next dialog.
    void Arm() { timer_.start(); }

private:
    void step()
    {
        auto* dialog = qobject_cast<TfmSysNewDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer_.stop();
        shown << dialog->Title()->Caption() + u'|' + dialog->msgInfo->Caption();
        if (!screenshot.isEmpty()) {
            QDir().mkpath(FX_SCREENSHOT_DIR);
            dialog->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(screenshot));
        }
        if (press)
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        else
            dialog->close();  // the window's close button: the dialog has no cancel button
    }
    QTimer timer_;
};

class SysDataNews : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ConnectTestDB("news");
        RunSQL(db.get(), R"(
            delete from SYS$NEWS;
            delete from SYS$USERS;
            insert into SYS$USERS (NAME, SYSNEW_ID) values ('SYSDBA', 0);
            update SYS$DATABASE set DT_SYSNEWS = null;
        )");
        saved = DeploySettings();
        TDeploySettings settings = saved;
        settings.NewsURL = server.URL();
        settings.NewsTitle = QStringLiteral("Новости поставщика");
        settings.NewsTimeoutMs = 400;
        SetDeploySettings(settings);
        FSysNewsOpenProc = [this](const QString& url) { opened << url; };
        FHandleExceptionProc = [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); };
        Today(18);
    }
    void TearDown() override
    {
        SetDeploySettings(saved);
        SetSysDataNowProc({});
        FSysNewsOpenProc = nullptr;
        FHandleExceptionProc = nullptr;
    }
    void Today(int day)
    {
        SetSysDataNowProc([day] { return QDateTime(QDate(2026, 12, day), QTime(9, 0)); });
    }
    void Check(TDialogDriver& driver)
    {
        driver.Arm();
        CheckSystemNews(db.get());
    }
    int LastRead() { return SelectValue(db.get(), "select SYSNEW_ID from SYS$USERS where NAME = 'SYSDBA'").ToInt(); }
    QString Stored()
    {
        QStringList rows;
        IPtr<IQuery> q = db->OpenQuery("select ID, MESSAGE from SYS$NEWS order by ID", true);
        for (; !q->Eof(); q->Next())
            rows << q->get_FieldValue(0).ToString() + u'=' + q->get_FieldValue(1).ToString();
        return rows.join(u',');
    }

    TTestHttpServer server;
    IPtr<IDataBase> db;
    TDeploySettings saved;
    QStringList opened, errors;
};

const QByteArray Feed = R"(<news>
  <item id="3"><message>Третья</message><url>http://example.test/3</url></item>
  <item id="1"><message>Первая новость</message><url>http://example.test/1</url></item>
  <item id="2"><message>Вторая</message><url>http://example.test/2</url></item>
</news>)";

}  // namespace

TEST_F(SysDataNews, FetchedOnceADayShownOldestFirstEachUntilRead)
{
    server.SetBody(Feed);
    TDialogDriver read;
    read.screenshot = "SysNewDlg";
    Check(read);
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(Stored(), "1=Первая новость,2=Вторая,3=Третья");
    EXPECT_EQ(read.shown, QStringList({"Новости поставщика|Первая новость"}));
    EXPECT_EQ(opened, QStringList({"http://example.test/1"}));
    EXPECT_EQ(LastRead(), 1);

    // Later the same day: no fetch; the next item, closed without reading, comes back.
    TDialogDriver close;
    close.press = false;
    Check(close);
    EXPECT_EQ(close.shown, QStringList({"Новости поставщика|Вторая"}));
    EXPECT_EQ(LastRead(), 1);
    Check(read);
    EXPECT_EQ(read.shown.last(), "Новости поставщика|Вторая");
    EXPECT_EQ(LastRead(), 2);
    EXPECT_EQ(server.Requests(), 1);

    // The next day the feed is fetched again: a known id keeps its first text, a new one is added.
    server.SetBody(R"(<news><item id="2"><message>Изменена</message></item><item id="4"><message>Четвёртая</message>
                      <url>file:///etc/passwd</url></item></news>)");
    Today(19);
    Check(read);
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(Stored(), "1=Первая новость,2=Вторая,3=Третья,4=Четвёртая");
    Check(read);
    EXPECT_EQ(read.shown.mid(2), QStringList({"Новости поставщика|Третья", "Новости поставщика|Четвёртая"}));
    EXPECT_EQ(LastRead(), 4);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SysDataNews, AUserWithoutAReadMarkSeesNothing)
{
    server.SetBody(Feed);
    RunSQL(db.get(), "update SYS$USERS set SYSNEW_ID = null");
    TDialogDriver driver;
    Check(driver);
    EXPECT_TRUE(driver.shown.isEmpty());
    EXPECT_EQ(Stored(), "1=Первая новость,2=Вторая,3=Третья");  // fetched all the same
}

TEST_F(SysDataNews, AFeedThatIsNoXMLOrNeverAnswersStoresNothingAndSaysNothing)
{
    RunSQL(db.get(), "insert into SYS$NEWS (ID, MESSAGE) values (7, 'Старая')");
    TTestHttpServer silent(false);
    struct {
        const char* name;
        QByteArray body;
        bool silent;
        bool shown;  // an unread item is still shown when nothing came at all
    } cases[] = {
        {"not XML", "<<not xml at all", false, false},
        {"a root without items", "<news/>", false, false},
        {"an empty answer", "", false, true},
        {"no answer", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetBody(c.body);
        TDeploySettings settings = DeploySettings();
        settings.NewsURL = c.silent ? silent.URL() : server.URL();
        SetDeploySettings(settings);
        TDialogDriver driver;
        driver.press = false;
        QElapsedTimer took;
        took.start();
        Check(driver);
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_EQ(driver.shown.size(), c.shown ? 1 : 0);
        EXPECT_EQ(Stored(), "7=Старая");
        EXPECT_TRUE(SelectValue(db.get(), "select DT_SYSNEWS from SYS$DATABASE").IsNull());
    }
    EXPECT_EQ(silent.Requests(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
