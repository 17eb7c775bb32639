#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// "Data e valor do reajuste": a date and a value asked together (a price
// adjustment typed by hand). Closes on "&Ok" only with a valid date and a
// number in the value.
class TFrmDataValor final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDataValor(QWidget* parent = nullptr);
    ~TFrmDataValor() override;

    // The dialog preset with the date and the value when they are not empty
    // or zero; true on "&Ok" with the picked date and the typed value.
    static bool PedeDataValor(QDate& data, TKxDecimal& valor, const QString& caption = QString(),
                              const QString& captionValor = QString());

    void Preenche(const QDate& data, const TKxDecimal& valor);
    QDate Data() const;
    // False when the text is not a number.
    bool Valor(TKxDecimal& valor) const;

    void done(int result) override;

    QDateEdit* edtData;
    QLabel* lblValor;
    QLineEdit* edtValor;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
};
