#include "StgIntf.h"

#include "CodePages.h"
#include "Format.h"
#include "SysServ.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>

// ---------------------------------------------------------------------------------------------------------------------
// The element tree of one compound file

struct TStgNode {
    QString name;
    TStgKind kind = stkStorage;
    QByteArray data;  // a stream's content
    std::vector<std::shared_ptr<TStgNode>> children;
    uint8_t clsid[16] = {};

    std::shared_ptr<TStgNode> find(const QString& n, TStgKind k = stkNone) const
    {
        for (const auto& c : children)
            if ((k == stkNone || c->kind == k) && c->name.compare(n, Qt::CaseInsensitive) == 0)
                return c;
        return nullptr;
    }
    void remove(const std::shared_ptr<TStgNode>& node)
    {
        std::erase(children, node);
    }
    std::shared_ptr<TStgNode> clone(const QString& newName) const
    {
        auto copy = std::make_shared<TStgNode>();
        copy->name = newName;
        copy->kind = kind;
        copy->data = data;
        std::memcpy(copy->clsid, clsid, sizeof clsid);
        for (const auto& c : children)
            copy->children.push_back(c->clone(c->name));
        return copy;
    }
};

// What all storages and streams opened from one file (or one memory block) share.
struct TStgDocument {
    QString fileName;  // empty for a memory storage
    bool writable = false;
    bool dirty = false;
    std::shared_ptr<TStgNode> root = std::make_shared<TStgNode>();

    void save();
};

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

template <class T>
struct GUnref {
    void operator()(T* p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

bool validName(const QString& name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    for (QChar c : name)
        if (c == u'\\' || c == u'/' || c == u':' || c == u'!')
            return false;
    return true;
}

void checkName(const QString& name)
{
    if (!validName(name))
        StgErrCheck(STG_E_INVALIDNAME, {name});
}

void readTree(GsfInfile* dir, TStgNode& node, const QString& fileName)
{
    const int count = gsf_infile_num_children(dir);
    for (int i = 0; i < count; ++i) {
        GPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (!child)
            StgErrCheck(STG_E_DOCFILECORRUPT, {fileName});
        auto element = std::make_shared<TStgNode>();
        element->name = QString::fromUtf8(gsf_infile_name_by_index(dir, i));
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
            element->kind = stkStorage;
            if (GSF_IS_INFILE_MSOLE(child.get()))
                gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), element->clsid);
            readTree(GSF_INFILE(child.get()), *element, fileName);
        } else {
            element->kind = stkStream;
            const gsf_off_t size = gsf_input_size(child.get());
            if (size < 0 || size > std::numeric_limits<int>::max())
                StgErrCheck(STG_E_DOCFILECORRUPT, {fileName});
            element->data.resize(qsizetype(size));
            if (size > 0 && !gsf_input_read(child.get(), size_t(size), reinterpret_cast<guint8*>(element->data.data())))
                StgErrCheck(STG_E_DOCFILECORRUPT, {fileName});
        }
        node.children.push_back(std::move(element));
    }
}

// The tree of a compound file's bytes; a file that is none or is damaged is refused with the file's name.
std::shared_ptr<TStgNode> parseCompound(const QByteArray& bytes, const QString& fileName)
{
    initGsf();
    if (bytes.size() < 512 || std::memcmp(bytes.constData(), kSignature, sizeof kSignature) != 0)
        StgErrCheck(STG_E_INVALIDHEADER, {fileName});
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE));
    GError* err = nullptr;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err));
    if (err)
        g_error_free(err);
    if (!ole)
        StgErrCheck(STG_E_DOCFILECORRUPT, {fileName});
    auto root = std::make_shared<TStgNode>();
    root->name = fileName;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.get()), root->clsid);
    readTree(ole.get(), *root, fileName);
    return root;
}

void writeTree(GsfOutfile* dir, const TStgNode& node)
{
    for (const auto& c : node.children) {
        GPtr<GsfOutput> child(gsf_outfile_new_child(dir, c->name.toUtf8().constData(), c->kind == stkStorage));
        if (c->kind == stkStorage) {
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child.get()), c->clsid);
            writeTree(GSF_OUTFILE(child.get()), *c);
        } else if (!c->data.isEmpty()) {
            gsf_output_write(child.get(), size_t(c->data.size()), reinterpret_cast<const guint8*>(c->data.constData()));
        }
        gsf_output_close(child.get());
    }
}

