#pragma once

#include "manlocalpadrao.h"

class TLabelDBEdit;
class TLabelDbCheckBox;

// The sales regions ("Regiões"), which group states: a typed code, a
// description, and whether the region is a cluster.
class TManRegioes : public TManLocalPadrao {
    Q_OBJECT
public:
    explicit TManRegioes(QWidget* parent = nullptr);
    ~TManRegioes() override;

    TLabelDBEdit* PK_REGIAO;
    TLabelDBEdit* Descricao;
    TLabelDbCheckBox* Cluster;

protected:
    QVector<TRegra> Regras() override;
    void IniciouEdicao(bool novo) override;
    bool AvisaErroGravar() const override { return true; }
};
