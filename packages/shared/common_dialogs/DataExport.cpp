#include "DataExport.h"

#include "CodePages.h"
#include "Exceptions.h"
#include "LcLib.h"
#include "SysServ.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString CRLF = QStringLiteral("\r\n");

bool isNumeric(const TField* f)
{
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

const char* alignOf(TAlignment a)
{
    return a == taRightJustify ? "right" : a == taCenter ? "center" : "left";
}

QStringList split(const QString& list)
{
    QStringList out;
    for (const QString& s : list.split(u';', Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}
}  // namespace

namespace DataExport {

QString HtmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString HtmlHead(const QString& title)
{
    return QStringLiteral("<HTML>") + CRLF + QStringLiteral("<HEAD>") + CRLF +
           QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">") + CRLF +
           QStringLiteral("<style type=\"text/css\">") + CRLF + QStringLiteral(".text {mso-number-format:\"\\@\";}") +
           CRLF + QStringLiteral(".number {mso-number-format:0;}") + CRLF + QStringLiteral(" </style>") + CRLF +
           QStringLiteral("<TITLE>%1</TITLE>").arg(HtmlEscape(title)) + CRLF + QStringLiteral("</HEAD>") + CRLF +
           QStringLiteral("<BODY>") + CRLF;
}

QString HtmlEnd()
{
    return CRLF + QStringLiteral("</BODY>") + CRLF + QStringLiteral("</HTML>");
}

QByteArray EncodePage(const QString& html)
{
    const TCodePage& cp = CodePage1251();
    QByteArray out;
    out.reserve(html.size());
    for (int i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c.unicode() < 0x80 || cp.ToCode(c) >= 0) {
            cp.AppendEncoded(out, QStringView(&html.constData()[i], 1));
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < html.size() && html[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, html[++i]);
        out += "&#" + QByteArray::number(uint(code)) + ';';
    }
    return out;
}

bool ExportToHTML(TDataSet* dataSet, const QString& fileName, const THTMLExportParams& params,
                  const std::vector<TBookmark>* bookmarks, const QString& paragraph, const QString& pageTitle,
                  const QString& fieldList)
{
    std::vector<TField*> fields;
    const QStringList names = split(fieldList.isEmpty() ? params.FieldFilter : fieldList);
    const TFields& all = dataSet->Fields();
    if (names.isEmpty()) {
        for (int i = 0; i < all.Count(); ++i)
            fields.push_back(all[i]);
    } else {
        for (const QString& n : names)
            if (TField* f = all.FindField(n))
                fields.push_back(f);
    }

    QString html = HtmlHead(pageTitle.isEmpty() ? _("Экспорт данных") : pageTitle);
    if (!paragraph.isEmpty())
        html += QStringLiteral("<P>%1</P>").arg(HtmlEscape(paragraph)) + CRLF;
    QString style = QStringLiteral("font-family:'%1'; font-size:%2pt; color:%3")
                        .arg(HtmlEscape(params.FontName))
                        .arg(params.FontSize)
                        .arg(params.FontColor.name());
    if (params.Bold)
        style += QStringLiteral("; font-weight:bold");
    if (params.Italic)
        style += QStringLiteral("; font-style:italic");
    html += QStringLiteral("<TABLE BORDER=1 CELLSPACING=0 STYLE=\"%1\">").arg(style) + CRLF;
    if (params.ColTitles) {
        html += QStringLiteral("<TR>");
        for (TField* f : fields)
            html += QStringLiteral("<TH>%1</TH>").arg(HtmlEscape(f->DisplayLabel()));
        html += QStringLiteral("</TR>") + CRLF;
    }
    auto writeRow = [&] {
        html += QStringLiteral("<TR>");
        for (TField* f : fields) {
            QString cls;
            QString text;
            if (isNumeric(f)) {
                text = params.FmtNumbers ? f->DisplayText() : f->AsString();
            } else {
                text = f->DisplayText();
                if (!params.FmtTextAsNum)
                    cls = QStringLiteral(" CLASS=text");
            }
            html += QStringLiteral("<TD ALIGN=%1%2>%3</TD>")
                        .arg(QLatin1String(alignOf(f->Alignment)), cls,
                             text.isEmpty() ? QStringLiteral("&nbsp;") : HtmlEscape(text));
        }
        html += QStringLiteral("</TR>") + CRLF;
    };

    const TBookmark position = dataSet->Bookmark();
    dataSet->DisableControls();
    try {
        if (bookmarks) {
            for (const TBookmark& bm : *bookmarks)
                if (dataSet->BookmarkValid(bm)) {
                    dataSet->GotoBookmark(bm);
                    writeRow();
                }
        } else {
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
                writeRow();
        }
    } catch (...) {
        if (!position.isEmpty())
            dataSet->GotoBookmark(position);
        dataSet->EnableControls();
        throw;
    }
    if (!position.isEmpty())
        dataSet->GotoBookmark(position);
    dataSet->EnableControls();
    html += QStringLiteral("</TABLE>");
    html += HtmlEnd();

    const QByteArray bytes = EncodePage(html);
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CheckOSError(fd >= 0);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = errno;
            ::close(fd);
            errno = code;
            CheckOSError(false);
        }
        done += n;
    }
    CheckOSError(::close(fd) == 0);
    return true;
}

}  // namespace DataExport
