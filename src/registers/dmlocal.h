#pragma once

#include <QObject>

class TKxDataSet;
class TKxField;

// The data sets of the geography registers (states, countries,
// municipalities, regions) and of the holidays, on the default connection.
// Each register screen keeps one of its own, so no two screens share a cursor.
// Codes of states, countries and regions are typed; a new municipality or
// holiday takes the next key of its table.
class TDmLocal final : public QObject {
    Q_OBJECT
public:
    explicit TDmLocal(QObject* owner = nullptr);
    ~TDmLocal() override;

    TKxDataSet* qAllUF;
    TKxDataSet* qPais;
    TKxDataSet* qMunicipios;
    TKxDataSet* qSelEstado;
    TKxDataSet* qSelMunicipio;
    TKxDataSet* qRegiao;
    TKxDataSet* qFeriado;
    TKxDataSet* qFeriadoFixo;

    // What a data set's field error tells the user for a field that repeats
    // another record; empty when the data set has no message for it.
    static QString MensagemCampoRepetido(const TKxDataSet* dataSet, const TKxField* field);

private:
    void PreparaErroCampo(TKxDataSet* dataSet, const QString& fieldName);
};
