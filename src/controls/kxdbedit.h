#pragma once

#include "kxdbeditcustom.h"

// The data-aware edit of the screens: numbers, money and percentages shown by
// the type of the field (Moeda before the number, Decimais decimals), dates
// through the date mask, MaxValor as the upper bound of a value in an editing
// record (checked on leaving the edit and again before the record is posted).
class TKxDBEdit : public TKxDBEditCustom {
    Q_OBJECT
public:
    explicit TKxDBEdit(QWidget* parent = nullptr);

    int Decimais() const { return m_decimais; }
    void SetDecimais(int value) { m_decimais = value; DataChange(); }
    QString Moeda() const { return m_moeda; }
    void SetMoeda(const QString& value) { m_moeda = value; DataChange(); }
    // 0: no limit.
    double MaxValor() const { return m_maxValor; }
    void SetMaxValor(double value) { m_maxValor = value; }

    void LinkClick() override;

protected:
    void DataChange() override;
    void UpdateData() override;
    void keyPressEvent(QKeyEvent* event) override;
    void DoEnter() override;
    void BeforeExit() override;

private:
    // The field's value is above MaxValor in an editing record.
    bool AboveMaxValor() const;

    int m_decimais = 2;
    QString m_moeda;
    double m_maxValor = 0;
};
