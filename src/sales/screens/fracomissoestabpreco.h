#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QHash>
#include <QString>

class TKxDBEdit;
class TKxLocateCode;

// The rows of a commission table by price table: percentage per product
// group and company activity.
class TFraComissoesTabPreco : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraComissoesTabPreco(QWidget* owner = nullptr);
    ~TFraComissoesTabPreco() override;

    TKxLocateCode* FK_GRUPOPROD;
    TKxDBEdit* PERCCOMISSAO;
    TKxLocateCode* FK_ATIVIDADEEMPRESA;

protected:
    void AfterSetBusiness() override;

private:
    void AtualizaPainel();

    // Descriptions the grid showed, by "table:code".
    QHash<QString, QString> m_descricoes;
};
