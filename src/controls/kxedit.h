#pragma once

#include "kxcaptioned.h"
#include "kxdatasource.h"
#include "kxeditmask.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

class TKxField;

// Captioned masked edit: the edit of the screens' parameter and filter fields
// and the base of the data-aware edit and of the code lookup.
class TKxEdit : public QLineEdit, public TKxExitControl {
    Q_OBJECT
    KX_CAPTIONED_PROPERTIES
public:
    explicit TKxEdit(QWidget* parent = nullptr);
    // At least as wide as the caption above or below it.
    QSize minimumSizeHint() const override;
    ~TKxEdit() override;

    // The edit mask as the screens write it; without ";" it gets ";0; "
    // (literals not stored, blank shown as a space). Empty removes the mask.
    QString Mascara() const { return m_mascara; }
    void SetMascara(const QString& value);
    // The mask in force (Mascara, or one a data-aware edit takes from its field).
    const TKxEditMask& EditMask() const { return m_editMask; }
    void ApplyEditMask(const QString& mask);
    // The value under the mask (literals dropped when the mask says so).
    QString MaskedText() const;
    // Every required position of the mask is filled.
    bool MaskComplete() const;

    // Lookup of other values of the same record (LinkUp); published by the data-aware edit.
    TKxDataSource* ListSource() const { return m_listSource; }
    void SetListSource(TKxDataSource* value) { m_listSource = value; }
    TKxDataSource* LinkSource() const { return m_linkSource; }
    void SetLinkSource(TKxDataSource* value) { m_linkSource = value; }
    QStringList ListFields;
    std::function<void(const QVariant& result)> OnLinkup;
    // Fires OnLinkup with the ListFields values the list data set holds for
    // field's value under its key field (an empty variant when none).
    void LinkUp(TKxField* field);

    // The click of the action button.
    Q_INVOKABLE virtual void LinkClick();

protected:
    // After Mascara changed (a data-aware edit shows its field again).
    virtual void MascaraChanged() {}
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void DoEnter() override;
    void DoLeave() override;

private:
    QString m_mascara;
    TKxEditMask m_editMask;
    QPointer<TKxDataSource> m_listSource;
    QPointer<TKxDataSource> m_linkSource;
};
