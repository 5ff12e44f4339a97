#pragma once
// The zip package of an office document (Office Open XML or OpenDocument) and the numbered working copies in the
// temporary folder that the word-processor and spreadsheet wrappers work on.
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct zip;

namespace fx_office {

// A working copy "<temp>/<prefix><i><ext>" with the lowest i that no one uses (this suite marks its copies with a lock
// held while a wrapper lives; the desktop office program leaves its own lock file beside a file it has open).
class TOfficeCopy {
public:
    TOfficeCopy(const QString& source, const QString& prefix, const QString& extension);
    ~TOfficeCopy();
    const QString& FileName() const { return fileName_; }

private:
    QString fileName_;
    int lockFd_ = -1;
};

// The parts of a package; changes are written by Save through a temporary file that replaces the package only when
// complete, so a failure leaves it as it was.
class TOfficePackage {
public:
    // displayName: the file the user knows (the template rather than its copy), for messages.
    TOfficePackage(const QString& fileName, const QString& displayName);
    ~TOfficePackage();
    bool Has(const QString& part) const;
    QByteArray Read(const QString& part) const;
    void Replace(const QString& part, const QByteArray& bytes);
    void Save();

private:
    QString fileName_;
    QString displayName_;
    zip* zip_ = nullptr;
    QList<std::shared_ptr<QByteArray>> pending_;
};

// "Файл ... поврежден или имеет неизвестный формат"
[[noreturn]] void BadDocument(const QString& fileName);

// Hands the file to the desktop's program for its kind; when none can be started, raises startError formatted with
// the desktop's reason ("%s\r\nНевозможно запустить Word.").
void ShowInViewer(const QString& fileName, const QString& startError);

}  // namespace fx_office
