#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QHash>

class TKxDBEdit;
class TKxLocateCode;

// The stages of a workflow process: the grid in order, and the edit of the
// stage's occurrence type, order, follow-up history, lead time and department.
class TFraProcessoItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraProcessoItem(QWidget* owner = nullptr);
    ~TFraProcessoItem() override;

    TKxLocateCode* Fk_OcorrenciaTipo;
    TKxDBEdit* Ordem;
    TKxLocateCode* Fk_FollowUpHist;
    TKxDBEdit* LeadTime;
    TKxLocateCode* FK_DPTO;

protected:
    void AfterSetBusiness() override;

private:
    void AtualizaPainel();
    // The type's description the grid shows for a key ("" when unknown).
    QString DescricaoTipo(const QString& key);

    QHash<QString, QString> m_descricoes;
};