QByteArray serializeCompound(const TStgNode& root)
{
    initGsf();
    GPtr<GsfOutput> memory(gsf_output_memory_new());
    {
        GPtr<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), root.clsid);
        writeTree(ole.get(), root);
        gsf_output_close(GSF_OUTPUT(ole.get()));
    }
    const gsf_off_t size = gsf_output_size(memory.get());
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

QByteArray readFileBytes(const QString& fileName)
{
    QFile f(fileName);
    if (!f.exists())
        StgErrCheck(STG_E_FILENOTFOUND, {fileName});
    if (!f.open(QIODevice::ReadOnly))
        StgErrCheck(STG_E_ACCESSDENIED, {fileName});
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        StgErrCheck(STG_E_READFAULT, {fileName});
    return bytes;
}

bool modeWrites(int mode)
{
    return mode & (STGM_WRITE | STGM_READWRITE | STGM_CREATE | STGM_FX_CREATE | STGM_FX_OPENCREATE);
}

}  // namespace

void TStgDocument::save()
{
    if (fileName.isEmpty() || !writable)
        return;
    const QByteArray bytes = serializeCompound(*root);
    // The old file stays as it was until the new one is complete.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        StgErrCheck(STG_E_ACCESSDENIED, {fileName});
    if (f.write(bytes) != bytes.size() || !f.commit())
        StgErrCheck(STG_E_WRITEFAULT, {fileName});
    dirty = false;
}

// ---------------------------------------------------------------------------------------------------------------------
// Errors

EStgError::EStgError(HRESULT errorCode, const QString& description)
    // The code shows in hexadecimal as a 32-bit value.
    : Exception(Format(u"%s\rКод ошибки: %1:d ($%2:s)"_qs, {description, int(errorCode), IntToHex(uint32_t(errorCode), 1)})),
      errorCode_(errorCode)
{
}
EStgError::~EStgError() = default;

QString StgErrorText(HRESULT code)
{
    switch (code) {
    case S_FALSE: return u"%1: операция не выполнена"_qs;
    case STG_E_INVALIDFUNCTION: return u"Недопустимая функция: %1"_qs;
    case STG_E_FILENOTFOUND: return u"Не удается найти %1"_qs;
    case STG_E_PATHNOTFOUND: return u"Не удается найти путь %1"_qs;
    case STG_E_ACCESSDENIED: return u"Отказано в доступе к %1"_qs;
    case STG_E_WRITEFAULT: return u"Ошибка записи %1"_qs;
    case STG_E_READFAULT: return u"Ошибка чтения %1"_qs;
    case STG_E_FILEALREADYEXISTS: return u"%1 уже существует"_qs;
    case STG_E_INVALIDHEADER: return u"Файл %1 не является составным файлом"_qs;
    case STG_E_INVALIDNAME: return u"Недопустимое имя \"%1\""_qs;
    case STG_E_DOCFILECORRUPT: return u"Составной файл %1 поврежден"_qs;
    default: return QString();
    }
}

void StgErrCheck(HRESULT code, FormatArgs args)
{
    if (code == S_OK)
        return;
    QString text = StgErrorText(code);
    if (text.isEmpty()) {
        text = SysErrorMessageFmt(code, args);
    } else {
        int k = 1;
        for (const FormatArg& arg : args)
            text.replace(QStringLiteral("%%1").arg(k++), arg.kind() == FormatArg::Kind::String ? arg.stringValue()
                                                                                              : Format(u"%s"_qs, {arg}));
    }
    throw EStgError(code, text);
}

bool IsStgFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.exists())
        StgErrCheck(STG_E_FILENOTFOUND, {fileName});
    if (!f.open(QIODevice::ReadOnly))
        StgErrCheck(STG_E_ACCESSDENIED, {fileName});
    const QByteArray head = f.read(512);
    return head.size() == 512 && std::memcmp(head.constData(), kSignature, sizeof kSignature) == 0;
}

// ---------------------------------------------------------------------------------------------------------------------
// Streams

