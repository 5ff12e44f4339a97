#include "StgIntf.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

template <class F>
HRESULT stgCode(F&& f, QString* message = nullptr)
{
    try {
        f();
    } catch (const EStgError& e) {
        if (message)
            *message = e.Message();
        return e.ErrorCode();
    }
    return S_OK;
}

QString dieText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

QByteArray readStream(const IPtr<IOleStorage>& storage, const QString& path)
{
    IPtr<IOleStream> stream = storage->OpenStream(path, STGM_READ | STGM_SHARE_EXCLUSIVE);
    TStgStream* s = stream->GetTStream();
    s->Seek(0, TOleStream::soFromBeginning);
    QByteArray data(int(s->size()), '\0');
    EXPECT_EQ(s->Read(data.data(), int(data.size())), data.size());
    return data;
}

// A summary information stream as another writer produces it: libgsf's own property-set writer.
QByteArray summaryStream(const char* title)
{
    gsf_init();
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    if (title) {
        GValue* value = g_new0(GValue, 1);
        g_value_init(value, G_TYPE_STRING);
        g_value_set_string(value, title);
        gsf_doc_meta_data_insert(meta, g_strdup(GSF_META_NAME_TITLE), value);
    }
    GValue* author = g_new0(GValue, 1);
    g_value_init(author, G_TYPE_STRING);
    g_value_set_string(author, "Кладовщик");
    gsf_doc_meta_data_insert(meta, g_strdup(GSF_META_NAME_CREATOR), author);
    GsfOutput* out = gsf_output_memory_new();
    gsf_doc_meta_data_write_to_msole(meta, out, FALSE);
    gsf_output_close(out);
    QByteArray bytes(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(out))),
                     qsizetype(gsf_output_size(out)));
    g_object_unref(out);
    g_object_unref(meta);
    return bytes;
}

void makeDocument(const QString& path, const QByteArray& summary)
{
    IPtr<IOleStorage> root;
    GetFileStorageIntf(path, STGM_READWRITE | STGM_FX_CREATE, root);
    IPtr<IOleStream> text = root->OpenStream(u"WordDocument"_qs, STGM_READWRITE | STGM_FX_CREATE);
    text->GetTStream()->Write("body", 4);
    if (!summary.isNull()) {
        IPtr<IOleStream> set = root->OpenStream(QChar(5) + u"SummaryInformation"_qs, STGM_READWRITE | STGM_FX_CREATE);
        set->GetTStream()->Write(summary.constData(), int(summary.size()));
    }
    root->Commit(0);
}

}  // namespace

TEST(StructuredStorage, PathsCreateLevelsAndReuseOpenChildren)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"settings.stg"_qs);
    {
        IPtr<IOleStorage> root;
        GetFileStorageIntf(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_FX_OPENCREATE, root);
        EXPECT_TRUE(root->IsEmpty());
        EXPECT_FALSE(root->GetParent());
        IPtr<IOleStorage> user = root->OpenStorage(u"Users\\ 42 \\Forms"_qs, STGM_READWRITE | STGM_FX_OPENCREATE);
        IPtr<IOleStorage> again = root->OpenStorage(u"users\\42\\FORMS"_qs, STGM_READWRITE | STGM_FX_OPENCREATE);
        EXPECT_EQ(user.get(), again.get());  // open children are reused, case-insensitively
        TStgInfo info;
        user->GetInfo(info);
        EXPECT_EQ(info.Name, u"Forms"_qs);
        EXPECT_EQ(info.Kind, stkStorage);
        IPtr<IOleStorage> level = user->GetParent();
        level->GetInfo(info);
        EXPECT_EQ(info.Name, u"42"_qs);  // the path's parts are trimmed
        EXPECT_EQ(level->GetParent()->GetParent().get(), root.get());

        IPtr<IOleStream> stream = root->OpenStream(u"Users\\42\\Forms\\fmGoods"_qs, STGM_READWRITE | STGM_FX_OPENCREATE);
        EXPECT_EQ(stream->GetStorage().get(), user.get());
        TStgStream* s = stream->GetTStream();
        EXPECT_EQ(s, stream->GetTStream());
        EXPECT_EQ(s->Write("Left=10;Top=20;Width=300", 24), 24);
        EXPECT_EQ(s->Seek(-3, TOleStream::soFromEnd), 21u);
        s->Truncate();
        EXPECT_EQ(s->Write("400", 3), 3);
        char none = 'x';
        EXPECT_EQ(s->Read(&none, 0), 0);
        EXPECT_EQ(none, 'x');
        EXPECT_EQ(stgCode([&] { s->Seek(-1, TOleStream::soFromBeginning); }), STG_E_INVALIDFUNCTION);
        stream->GetInfo(info);
        EXPECT_EQ(info.Size, 24u);
        // No Commit: the changes reach the file when the last reference goes.
    }
    EXPECT_TRUE(IsStgFile(path));
    IPtr<IOleStorage> root;
    GetFileStorageIntf(path, STGM_READ | STGM_SHARE_DENY_WRITE, root);
    EXPECT_TRUE(root->Exists(u"USERS"_qs, stkStorage));
    EXPECT_FALSE(root->Exists(u"Users"_qs, stkStream));
    EXPECT_EQ(readStream(root, u"Users\\42\\Forms\\fmGoods"_qs), QByteArray("Left=10;Top=20;Width=400"));
    EXPECT_EQ(stgCode([&] { root->OpenStorage(u"Users\\43"_qs, STGM_READ); }), STG_E_FILENOTFOUND);
    EXPECT_EQ(stgCode([&] { root->OpenStorage(u"Users\\43"_qs, STGM_READ | STGM_FX_OPENCREATE); }), STG_E_ACCESSDENIED);
    IPtr<IOleStream> readOnly = root->OpenStream(u"Users\\42\\Forms\\fmGoods"_qs, STGM_READ);
    EXPECT_EQ(stgCode([&] { readOnly->GetTStream()->Write("x", 1); }), STG_E_ACCESSDENIED);
}

