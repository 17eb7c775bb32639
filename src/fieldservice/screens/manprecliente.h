#pragma once

#include "formpadraosql.h"

#include <QList>

class QCloseEvent;
class QPushButton;
class QTabWidget;
class QWidget;
class TDmCli;
class TKxDataSet;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// "Pré-Cliente": the short register of a prospective client of equipment
// contracts, a party marked PreCliente with one address (default, delivery,
// commercial, billing and collection at once) and one contact. The party,
// its address and its contact are written in one transaction; an address
// left wholly blank is not stored. A wrong CPF/CNPJ only warns.
class TManPreCliente final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManPreCliente(QWidget* parent = nullptr);
    ~TManPreCliente() override;

    TKxDataSet* qCliFor;
    TKxDataSet* qEndCliFor;
    TKxDataSet* qContatoCliFor;

    TLookUpForm* lkfPreCliente;
    QWidget* PanelCliFor;
    TLabelDBEdit* ldbPK_CliFor;
    TLabelDBEdit* ldbNome;
    TLabelDBEdit* ldbCPF;
    TLabelDBEdit* ldbNis;
    TLabelDBEdit* ldbIE;
    TLabelDBEdit* ldbNomeResumido;
    TLabelDBEdit* ldbContato;
    QPushButton* btnCopiarNome;
    QPushButton* btnConfiguracoes;
    QTabWidget* PageCliFor;
    QWidget* tsDadosAdicionais;
    QWidget* tsFiltros;
    TLabelDBEdit* ldbDepto;
    TLabelDBEdit* ldbFone;
    TLabelDBEdit* ldbRamal;
    TLabelDBEdit* ldbEmail;
    TLabelDBEdit* ldbFax;
    TLabelDBEdit* ldbCelular;
    TLabelDBEdit* ldbEndereco;
    TLabelDBEdit* ldbNumero;
    TLabelDBEdit* ldbComplemento;
    TLabelDBEdit* ldbBairro;
    TKxLocateCode* ldbMunicipio;
    TKxLocateCode* ldbEstado;
    TLabelDBEdit* ldbCep;
    TLabelDbCheckBox* ldbSubTributaria;
    QList<TKxLocateCode*> Filtros;
    QList<QPushButton*> BotoesFiltro;

    // The required fields: all for nullptr, else the control's own. A
    // refusal is told, focuses the field and raises a silent abort.
    void ValidaDados(QWidget* sender);
    // Leaving the code of a new party: refused when any party has it.
    void CodigoSai();
    // Leaving the CPF/CNPJ: a wrong check digit is told, the value stays.
    void CpfSai();
    // "Copiar [Nome]": the name into the short name and the contact.
    void CopiaNome();
    // The municipality's state into "Estado".
    void MunicipioSai();
    // The postal code's street, district and municipality.
    void CepSai();
    // The filter captions: "FiltroN", then the names of the rows of code "1".
    void AtualizaCaptionsFiltros();
    // Opens the filters' register on one kind.
    void AbreFiltros(int tipo);

    void KxPagDadosShow() override;
    void KxPagPesquisaShow() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaCabecalho();
    void CriaDadosAdicionais();
    void CriaFiltros();
    void HabilitaPaineis(bool habilita);
    void Foca(QWidget* controle);
    bool Gravar();
    qint64 ChaveCliFor() const;
    void FechaDados();

    TDmCli* m_dm;
    bool m_carregado = false;
};