TOleStream::TOleStream(std::shared_ptr<TStgDocument> doc, std::shared_ptr<TStgNode> node, bool writable)
    : doc_(std::move(doc)), node_(std::move(node)), writable_(writable)
{
    QIODevice::open((writable_ ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered);
}

TOleStream::~TOleStream() = default;

qint64 TOleStream::size() const
{
    return node_->data.size();
}

bool TOleStream::seek(qint64 pos)
{
    return pos >= 0 && QIODevice::seek(pos);
}

qint64 TOleStream::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 n = std::max<qint64>(0, std::min<qint64>(maxSize, node_->data.size() - at));
    if (n > 0)
        std::memcpy(data, node_->data.constData() + at, size_t(n));
    return n;
}

qint64 TOleStream::writeData(const char* data, qint64 maxSize)
{
    if (!writable_)
        return -1;
    const qint64 at = pos();
    if (at + maxSize > node_->data.size())
        node_->data.resize(qsizetype(at + maxSize), '\0');
    std::memcpy(node_->data.data() + at, data, size_t(maxSize));
    doc_->dirty = true;
    return maxSize;
}

int TOleStream::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const qint64 n = QIODevice::read(static_cast<char*>(buffer), count);
    if (n < 0)
        StgErrCheck(STG_E_READFAULT, {node_->name});
    return int(n);
}

int TOleStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    if (!writable_)
        StgErrCheck(STG_E_ACCESSDENIED, {node_->name});
    const qint64 n = QIODevice::write(static_cast<const char*>(buffer), count);
    if (n != count)
        StgErrCheck(STG_E_WRITEFAULT, {node_->name});
    return int(n);
}

uint32_t TOleStream::Seek(int64_t offset, int origin)
{
    int64_t base = 0;
    if (origin == soFromCurrent)
        base = pos();
    else if (origin == soFromEnd)
        base = node_->data.size();
    else if (origin != soFromBeginning)
        StgErrCheck(STG_E_INVALIDFUNCTION, {node_->name});
    const int64_t target = base + offset;
    if (target < 0 || !seek(target))
        StgErrCheck(STG_E_INVALIDFUNCTION, {node_->name});
    return uint32_t(target);
}

void TOleStream::SetSize(int64_t newSize)
{
    if (!writable_)
        StgErrCheck(STG_E_ACCESSDENIED, {node_->name});
    if (newSize < 0 || newSize > std::numeric_limits<int>::max())
        StgErrCheck(STG_E_INVALIDFUNCTION, {node_->name});
    node_->data.resize(qsizetype(newSize), '\0');
    doc_->dirty = true;
}

void TOleStream::Truncate()
{
    SetSize(pos());
}

void TOleStream::GetInfo(TStgInfo& info) const
{
    info.Name = node_->name;
    info.Kind = stkStream;
    info.Size = uint32_t(node_->data.size());
}

class TOleStreamIntf : public Implements<TInterfacedObject, IOleStream> {
public:
    TOleStreamIntf(IPtr<IOleStorage> storage, std::shared_ptr<TStgDocument> doc, std::shared_ptr<TStgNode> node, bool writable)
        : storage_(std::move(storage)), doc_(std::move(doc)), node_(std::move(node)), writable_(writable)
    {
    }
    ~TOleStreamIntf() override
    {
        if (stream_) {
            stream_->owner_ = nullptr;
            delete stream_;
        }
    }

    TStgStream* GetTStream() override
    {
        if (!stream_)
            stream_ = new TStgStream(this, doc_, node_, writable_);
        return stream_;
    }
    IPtr<IOleStorage> GetStorage() override { return storage_; }
    TStgNode* GetIStream() override { return node_.get(); }
    void GetInfo(TStgInfo& info) override
    {
        info.Name = node_->name;
        info.Kind = stkStream;
        info.Size = uint32_t(node_->data.size());
    }

private:
    friend class TStgStream;
    IPtr<IOleStorage> storage_;
    std::shared_ptr<TStgDocument> doc_;
    std::shared_ptr<TStgNode> node_;
    bool writable_;
    TStgStream* stream_ = nullptr;
};