TEST(StructuredStorage, ElementOperations)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ops.stg"_qs);
    IPtr<IOleStorage> root;
    GetFileStorageIntf(path, STGM_READWRITE | STGM_FX_CREATE, root);
    IPtr<IOleStorage> a = root->OpenStorage(u"A"_qs, STGM_READWRITE | STGM_FX_CREATE);
    a->OpenStream(u"data"_qs, STGM_READWRITE | STGM_FX_CREATE)->GetTStream()->Write("12345", 5);
    IPtr<IOleStorage> b = root->OpenStorage(u"B"_qs, STGM_READWRITE | STGM_FX_CREATE);

    a->CopyElement(u"data"_qs, b.get(), u"copy"_qs);
    a->MoveElement(u"data"_qs, b.get(), u"moved"_qs);
    EXPECT_TRUE(a->IsEmpty());
    b->Rename(u"copy"_qs, u"renamed"_qs);
    EXPECT_EQ(stgCode([&] { b->Rename(u"renamed"_qs, u"MOVED"_qs); }), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(stgCode([&] { b->Delete(u"nothing"_qs); }), STG_E_FILENOTFOUND);
    EXPECT_EQ(stgCode([&] { b->OpenStream(u"bad/name"_qs, STGM_READWRITE | STGM_FX_CREATE); }), STG_E_INVALIDNAME);
    EXPECT_EQ(stgCode([&] { b->OpenStorage(u"moved"_qs, STGM_READWRITE | STGM_FX_OPENCREATE); }), STG_E_FILEALREADYEXISTS);
    b->CopyTo(a.get());
    QStringList names;
    a->Reset();
    TStgInfo info;
    while (a->Next(info))
        names << info.Name + u':' + QString::number(info.Kind) + u':' + QString::number(info.Size);
    names.sort();
    EXPECT_EQ(names, (QStringList{u"moved:2:5"_qs, u"renamed:2:5"_qs}));
    b->Delete(u"renamed"_qs);
    root->Commit(0);
    a = b = root = nullptr;

    GetFileStorageIntf(path, STGM_READ, root);
    EXPECT_EQ(readStream(root, u"A\\renamed"_qs), QByteArray("12345"));
    EXPECT_TRUE(root->Exists(u"b"_qs, stkStorage));
    EXPECT_FALSE(root->OpenStorage(u"B"_qs, STGM_READ)->Exists(u"renamed"_qs, stkStream));
}

TEST(StructuredStorage, ErrorsCarryTheCodeAndTheName)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"none.stg"_qs);
    QString message;
    EXPECT_EQ(stgCode([&] { IsStgFile(missing); }, &message), STG_E_FILENOTFOUND);
    EXPECT_EQ(message.toStdString(), (u"Не удается найти "_qs + missing + u"\rКод ошибки: -2147287038 ($80030002)"_qs).toStdString());
    IPtr<IOleStorage> storage;
    EXPECT_EQ(stgCode([&] { GetFileStorageIntf(missing, STGM_READ, storage); }), STG_E_FILENOTFOUND);
    EXPECT_FALSE(QFile::exists(missing));

    const QString text = dir.filePath(u"plain.txt"_qs);
    writeFile(text, QByteArray(600, 'a'));
    EXPECT_FALSE(IsStgFile(text));
    EXPECT_EQ(stgCode([&] { GetFileStorageIntf(text, STGM_READWRITE, storage); }), STG_E_INVALIDHEADER);
    EXPECT_EQ(fileBytes(text), QByteArray(600, 'a'));

    EXPECT_EQ(stgCode([] { StgErrCheck(S_FALSE, {u"x"_qs}); }), S_FALSE);
    EXPECT_EQ(stgCode([] { StgErrCheck(S_OK); }), S_OK);
}

