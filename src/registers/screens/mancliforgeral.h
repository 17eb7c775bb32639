#pragma once

#include <QWidget>

class QTabWidget;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBMemo;
class TLabelDbCheckBox;
class TManCliFor;

// The general data of a party (tab "D&ados adicionais" of the clients and
// suppliers screen) with its inner tabs: the client's and the supplier's
// payment, fiscal, credit and bank data, and the observations.
class TFraCliForGeral final : public QWidget {
    Q_OBJECT
public:
    explicit TFraCliForGeral(TManCliFor* form, QWidget* parent = nullptr);
    ~TFraCliForGeral() override;

    QWidget* PanelEdit;
    TLabelDBEdit* ldbNomeResumido;
    TLabelDBEdit* ldbRG;
    TLabelDBEdit* ldbDataCadastro;
    TLabelDBEdit* ldbDataAltSit;
    TLabelDBEdit* ldbEmail;
    TLabelDBEdit* ldbHomePage;
    TLabelDBComboBox* ldbSituacao;
    TLabelDBEdit* ldbReferencia;
    TLabelDBEdit* ldbFone;
    TKxLocateCode* ldbMatriz;
    TKxLocateCode* ldbFormacao;
    TLabelDbCheckBox* ldbAceitaAdiantamento;

    QTabWidget* PageAdicionais;
    QWidget* tsCliente;
    QWidget* tsFornecedor;
    QWidget* tsObs;
    QWidget* PanelCli;
    QWidget* PanelFor;
    TLabelDBMemo* Obs;

    // Client tab.
    TLabelDbCheckBox* ldbZFM;
    TLabelDbCheckBox* ldbSubTributaria;
    TLabelDbCheckBox* ldbOptanteSimples;
    TLabelDBComboBox* ldbInicPrazoVenc;
    TLabelDBComboBox* ldbVencAPartir;
    TLabelDBEdit* ldbDiaFixoVenc;
    TKxLocateCode* ldbCondPagto;
    TLabelDBComboBox* ldbDesdobramentoIPI;
    TLabelDBComboBox* ldbDiaSemana;
    TLabelDBComboBox* ldbDesdobramentoST;
    TLabelDBEdit* ldbPercEncargo;
    TLabelDBEdit* ldbLimiteCredito;
    TLabelDBComboBox* ldbInstrucaoCobranca;
    QWidget* btnLimpaInstrucao;
    TKxLocateCode* ldbTabPreco;
    TLabelDBEdit* ldbContaCli;
    TLabelDBEdit* ldbAgenciaCli;
    TLabelDBEdit* ldbAgenciaDigCli;
    TLabelDBEdit* ldbContaCorrenteCli;
    TLabelDBEdit* ldbContaCorrenteDigCli;
    TKxLocateCode* ldbBancoCli;
    TLabelDBEdit* ldbCodIbama;
    TKxLocateCode* ldbMacroCliente;
    TLabelDBEdit* ldbDescontoNegociado;
    QWidget* btnConfiguracoes;
    QWidget* btnUltimasVendas;

    // Supplier tab.
    TLabelDBEdit* ldbAgenciaFor;
    TLabelDBEdit* ldbAgenciaDigFor;
    TLabelDBEdit* ldbContaCorrenteFor;
    TLabelDBEdit* ldbContaCorrenteDigFor;
    TKxLocateCode* ldbBancoFor;
    TLabelDBEdit* ldbContaFor;
    TKxLocateCode* ldbCondPagtoFor;
    TLabelDBComboBox* ldbDesdobramentoIPIFor;
    TLabelDBEdit* ldbDiaFixoVencFor;
    TLabelDBComboBox* ldbDiaSemanaFor;
    TKxLocateCode* ldbMacroFor;
    QWidget* btnUltimasCompras;

    // A combo on its first item writes that item's value (the save calls it).
    void GravaPrimeirosItens();
    // The client tab's combos show their first item when they show none.
    void ClienteMarcado();
    // The bank detail fields follow the supplier's "Banco".
    void AjustaBanco();
    // A day of the month and a weekday exclude each other.
    void DiaFixoMudou();
    void DiaSemanaMudou();
    // The list of collection instructions, read once.
    void CarregaInstrucoes();
    void HabilitaPaineis(bool habilita);

private:
    void CriaGeral();
    void CriaCliente();
    void CriaFornecedor();
    void UltimasCompras();

    TManCliFor* m_form;
    bool m_instrucoesLidas = false;
    bool m_ajustando = false;
};