TStgStream::TStgStream(TOleStreamIntf* owner, std::shared_ptr<TStgDocument> doc, std::shared_ptr<TStgNode> node, bool writable)
    : TOleStream(std::move(doc), std::move(node), writable), owner_(owner)
{
}

TStgStream::~TStgStream()
{
    if (owner_)
        owner_->stream_ = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------------
// Storages

namespace {

class TOleStorageIntf : public Implements<TInterfacedObject, IOleStorage, IObjectReference> {
public:
    TOleStorageIntf(std::shared_ptr<TStgDocument> doc, std::shared_ptr<TStgNode> node, bool writable,
                    TOleStorageIntf* parent = nullptr)
        : parent_(parent ? IPtr<IOleStorage>(static_cast<IOleStorage*>(parent)) : nullptr), parentObj_(parent),
          doc_(std::move(doc)), node_(std::move(node)), writable_(writable)
    {
        if (parentObj_)
            parentObj_->children_.append(this);
    }
    ~TOleStorageIntf() override
    {
        if (parentObj_)
            parentObj_->children_.removeOne(this);
        // A changed file is written when its last user lets go of it.
        if (!parentObj_ && doc_->dirty) {
            try {
                doc_->save();
            } catch (const std::exception& e) {
                qWarning("%s", e.what());
            }
        }
    }

    TObject* GetInstance() override { return this; }

    IPtr<IOleStorage> OpenStorage(const QString& path, int mode) override
    {
        const qsizetype slash = path.indexOf(u'\\');
        const QString head = slash < 0 ? path : path.left(slash).trimmed();
        const QString rest = slash < 0 ? QString() : path.mid(slash + 1);
        IPtr<IOleStorage> child;
        for (TOleStorageIntf* open : std::as_const(children_))
            if (open->node_->name.compare(head, Qt::CaseInsensitive) == 0) {
                child = static_cast<IOleStorage*>(open);
                break;
            }
        if (!child)
            child = openChild(head, mode);
        return rest.isEmpty() ? child : child->OpenStorage(rest, mode);
    }

    IPtr<IOleStream> OpenStream(const QString& path, int mode) override
    {
        const qsizetype slash = path.lastIndexOf(u'\\');
        if (slash >= 0)
            return OpenStorage(path.left(slash), mode)->OpenStream(path.mid(slash + 1), mode);
        checkName(path);
        std::shared_ptr<TStgNode> node;
        if (mode & STGM_FX_CREATE || (mode & STGM_FX_OPENCREATE && !Exists(path, stkStream))) {
            node = createElement(path, stkStream, mode & STGM_FX_CREATE);
        } else {
            node = node_->find(path, stkStream);
            if (!node)
                StgErrCheck(STG_E_FILENOTFOUND, {path});
        }
        return make_intf<TOleStreamIntf, IOleStream>(IPtr<IOleStorage>(this), doc_, node, writable_ && modeWrites(mode));
    }

    void Reset() override
    {
        enum_ = node_->children;
        enumPos_ = 0;
    }
    bool Next(TStgInfo& info) override
    {
        if (enumPos_ >= enum_.size())
            return false;
        const auto& e = enum_[enumPos_++];
        info.Name = e->name;
        info.Kind = e->kind;
        info.Size = e->kind == stkStream ? uint32_t(e->data.size()) : 0;
        return true;
    }
    bool IsEmpty() override
    {
        Reset();
        return enum_.empty();
    }
    bool Exists(const QString& name, TStgKind kind) override
    {
        Reset();
        TStgInfo info;
        while (Next(info))
            if (info.Kind == kind && info.Name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    void Rename(const QString& oldName, const QString& newName) override
    {
        checkWritable();
        checkName(newName);
        auto node = existing(oldName);
        if (node_->find(newName) && node_->find(newName) != node)
            StgErrCheck(STG_E_FILEALREADYEXISTS, {newName});
        node->name = newName;
        doc_->dirty = true;
    }
    void Delete(const QString& name) override
    {
        checkWritable();
        auto node = existing(name);
        node_->remove(node);
        for (TOleStorageIntf* open : std::as_const(children_))
            if (open->node_ == node)
                open->detach();
        doc_->dirty = true;
    }
    void CopyElement(const QString& name, IOleStorage* target, const QString& newName) override
    {
        auto node = existing(name);
        TOleStorageIntf* to = storageOf(target);
        to->checkWritable();
        checkName(newName);
        to->put(node->clone(newName));
    }
    void MoveElement(const QString& name, IOleStorage* target, const QString& newName) override
    {
        CopyElement(name, target, newName);
        Delete(name);
    }
    void CopyTo(IOleStorage* target) override
    {
        TOleStorageIntf* to = storageOf(target);
        to->checkWritable();
        for (const auto& c : node_->children)
            to->put(c->clone(c->name));
    }
    void Commit(int) override
    {
        if (doc_->dirty)
            doc_->save();
    }
    // Changes go straight into the element tree (the direct mode), so there is nothing to take back.
    void Revert() override {}
    IPtr<IOleStorage> GetParent() override { return parent_; }
    TStgNode* GetStorage() override { return node_.get(); }
    void GetInfo(TStgInfo& info) override
    {
        info.Name = node_->name;
        info.Kind = stkStorage;
        info.Size = 0;
    }

    void detach()
    {
        parentObj_ = nullptr;  // the element is gone; the object lives on without a place in the tree
    }

protected:
    void checkWritable() const
    {
        if (!writable_)
            StgErrCheck(STG_E_ACCESSDENIED, {node_->name});
    }
    std::shared_ptr<TStgNode> existing(const QString& name) const
    {
        auto node = node_->find(name);
        if (!node)
            StgErrCheck(STG_E_FILENOTFOUND, {name});
        return node;
    }
    static TOleStorageIntf* storageOf(IOleStorage* target)
    {
        IPtr<IObjectReference> ref = IPtr<IOleStorage>(target).query<IObjectReference>();
        auto* storage = ref ? dynamic_cast<TOleStorageIntf*>(ref->GetInstance()) : nullptr;
        if (!storage)
            StgErrCheck(STG_E_INVALIDFUNCTION, {QStringLiteral("IOleStorage")});
        return storage;
    }
    // Puts an element in, replacing one of the same name.
    void put(std::shared_ptr<TStgNode> node)
    {
        if (auto old = node_->find(node->name))
            node_->remove(old);
        node_->children.push_back(std::move(node));
        doc_->dirty = true;
    }
    std::shared_ptr<TStgNode> createElement(const QString& name, TStgKind kind, bool replace)
    {
        checkWritable();
        if (auto old = node_->find(name)) {
            if (!replace)
                StgErrCheck(STG_E_FILEALREADYEXISTS, {name});
            node_->remove(old);
        }
        auto node = std::make_shared<TStgNode>();
        node->name = name;
        node->kind = kind;
        node_->children.push_back(node);
        doc_->dirty = true;
        return node;
    }
    IPtr<IOleStorage> openChild(const QString& name, int mode)
    {
        checkName(name);
        std::shared_ptr<TStgNode> node;
        if (mode & STGM_FX_CREATE || (mode & STGM_FX_OPENCREATE && !Exists(name, stkStorage))) {
            node = createElement(name, stkStorage, mode & STGM_FX_CREATE);
        } else {
            node = node_->find(name, stkStorage);
            if (!node)
                StgErrCheck(STG_E_FILENOTFOUND, {name});
        }
        return make_intf<TOleStorageIntf, IOleStorage>(doc_, node, writable_ && modeWrites(mode), this);
    }

    IPtr<IOleStorage> parent_;
    TOleStorageIntf* parentObj_;
    std::shared_ptr<TStgDocument> doc_;
    std::shared_ptr<TStgNode> node_;
    bool writable_;
    QList<TOleStorageIntf*> children_;
    std::vector<std::shared_ptr<TStgNode>> enum_;
    size_t enumPos_ = 0;
};

class TMemoryStorageIntf : public Implements<TOleStorageIntf, IStreamPersist> {
public:
    TMemoryStorageIntf() : Implements(std::make_shared<TStgDocument>(), nullptr, true)
    {
        doc_->writable = true;
        node_ = doc_->root;
    }

    void LoadFromStream(QIODevice* stream) override
    {
        if (!stream->seek(0))
            StgErrCheck(STG_E_READFAULT, {QString()});
        const QByteArray bytes = stream->readAll();
        auto loaded = parseCompound(bytes, QString());
        // The elements are replaced in place so that this object stays the root of what was loaded.
        node_->children = std::move(loaded->children);
        std::memcpy(node_->clsid, loaded->clsid, sizeof node_->clsid);
        for (TOleStorageIntf* open : std::as_const(children_))
            open->detach();
        children_.clear();
        doc_->dirty = false;
    }
    void SaveToStream(QIODevice* stream) override
    {
        const QByteArray bytes = serializeCompound(*node_);
        if (stream->write(bytes) != bytes.size())
            StgErrCheck(STG_E_WRITEFAULT, {QString()});
    }
};

// ---------------------------------------------------------------------------------------------------------------------
// Property sets

const QString SNotPropertySet = u"Поток не является набором свойств"_qs;

class TSummaryInfoIntf : public Implements<TInterfacedObject, ISummaryInfo> {
public:
    TSummaryInfoIntf(const QString& storageName, QByteArray bytes) : storageName_(storageName), bytes_(std::move(bytes))
    {
        uint16_t byteOrder = 0, format = 0;
        uint32_t sections = 0;
        if (!u16(0, byteOrder) || !u16(2, format) || !u32(24, sections) || byteOrder != 0xFFFE || format != 0)
            DIE(SNotPropertySet);
        if (sections == 0 || sections > uint32_t(bytes_.size()) / 20)
            DIE(SNotPropertySet);
        for (uint32_t s = 0; s < sections; ++s) {
            const qint64 entry = 28 + qint64(s) * 20;
            uint32_t offset = 0, size = 0, count = 0;
            if (!guid(entry, fmtid_) || !u32(entry + 16, offset) || !u32(offset, size) || !u32(qint64(offset) + 4, count))
                DIE(SNotPropertySet);
            if (count > uint32_t(bytes_.size()) / 8)
                DIE(SNotPropertySet);
            for (uint32_t p = 0; p < count; ++p) {
                uint32_t id = 0, valueOffset = 0;
                if (!u32(qint64(offset) + 8 + qint64(p) * 8, id) || !u32(qint64(offset) + 12 + qint64(p) * 8, valueOffset))
                    DIE(SNotPropertySet);
                props_.append({id, qint64(offset) + valueOffset, Variant(), false});
            }
        }
    }

    void GetFormatID(GUID& fmtid) override { fmtid = fmtid_; }
    void GetStorageName(QString& name) override { name = storageName_; }

    void GetValue(int propId, Variant& value) override
    {
        value = Variant();
        for (auto& p : props_) {
            if (p.id != uint32_t(propId))
                continue;
            if (!p.read) {
                p.value = readValue(p.offset);
                p.read = true;
            }
            value = p.value;
            return;
        }
    }

private:
    struct TSummaryPropInfo {
        uint32_t id;
        qint64 offset;
        Variant value;
        bool read;
    };

    bool u16(qint64 at, uint16_t& v) const
    {
        if (at < 0 || at + 2 > bytes_.size())
            return false;
        v = uint16_t(uint8_t(bytes_[at]) | uint8_t(bytes_[at + 1]) << 8);
        return true;
    }
    bool u32(qint64 at, uint32_t& v) const
    {
        if (at < 0 || at + 4 > bytes_.size())
            return false;
        v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | uint8_t(bytes_[at + i]);
        return true;
    }
    bool guid(qint64 at, GUID& g) const
    {
        uint16_t d2 = 0, d3 = 0;
        if (!u32(at, g.d1) || !u16(at + 4, d2) || !u16(at + 6, d3) || at + 16 > bytes_.size())
            return false;
        g.d2 = d2;
        g.d3 = d3;
        for (int i = 0; i < 8; ++i)
            g.d4[i] = uint8_t(bytes_[at + 8 + i]);
        return true;
    }

    // The code page of the set (property 1) decides how 8-bit strings read; without one the system's, Windows-1251.
    QString decode8(const QByteArray& raw)
    {
        if (codePage_ < 0) {
            codePage_ = 0;
            for (const auto& p : props_) {
                uint32_t type = 0;
                uint16_t cp = 0;
                if (p.id == 1 && u32(p.offset, type) && (type & 0xFFFF) == 2 && u16(p.offset + 4, cp))
                    codePage_ = cp;
            }
        }
        if (codePage_ == 1200) {
            QByteArray even = raw.left(raw.size() & ~1);
            QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(even.constData()), even.size() / 2);
            const qsizetype zero = s.indexOf(QChar(0));
            return zero < 0 ? s : s.left(zero);
        }
        const qsizetype zero = raw.indexOf('\0');
        const QByteArray text = zero < 0 ? raw : raw.left(zero);
        if (codePage_ == 65001)
            return QString::fromUtf8(text);
        if (codePage_ > 0 && codePage_ != 1251) {
            QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage_)).constData());
            if (decoder.isValid())
                return decoder.decode(text);
        }
        return CodePage1251().Decode(text);
    }

    Variant readValue(qint64 at)
    {
        uint32_t type = 0, count = 0;
        if (!u32(at, type))
            DIE(SNotPropertySet);
        type &= 0xFFFF;
        if (type != 8 && type != 30 && type != 31)
            return Variant();
        if (!u32(at + 4, count))
            DIE(SNotPropertySet);
        const qint64 bytes = type == 31 ? qint64(count) * 2 : qint64(count);
        if (at + 8 + bytes > bytes_.size())
            DIE(SNotPropertySet);
        const QByteArray raw = bytes_.mid(at + 8, bytes);
        if (type == 31) {
            QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), count);
            const qsizetype zero = s.indexOf(QChar(0));
            return Variant(zero < 0 ? s : s.left(zero));
        }
        return Variant(decode8(raw));
    }

    QString storageName_;
    QByteArray bytes_;
    GUID fmtid_;
    QList<TSummaryPropInfo> props_;
    int codePage_ = -1;
};

}  // namespace

