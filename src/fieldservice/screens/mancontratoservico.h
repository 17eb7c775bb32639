#pragma once

#include "formpadraosql.h"

#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QTabWidget;
class TContratoServicoRegistro;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TLabelDBEdit;
class TLookUpForm;

// "Contrato de Serviço de Equipamentos": the equipment service contracts
// the exits, returns and the pre-invoicing work on, kept as a plain register
// (the contract, its items, sellers and extra expenses). It stands in for
// the full contract screen of the equipment area until that screen lands,
// and answers the message "CONTRATO" with a contract key by opening it.
class TManContratoServico final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManContratoServico(QWidget* parent = nullptr);
    ~TManContratoServico() override;

    TContratoServicoRegistro* Registro() const { return m_registro.get(); }
    TLookUpForm* LookUpForm;
    QGroupBox* pnlCabecalho;
    TKxDataSource* dsContrato;
    TLabelDBEdit* NUMERO;
    TLabelDBEdit* FK_CLIFOR;
    TLabelDBEdit* EMISSAO;
    TLabelDBEdit* TIPOCONTRATOSERVICO;
    TLabelDBEdit* FK_STATUSCONTRATOSERVICO;
    TLabelDBEdit* FK_CONDPAGTO;
    TLabelDBEdit* FK_CONTATOCLIFOR;
    TLabelDBEdit* SEUPEDIDO;
    TLabelDBEdit* TIPOFRETESAIDA;
    TLabelDBEdit* LOCALENTREGA;
    TLabelDBEdit* ENDERECOENTREGA;
    TLabelDBEdit* NUMEROENTREGA;
    TLabelDBEdit* COMPLEMENTOENTREGA;
    TLabelDBEdit* BAIRROENTREGA;
    TLabelDBEdit* CEPENTREGA;
    TLabelDBEdit* PONTOREFERENCIA;
    TLabelDBEdit* FK_UF;
    TLabelDBEdit* FK_MUNICIPIO;
    TLabelDBEdit* PAGINAGUIA;
    TLabelDBEdit* LINHAGUIA;
    TLabelDBEdit* COLUNAGUIA;
    QTabWidget* pcListas;
    TKxDbGrid* dbgItens;
    TKxDbGrid* dbgVendedores;
    TKxDbGrid* dbgDespesas;

    void HabilitaEdicao(bool sim);
    // Adds a row to a list, or deletes its current row, while editing.
    void IncluiLinha(TKxDataSet* lista);
    void ExcluiLinha(TKxDataSet* lista);

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void FormActivate() override;
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Protegido(const std::function<void()>& acao);

    std::unique_ptr<TContratoServicoRegistro> m_registro;
    QList<QWidget*> m_listas;
    qint64 m_mensagem = 0;
    bool m_pesquisaCriada = false;
};
