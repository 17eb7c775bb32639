#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <functional>

class QPushButton;
class QTabWidget;
class QWidget;
class TCTRFrete;
class TfraContratoFretesValores;
class TKxDBEdit;
class TKxLocateCode;

// "Contratos de fretes": the freight contracts with carriers and their value
// rows; an administrator authorises a contract or reverses the authorisation.
class TFrmContratoFretes : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmContratoFretes(QWidget* parent = nullptr);
    ~TFrmContratoFretes() override;

    TCTRFrete* Frete() const { return m_frete; }
    // Whether the logged user is an administrator; tests put their own.
    static std::function<bool()> EhAdministrador;
    static QString SQLPesquisa();

    void btnAutorizarClick();
    void AtualizaPainel();

    QWidget* pnlDados;
    TKxDBEdit* PK_ContratoFretes;
    TKxDBEdit* DESCRICAO;
    TKxLocateCode* Fk_transp;
    TKxDBEdit* Datageracao;
    TKxDBEdit* Datavalidade;
    TKxDBEdit* Dataautorizacao;
    TKxLocateCode* Fk_coopautorizacao;
    QPushButton* btnAutorizar;
    QTabWidget* pgDados;
    TfraContratoFretesValores* fraValores;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    TCTRFrete* m_frete;
    bool m_pesquisou = false;
};