void GetFileStorageIntf(const QString& fileName, int mode, IPtr<IOleStorage>& storage)
{
    auto doc = std::make_shared<TStgDocument>();
    doc->fileName = fileName;
    const bool create = mode & (STGM_FX_CREATE | STGM_CREATE) || (mode & STGM_FX_OPENCREATE && !QFileInfo::exists(fileName));
    doc->writable = create || (mode & (STGM_WRITE | STGM_READWRITE));
    if (create) {
        doc->root->name = fileName;
        doc->dirty = true;
        doc->save();
    } else {
        doc->root = parseCompound(readFileBytes(fileName), fileName);
    }
    storage = make_intf<TOleStorageIntf, IOleStorage>(doc, doc->root, doc->writable);
}

void GetMemoryStorageIntf(IPtr<IOleStorage>& storage)
{
    storage = make_intf<TMemoryStorageIntf, IOleStorage>();
}

void GetSummaryInfoIntf(const QString& fileName, const GUID& fmtid, IPtr<ISummaryInfo>& info)
{
    IPtr<IOleStorage> storage;
    GetFileStorageIntf(fileName, STGM_READ | STGM_SHARE_DENY_WRITE, storage);
    TStgInfo element;
    QStringList sets;
    storage->Reset();
    while (storage->Next(element))
        if (element.Kind == stkStream && element.Name.startsWith(QChar(5)))
            sets << element.Name;
    for (const QString& name : sets) {
        IPtr<IOleStream> stream = storage->OpenStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
        TStgInfo root;
        storage->GetInfo(root);
        IPtr<ISummaryInfo> set = make_intf<TSummaryInfoIntf, ISummaryInfo>(root.Name, stream->GetIStream()->data);
        GUID id;
        set->GetFormatID(id);
        if (id == fmtid) {
            info = set;
            return;
        }
    }
    DIE(u"Файл %s не имеет набора свойств"_qs, {fileName});
}

void GetSummaryInfoIntf(const QString& fileName, IPtr<ISummaryInfo>& info)
{
    GetSummaryInfoIntf(fileName, CLSID_SummaryInformation, info);
}

QString StorageTitle(const QString& fileName)
{
    IPtr<ISummaryInfo> info;
    GetSummaryInfoIntf(fileName, info);
    Variant title;
    info->GetValue(2, title);
    return VarToStr(title);
}
