#pragma once

#include <QString>
#include <QVector>

#include <optional>

class TKxClientDataSet;
class TKxConnection;

// An approval level (a row of WFALCADA) as it is about to be written. Its
// rules live here, so that the levels screen and any other writer refuse the
// same levels: a code another level already uses, a range that starts above
// its end (no value could ever pass it), and a level of no kind of limit (no
// check would ever read it).
//
//   TAlcada::DaLinha(qAlcada).Valida();   // raises the first rule broken
class TAlcada final {
public:
    // 0 or below: a level not written yet.
    qint64 Id = 0;
    QString Apelido;
    // Money in ten-thousandths; empty when not given.
    std::optional<qint64> Inicio;
    std::optional<qint64> Final;
    // FK_ALCADATIPO; empty when not given.
    std::optional<qint64> Tipo;

    enum TRegra { rgApelidoRepetido, rgFaixa, rgTipo };
    struct TFalha {
        TRegra Regra;
        QString Mensagem;  // a refusal: "-" first
    };

    // Every rule the level breaks, in the order above. Nil: the default connection.
    QVector<TFalha> Falhas(TKxConnection* connection = nullptr) const;
    // Raises the first rule broken.
    void Valida(TKxConnection* connection = nullptr) const;

    // The level of the current row of a data set over WFALCADA.
    static TAlcada DaLinha(TKxClientDataSet* dataSet);
};
