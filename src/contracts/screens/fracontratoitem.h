#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "contratomanutencaohandle.h"
#include "frapadraobusiness.h"

#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TContrato;
class TContratoEquipamento;
class TContratoItem;
class TKxDataSet;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;

// "Reajustes": the adjustments of the current contract item.
class TFraContratoItemReajuste final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraContratoItemReajuste(QWidget* owner = nullptr);
    ~TFraContratoItemReajuste() override;

    void SetContrato(TContrato* contrato) { m_contrato = contrato; }
    void AtualizaBotoes();

    // The buttons' work, also for tests.
    void btnAlterarClick();
    void btnEliminarClick();
    void btnAdicionarClick();

    QPushButton* btnAlterar;
    QPushButton* btnEliminar;
    QPushButton* btnAdicionar;

private:
    void Grava(bool novo, QDate data, TKxDecimal valor);

    TContrato* m_contrato = nullptr;
};

// "Cobranças": the charge rows of the current contract item.
class TFraContratoItemCobranca final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraContratoItemCobranca(QWidget* owner = nullptr);
    ~TFraContratoItemCobranca() override;

    void SetContrato(TContrato* contrato) { m_contrato = contrato; }
    void AtualizaBotoes();

    void btnAlterarClick();
    void btnApagarClick();
    void btnDesativarClick();
    void btnRenumerarClick();

    QPushButton* btnAlterar;
    QPushButton* btnDesativar;  // hidden
    QPushButton* btnRenumerar;  // hidden
    QPushButton* btnApagar;

private:
    TContrato* m_contrato = nullptr;
};

// "Equipamentos": the equipment of the contract.
class TFraContratoEquipamento final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraContratoEquipamento(QWidget* owner = nullptr);
    ~TFraContratoEquipamento() override;

    void SetDataSetMestre(TKxDataSet* mestre) { m_mestre = mestre; }
    void SetEquipamentos(TContratoEquipamento* equipamentos);

    TKxDBEdit* FK_EQUIPAMENTO;
    TKxDbCheckBox* Ativo;

private:
    void AtualizaPainel();
    TKxDataSet* m_mestre = nullptr;
};

// "Itens": the items of a contract with their adjustments and charges. The
// rows are edited in memory; the contract screen saves them with the contract.
class TFraContratoItem final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraContratoItem(QWidget* owner = nullptr);
    ~TFraContratoItem() override;

    void SetDataSetMestre(TKxDataSet* mestre) { m_mestre = mestre; }
    void SetItens(TContratoItem* itens);
    TContratoItem* Itens() const { return m_itens; }
    TContrato* Contrato() const { return m_contrato; }

    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

    // The buttons' work, also for tests.
    void btnBloquearClick();
    void btnDesbloquearClick();
    void btnFinalizarClick();
    void btnItemAdicionalClick();
    void btnRegistroClick();
    void btnContratoWordClick();
    void btnEditarDescricaoClick();
    void AbrePagamentos();
    // Finishing the item with the date asked first.
    void FinalizaComData();

    // Enabling by the data set's state and the current row.
    void AtualizaEstado();
    void AtualizaDados();

    QTabWidget* pgItem;
    QWidget* tsDados;
    QWidget* tsReajustes;
    QWidget* tsCobrancas;
    TKxLocateCode* FK_PRODUTO;
    QPushButton* btnEditarDescricao;
    TKxDBEdit* Descricao;
    TKxDBEdit* QUANTIDADE;
    TKxDBEdit* PRECOUNITARIO;
    TKxDBEdit* DATAINICIOVALIDADE;
    TKxDBEdit* DATAFINALVALIDADE;
    TKxDBEdit* percentualDesconto;
    TKxDBEdit* valorliquido;
    TKxDBComboBox* situacao;
    TKxDbCheckBox* comodato;
    TKxLocateCode* FK_TABPRECO;
    TKxDBEdit* dataInicioSuspensaoCobranca;
    TKxDBEdit* dataTerminoSuspensaoCobranca;
    TKxDBComboBox* grupoImpressao;
    TKxDBEdit* PrecoCusto;
    TKxDBEdit* DATAASSINATURA;
    TKxLocateCode* FK_MODALIDADESERVICO;
    TKxDbCheckBox* LiberadoSuporte;
    TKxDbCheckBox* inadimplente;
    TKxDBEdit* Licenca;
    TKxLocateCode* FK_Moeda;
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_PERIODOREAJUSTE;
    QLineEdit* edtUltimoReajuste;
    TKxLocateCode* FK_PERIODOCOBRANCA;
    TKxDBEdit* QTDDIASCOBRANCA;
    QLineEdit* edtUltimaCobranca;
    TKxDBComboBox* tipoDiaVencimento;
    TKxDBEdit* DIAVENCIMENTOFATURA;
    TKxLocateCode* FK_CONDPAGTO;

    QPushButton* btnBloquear;
    QPushButton* btnDesbloquear;
    QPushButton* btnFinalizar;
    QPushButton* btnItemAdicional;
    QPushButton* btnRegistro;
    QPushButton* btnContratoWord;
    QPushButton* btnPagamentos;

    TFraContratoItemReajuste* fraReajuste;
    TFraContratoItemCobranca* fraCobranca;

private:
    void CriaSubFrames();
    void CopiaLinhas();
    TLinhaItemContrato LinhaAtual() const;
    void CalculaValorLiquido();
    void Protege(const std::function<void()>& acao);

    TKxDataSet* m_mestre = nullptr;
    TContratoItem* m_itens = nullptr;
    TContrato* m_contrato = nullptr;
    QVector<TLinhaItemContrato> m_copia;  // the rows as they were at Novo or Editar
    bool m_calculando = false;
};
