#pragma once
// Extra properties of a data-set field that the field annotations set and that grids and calculation code read:
// how the grid draws the value (check box, estimate), a calculation expression and its parameters. The field owns
// them: they are created on first request and freed with the field.
#include "DB.h"
#include "pkg_data_global.h"

#include <QString>
#include <QStringList>

class PKG_DATA_EXPORT TfxFieldExtraProps {
public:
    explicit TfxFieldExtraProps(TField* owner) : owner_(owner) {}
    TfxFieldExtraProps(const TfxFieldExtraProps&) = delete;
    TfxFieldExtraProps& operator=(const TfxFieldExtraProps&) = delete;

    TField* Owner() const { return owner_; }

    // Index of the "drawmode" annotation in the list "", "CHK", "EST" (case ignored); -1 for any other text.
    int DrawMode = 0;
    QString CalcExpr;
    QStringList CalcParams;

    QString get_CalcParam(int index) const;  // empty outside the list
    int get_CalcParamsCount() const { return int(CalcParams.size()); }
    // The "calc_params" annotation: parameters separated by ";".
    void SetCalcParams(const QString& text);

    // The draw mode of an annotation value.
    static int DrawModeOf(const QString& text);

private:
    TField* owner_;
};

// The field's extra properties when it has any (nothing is created).
PKG_DATA_EXPORT bool GetExtraProps(const TField* field, TfxFieldExtraProps*& props);
// The field's extra properties, created on first request and owned by the field.
PKG_DATA_EXPORT TfxFieldExtraProps* get_ExtraProps(TField* field);
