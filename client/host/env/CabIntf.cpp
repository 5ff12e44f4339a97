#include "CabIntf.h"

#include "Format.h"
#include "SysServ.h"
#include "SysStr.h"
#include "XData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#pragma push_macro("signals")
#undef signals
#include <libgcab.h>
#pragma pop_macro("signals")
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

ECabError::~ECabError() = default;

QString CabErrorText(int code)
{
    static const char* const texts[] = {
        "Нет ошибки",
        "Cab файл не найден",
        "Некорректный формат cab файла",
        "Неизвестная версия cab файла",
        "Cab файл поврежден",
        "Недостаточно памяти",
        "Неизвестный тип компрессии в cab файле",
        "Сбой при декомпрессии данных из cab файла",
        "Ошибка записи извлекаемого файла",
        "Cabinets in a set do not have the same RESERVE sizes",
        "Cabinet returned on fdintNEXT_CABINET is incorrect",
        "Операция прервана пользователем",
    };
    if (code >= 0 && code < int(std::size(texts)))
        return QString::fromUtf8(texts[code]);
    return Format(QStringLiteral("Неизвестная ошибка FDI: %d"), {code});
}

namespace {
const char kSignature[] = "MSCF";
constexpr qsizetype kHeaderSize = 36;
constexpr qsizetype kEntryFixedSize = 16;
constexpr quint16 kNameIsUtf8 = 0x80;
constexpr qsizetype kMaxNameLength = 1024;

[[noreturn]] void cabFail(const QString& cabFileName, const QString& text)
{
    throw ECabError(Format(QStringLiteral("Ошибка распаковки архива \"%s\".\r\r%s"), {cabFileName, text}));
}

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError(0, Format(QStringLiteral("Cannot open file \"%s\". %s"), {file.fileName(), file.errorString()}));
}

bool hasSignature(QFile& file)
{
    const QByteArray head = file.read(4);
    return head == QByteArrayView(kSignature, 4);
}

// A member name as a relative path that stays inside its folder: no root, no drive, no "..".
bool safeMemberPath(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() > 1 && name[1] == u':'))
        return false;
    for (const QString& part : name.split(u'/'))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

struct GErrorHolder {
    GError* error = nullptr;
    ~GErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
    QString text() const { return error ? QString::fromUtf8(error->message) : QString(); }
};
}  // namespace

bool ListCabFiles(const QString& cabFileName, const QString& mask, QStringList& list)
{
    QFile file(cabFileName);
    openForReading(file);
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() < kHeaderSize || !header.startsWith(kSignature))
        DIE(CabErrorText(2));
    const quint32 firstEntry = qFromLittleEndian<quint32>(header.constData() + 16);
    const quint16 count = qFromLittleEndian<quint16>(header.constData() + 28);
    if (!file.seek(firstEntry))
        DIE(QStringLiteral("Cabinet: Failure setting file stream position"));
    QStringDecoder cp1251("windows-1251");
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const QByteArray fixed = file.read(kEntryFixedSize);
        if (fixed.size() < kEntryFixedSize)
            cabFail(cabFileName, CabErrorText(4));
        const quint16 attributes = qFromLittleEndian<quint16>(fixed.constData() + 14);
        QByteArray raw;
        char c = 0;
        for (;;) {
            if (!file.getChar(&c) || raw.size() > kMaxNameLength)
                cabFail(cabFileName, CabErrorText(4));
            if (c == 0)
                break;
            raw.append(c);
        }
        const QString name = (attributes & kNameIsUtf8) ? QString::fromUtf8(raw) : cp1251.decode(raw);
        if (mask.isEmpty() || StrCompMask(name, mask, u'*', u'?')) {
            list.append(name);
            any = true;
        }
    }
    return any;
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
class TCabDecompressIntf : public Implements<TInterfacedObject, ICabDecompress> {
public:
    explicit TCabDecompressIntf(const QString& cabFileName) : fileName_(QFileInfo(cabFileName).absoluteFilePath())
    {
        QFile file(fileName_);
        if (!file.exists())
            cabFail(fileName_, CabErrorText(1));
        openForReading(file);
        if (!hasSignature(file))
            cabFail(fileName_, CabErrorText(2));
        file.close();
        GFile* gfile = g_file_new_for_path(QFile::encodeName(fileName_).constData());
        GErrorHolder err;
        stream_ = G_INPUT_STREAM(g_file_read(gfile, nullptr, &err.error));
        g_object_unref(gfile);
        if (!stream_)
            cabFail(fileName_, CabErrorText(1) + QStringLiteral("\r\r") + err.text());
        cab_ = gcab_cabinet_new();
        if (!gcab_cabinet_load(cab_, stream_, nullptr, &err.error))
            cabFail(fileName_, CabErrorText(4) + QStringLiteral("\r\r") + err.text());
    }

    ~TCabDecompressIntf() override
    {
        if (cab_)
            g_object_unref(cab_);
        if (stream_)
            g_object_unref(stream_);
    }

    QString GetCabFileName() override { return fileName_; }
    QString GetDestFolder() override { return destFolder_; }
    void SetDestFolder(const QString& folder) override { destFolder_ = folder; }

