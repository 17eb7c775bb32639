#pragma once

#include "manlocalpadrao.h"

class TLabelDBEdit;

// The countries ("Países"): the typed code of the country, its name and the
// alternative code some municipal service e-invoices ask for.
class TManPais : public TManLocalPadrao {
    Q_OBJECT
public:
    explicit TManPais(QWidget* parent = nullptr);
    ~TManPais() override;

    TLabelDBEdit* PK_PAIS;
    TLabelDBEdit* NomePais;
    TLabelDBEdit* CodAlternativo;

protected:
    QVector<TRegra> Regras() override;
    void IniciouEdicao(bool novo) override;
    void TerminouEdicao() override;
};
