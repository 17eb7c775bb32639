#pragma once

#include "kxcaptioned.h"

#include <QLineEdit>

enum TKxTypeMask { lbData, lbMoeda, lbstring };

// Edit with its own caption and its own small mask language, for the filter
// and parameter fields of the screens (dates of a period, a value, a text).
// In Mascara "9" takes a digit, "A" a letter made upper case, "a" one made
// lower case; any other character is shown as it stands, and "(", ")", ",",
// "-", "." and "/" are jumped over while typing and deleting. "*" alone is a
// secret entry: one "*" shown per character, the characters kept in Texto.
class TKxLabelEdit : public QLineEdit, public TKxExitControl {
    Q_OBJECT
    KX_CAPTIONED_PROPERTIES
public:
    explicit TKxLabelEdit(QWidget* parent = nullptr);
    // At least as wide as the caption above or below it.
    QSize minimumSizeHint() const override;

    TKxTypeMask TypeMask() const { return m_typeMask; }
    void SetTypeMask(TKxTypeMask value);
    QString Mascara() const { return m_mascara; }
    void SetMascara(const QString& value);
    QString Texto() const { return m_texto; }
    void SetTexto(const QString& value) { m_texto = value; }
    double Valor() const { return m_valor; }
    void SetValor(double value);
    // "%" is written after the number; any other symbol before it, with one blank.
    QString Moeda() const { return m_moeda; }
    void SetMoeda(const QString& value);
    int Decimais() const { return m_decimais; }
    void SetDecimais(int value);
    // 0: no limit.
    double MaxValor() const { return m_maxValor; }
    void SetMaxValor(double value) { m_maxValor = value; }
    bool AutoSkip = false;
    bool MoneyMode() const { return m_moneyMode; }

    // S fitted into Mascara (S unchanged without a mask).
    QString AplicaMascara(const QString& s) const;
    // S without the six literals and "_".
    static QString RemoveLiterais(const QString& s);
    void FormataValor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void DoEnter() override;
    void DoLeave() override;
    void BeforeExit() override;

private:
    bool TypeMasked(QChar c);
    void DeleteMasked(bool backspace);
    void ValidaData();
    bool IsSecret() const { return m_mascara == QLatin1String("*"); }

    TKxTypeMask m_typeMask = lbstring;
    QString m_mascara;
    QString m_texto;
    double m_valor = 0;
    QString m_moeda;
    int m_decimais = 2;
    double m_maxValor = 0;
    bool m_moneyMode = false;
};
