#pragma once

#include <QDate>
#include <QFrame>

class QDateEdit;

// A period typed or picked: "Data Inicial" and "Data Final", each with its
// calendar.
class TfraPeriodo : public QFrame {
    Q_OBJECT
public:
    explicit TfraPeriodo(QWidget* parent = nullptr);
    ~TfraPeriodo() override;

    // Both dates become the server's date.
    void Inicializa();
    QDate GetDataInicial() const;
    QDate GetDataFinal() const;
    void SetDataInicial(const QDate& data);
    void SetDataFinal(const QDate& data);

    QDateEdit* edtDataInicial;
    QDateEdit* edtDataFinal;
};