TEST(StructuredStorage, ATruncatedOrDamagedFileIsRefusedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"good.stg"_qs);
    {
        IPtr<IOleStorage> root;
        GetFileStorageIntf(good, STGM_READWRITE | STGM_FX_CREATE, root);
        IPtr<IOleStream> big = root->OpenStream(u"Big"_qs, STGM_READWRITE | STGM_FX_CREATE);
        const QByteArray payload(20000, 'z');
        big->GetTStream()->Write(payload.constData(), int(payload.size()));
        root->OpenStorage(u"Sub"_qs, STGM_READWRITE | STGM_FX_CREATE)->OpenStream(u"s"_qs, STGM_READWRITE | STGM_FX_CREATE);
    }
    const QByteArray bytes = fileBytes(good);
    ASSERT_GT(bytes.size(), 20000);

    QByteArray smashedDirectory = bytes;
    for (qsizetype i = 512; i < smashedDirectory.size(); ++i)
        smashedDirectory[i] = char(0xFF);
    const QByteArray damaged[] = {bytes.left(bytes.size() / 2), bytes.left(300), smashedDirectory};
    for (const QByteArray& broken : damaged) {
        const QString path = dir.filePath(u"broken.stg"_qs);
        writeFile(path, broken);
        IPtr<IOleStorage> root;
        const HRESULT code = stgCode([&] { GetFileStorageIntf(path, STGM_READWRITE | STGM_FX_OPENCREATE, root); });
        EXPECT_TRUE(code == STG_E_DOCFILECORRUPT || code == STG_E_INVALIDHEADER) << broken.size();
        EXPECT_EQ(fileBytes(path), broken);  // never written back
    }
}

TEST(StructuredStorage, MemoryStorageRoundTripsThroughAStream)
{
    IPtr<IOleStorage> memory;
    GetMemoryStorageIntf(memory);
    memory->OpenStream(u"Env\\App.Style"_qs, STGM_READWRITE | STGM_FX_OPENCREATE)->GetTStream()->Write("Flat", 4);
    memory->OpenStorage(u"Empty"_qs, STGM_READWRITE | STGM_FX_CREATE);
    IPtr<IStreamPersist> persist = memory.query<IStreamPersist>();
    ASSERT_TRUE(persist);
    QBuffer first;
    first.open(QIODevice::ReadWrite);
    first.write("HDR");  // saving writes at the stream's current position
    persist->SaveToStream(&first);
    const QByteArray saved = first.data().mid(3);

    IPtr<IOleStorage> copy;
    GetMemoryStorageIntf(copy);
    QBuffer source;
    source.setData(saved);
    source.open(QIODevice::ReadOnly);
    copy.query<IStreamPersist>()->LoadFromStream(&source);
    EXPECT_EQ(readStream(copy, u"Env\\App.Style"_qs), QByteArray("Flat"));
    EXPECT_TRUE(copy->Exists(u"Empty"_qs, stkStorage));
    QBuffer second;
    second.open(QIODevice::ReadWrite);
    copy.query<IStreamPersist>()->SaveToStream(&second);
    EXPECT_EQ(second.data(), saved);

    // Rubbish loads nothing and leaves the storage as it was.
    QBuffer rubbish;
    rubbish.setData(QByteArray(1024, 'r'));
    rubbish.open(QIODevice::ReadOnly);
    EXPECT_EQ(stgCode([&] { copy.query<IStreamPersist>()->LoadFromStream(&rubbish); }), STG_E_INVALIDHEADER);
    EXPECT_EQ(readStream(copy, u"Env\\App.Style"_qs), QByteArray("Flat"));
}

TEST(StructuredStorage, SummaryTitles)
{
    QTemporaryDir dir;
    const QString titled = dir.filePath(u"invoice.dot"_qs);
    makeDocument(titled, summaryStream("Счёт-фактура"));
    EXPECT_EQ(StorageTitle(titled), u"Счёт-фактура"_qs);
    IPtr<ISummaryInfo> info;
    GetSummaryInfoIntf(titled, info);
    GUID id;
    info->GetFormatID(id);
    EXPECT_EQ(id, CLSID_SummaryInformation);
    Variant author, missing;
    info->GetValue(4, author);
    info->GetValue(77, missing);
    EXPECT_EQ(VarToStr(author), u"Кладовщик"_qs);
    EXPECT_TRUE(missing.IsEmpty());
    QString name;
    info->GetStorageName(name);
    EXPECT_EQ(name, titled);

    const QString untitled = dir.filePath(u"untitled.dot"_qs);
    makeDocument(untitled, summaryStream(nullptr));
    EXPECT_EQ(StorageTitle(untitled), QString());

    const QString bare = dir.filePath(u"bare.dot"_qs);
    makeDocument(bare, QByteArray());
    EXPECT_EQ(dieText([&] { StorageTitle(bare); }), u"Файл "_qs + bare + u" не имеет набора свойств"_qs);
    const GUID other = GUID::fromLiteral("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}");
    EXPECT_EQ(dieText([&] { GetSummaryInfoIntf(titled, other, info); }), u"Файл "_qs + titled + u" не имеет набора свойств"_qs);

    // A property-set stream cut short or holding rubbish is refused, not read past its end.
    const QByteArray good = summaryStream("Накладная");
    for (const QByteArray& bad : {QByteArray(40, 'q'), good.left(30), good.left(60)}) {
        const QString path = dir.filePath(u"bad.dot"_qs);
        makeDocument(path, bad);
        EXPECT_EQ(dieText([&] { StorageTitle(path); }), u"Поток не является набором свойств"_qs) << bad.size();
    }
}
