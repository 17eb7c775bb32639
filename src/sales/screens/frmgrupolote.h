#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QPushButton;
class QTabWidget;
class QWidget;
class TfraGrupoLoteRegistro;
class TGrupoLote;
class TKxDBEdit;
class TKxLocateCode;

// "Grupo Lote": a batch of serial registrations of one product group, with
// its manager, filter 5 and cell; the registrations and their PDF files on
// the page "Lotes e Imagens". Lot groups are never deleted here.
class TFrmGrupoLote final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmGrupoLote(QWidget* parent = nullptr);
    ~TFrmGrupoLote() override;

    TGrupoLote* Lote() const { return m_lote; }

    // The caption of "Filtro 5": the name the company gave its filter of type 15.
    void CaptionFiltro();
    // "Alertas": the alert register, not modal.
    void btnGruposClick();

    QWidget* pnEdit;
    QWidget* pnGerente;
    TKxDBEdit* PK_GRUPOLOTE;
    TKxDBEdit* DataEntrada;
    TKxLocateCode* FK_GRUPOPROD;
    TKxLocateCode* FK_FILTRO5;
    TKxLocateCode* FK_VENDEDOR;
    TKxLocateCode* KxLocateCode1;
    QPushButton* btnGrupos;
    QTabWidget* pgLotes;
    TfraGrupoLoteRegistro* fraRegistros;

protected:
    void FormCreate() override;
    void FormActivate() override;
    void KxPagDadosShow() override;
    void KxPageControlChange() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

private:
    void DSStateChange();
    void PassaChave();

    TGrupoLote* m_lote = nullptr;
    bool m_modoDireto = false;
};
