#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TGrupoLoteRegistroAlerta;
class TKxDBEdit;
class TKxDBMemo;
class TKxLocateCode;

// "Controle de alertas": the alert rules of the lot groups (minimum
// quantity, e-mail subject and text).
class TFrmAlertaGrupoLote final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmAlertaGrupoLote(QWidget* parent = nullptr);
    ~TFrmAlertaGrupoLote() override;

    TGrupoLoteRegistroAlerta* Alerta() const { return m_alerta; }

    QWidget* pnlDados;
    TKxDBEdit* ldbPK_GrupoProd;
    TKxLocateCode* KxLocateCode1;
    TKxDBEdit* QTDPEDIDA;
    TKxDBEdit* LabelDBEdit2;
    TKxDBMemo* OBSERVACOES;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void DSDataChange();

    TGrupoLoteRegistroAlerta* m_alerta;
};