    bool Extract(const QString& mask, const QString& targetFileName) override
    {
        struct Pass {
            QString mask;
            QString folder;
            QString targetName;
            QString error;
            bool extracted = false;
        } pass;
        pass.mask = mask;
        const QFileInfo target(targetFileName);
        if (!targetFileName.isEmpty() && targetFileName.contains(u'/'))
            pass.folder = target.absolutePath();
        else if (!destFolder_.isEmpty())
            pass.folder = destFolder_;
        else
            pass.folder = QFileInfo(fileName_).absolutePath();
        pass.folder = QDir::cleanPath(QFileInfo(pass.folder).absoluteFilePath());
        if (!targetFileName.isEmpty())
            pass.targetName = target.fileName();

        auto callback = [](GCabFile* file, gpointer data) -> gboolean {
            auto* p = static_cast<Pass*>(data);
            if (!p->error.isEmpty())
                return FALSE;
            const QString stored = QString::fromUtf8(gcab_file_get_name(file));
            if (!StrCompMask(stored, p->mask, u'*', u'?'))
                return FALSE;
            const QString member = QString(stored).replace(u'\\', u'/');
            const QString name = p->targetName.isEmpty() ? member : p->targetName;
            const QString prefix =
                Format(QStringLiteral("Cabinet: Сбой при извлечении файла %s в папку %s"), {member, p->folder})
                + QStringLiteral("\r\r");
            if (!safeMemberPath(name)) {
                p->error = prefix + QStringLiteral("Имя файла выводит за пределы папки");
                return FALSE;
            }
            if (!QFileInfo(p->folder).isDir()) {
                p->error = prefix + QStringLiteral("Папка не найдена");
                return FALSE;
            }
            const QString parent = QFileInfo(p->folder + u'/' + name).absolutePath();
            if (!QDir().mkpath(parent)) {
                p->error = prefix + QStringLiteral("Не удалось создать папку");
                return FALSE;
            }
            gcab_file_set_extract_name(file, name.toUtf8().constData());
            p->extracted = true;
            return TRUE;
        };

        GFile* folder = g_file_new_for_path(QFile::encodeName(pass.folder).constData());
        GErrorHolder err;
        const bool ok = gcab_cabinet_extract_simple(cab_, folder, callback, &pass, nullptr, &err.error);
        g_object_unref(folder);
        if (!pass.error.isEmpty())
            cabFail(fileName_, pass.error);
        if (!ok)
            cabFail(fileName_, CabErrorText(7) + QStringLiteral("\r\r") + err.text());
        return pass.extracted;
    }

private:
    QString fileName_;
    QString destFolder_;
    GInputStream* stream_ = nullptr;
    GCabCabinet* cab_ = nullptr;
};
}  // namespace

void GetCabDecompressIntf(const QString& cabFileName, IPtr<ICabDecompress>& intf)
{
    intf = make_intf<TCabDecompressIntf, ICabDecompress>(cabFileName);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
// The messages libxml2 and libxslt report while one transformation runs.
thread_local QString xslMessages;

void collectMessage(void*, const char* fmt, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    xslMessages += QString::fromUtf8(buffer);
}

struct XslScope {
    XslScope()
    {
        xslMessages.clear();
        xmlSetGenericErrorFunc(nullptr, collectMessage);
        xsltSetGenericErrorFunc(nullptr, collectMessage);
    }
    ~XslScope()
    {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
        if (doc)
            xmlFreeDoc(doc);
        if (result)
            xmlFreeDoc(result);
        if (style)
            xsltFreeStylesheet(style);
    }
    [[noreturn]] void fail(const QString& what) const
    {
        DIE(QStringLiteral("XSLT: %s\r\r%s"), {what, xslMessages.trimmed()});
    }
    xmlDocPtr doc = nullptr;
    xmlDocPtr result = nullptr;
    xsltStylesheetPtr style = nullptr;
};
}  // namespace

void XslTransformProc(const QString& xmlText, const QString& styleMask, QString& result)
{
    IPtr<IXFiles> files;
    XFilesPr::GetIntf(styleMask, true, files);
    const QString styleFile = files->get_Files(0);

    XslScope s;
    const QByteArray text = xmlText.toUtf8();
    s.doc = xmlReadMemory(text.constData(), int(text.size()), "data.xml", "UTF-8", XML_PARSE_NONET);
    if (!s.doc)
        s.fail(QStringLiteral("некорректный XML текст"));
    xmlDocPtr styleDoc = xmlReadFile(QFile::encodeName(styleFile).constData(), nullptr, XML_PARSE_NONET);
    if (!styleDoc)
        s.fail(styleFile);
    s.style = xsltParseStylesheetDoc(styleDoc);
    if (!s.style) {
        xmlFreeDoc(styleDoc);
        s.fail(styleFile);
    }
    s.result = xsltApplyStylesheet(s.style, s.doc, nullptr);
    if (!s.result)
        s.fail(styleFile);
    xmlChar* out = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&out, &length, s.result, s.style) != 0)
        s.fail(styleFile);
    const QByteArray bytes(reinterpret_cast<const char*>(out), length);
    xmlFree(out);
    const char* encoding = reinterpret_cast<const char*>(s.style->encoding);
    if (encoding && qstricmp(encoding, "UTF-8") != 0) {
        QStringDecoder decoder(encoding);
        if (decoder.isValid()) {
            result = decoder.decode(bytes);
            return;
        }
    }
    result = QString::fromUtf8(bytes);
}
