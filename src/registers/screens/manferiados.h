#pragma once

#include "manlocalpadrao.h"

class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;

// The holidays of each municipality ("Feriados"): the search lists the
// municipalities that have holidays; the data page lists the chosen one's
// holidays and edits them one at a time. The fixed holidays are not kept
// here: a date whose day and month are a fixed holiday is refused.
class TmanFeriados : public TManLocalPadrao {
    Q_OBJECT
public:
    explicit TmanFeriados(QWidget* parent = nullptr);
    ~TmanFeriados() override;

    TKxLocateCode* FK_MUNICIPIO;
    TLabelDBEdit* Data;
    TLabelDBEdit* Descricao;
    TKxDbGrid* grdFeriados;

    // The municipality whose holidays the data page shows; -1 when none.
    int MunicipioAtual() const { return m_municipio; }

protected:
    void FormDestroy() override;
    QVector<TRegra> Regras() override;
    void AbreDados(const QString& chave) override;
    void FechaDados() override;
    void IniciouEdicao(bool novo) override;
    void TerminouEdicao() override;

private:
    // Leaving Município while adding a holiday for another municipality: the
    // page switches to that municipality's holidays and the new row goes there.
    void MunicipioSaida();
    void AbreFeriados(int municipio);
    bool FeriadoFixo() const;
    bool FeriadoRepetido() const;

    int m_municipio = -1;
};
