#pragma once

#include "manperfildef.h"

class TmanCNABDefinicao;

// "Perfil Recebimento Eletrônico": the collection profiles of the session
// company.
class TmanCNABDef final : public TmanPerfilDef {
    Q_OBJECT
public:
    explicit TmanCNABDef(QWidget* parent = nullptr);
    ~TmanCNABDef() override;

    TmanCNABDefinicao* fraDefinicao;

    QString SqlPesquisa() const override;

protected:
    void PerfilAberto(int chave) override;
};
