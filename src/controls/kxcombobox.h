#pragma once

#include "kxcaptioned.h"

#include <QComboBox>

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Captioned combo box. Drop-down and simple styles have an edit part; the
// list styles only select.
class TKxComboBox : public QComboBox, public TKxExitControl {
    Q_OBJECT
    KX_CAPTIONED_PROPERTIES
public:
    explicit TKxComboBox(QWidget* parent = nullptr);
    // At least as wide as the caption above or below it.
    QSize minimumSizeHint() const override;

    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle value);
    bool IsListStyle() const { return m_style != csDropDown && m_style != csSimple; }
    // The edit text, or the selected item for the list styles.
    QString Text() const;
    void SetText(const QString& value);

    Q_INVOKABLE virtual void LinkClick();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void DoEnter() override;
    void DoLeave() override;

private:
    TComboBoxStyle m_style = csDropDown;
};
