#pragma once
// A component that carries an XML text (its lines) and gives it as a parsed item, parsed once per change of the text.
#include "XIntf.h"
#include "ComponentModel.h"
#include "pkg_core_global.h"

#include <QObject>
#include <QStringList>

class PKG_CORE_EXPORT TfxXMLData : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QStringList XML READ XML WRITE SetXML)
public:
    explicit TfxXMLData(QObject* AOwner = nullptr);
    QStringList XML() const { return lines_; }
    // Any change of the text drops the parsed item.
    void SetXML(const QStringList& lines);
    void SetText(const QString& text);
    // The parsed text; the same item until the text changes. A text that is not XML raises the reader's error.
    IPtr<IXItem> get_Root();

private:
    QStringList lines_;
    IPtr<IXItem> root_;
};
