#pragma once

#include "manperfildef.h"

class TmanPagForDefinicao;

// "Perfil - Pagamento Eletrônico": the supplier-payment profiles; the search
// lists every company's.
class TmanPagForDef final : public TmanPerfilDef {
    Q_OBJECT
public:
    explicit TmanPagForDef(QWidget* parent = nullptr);
    ~TmanPagForDef() override;

    TmanPagForDefinicao* fraDefinicao;

    QString SqlPesquisa() const override;

protected:
};
