#pragma once

#include "entidadecustom.h"
#include "mantitulo.h"
#include "sqlcomando.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBEdit;
class TmanCPagAcoes;
class TmanCPagDocBaixaCons;
class TmanCPagInstrPagto;
class TfinCPag;

// "Títulos a Pagar": finds, enters, edits and deletes payable titles and
// hosts the commands on the title shown (TmanCPagAcoes). The title's own
// checks are the entity's; this screen adds when fields may change (by the
// title's origin and situation), the preference's defaults, the apportionment
// check and rescale, the approval situation of a new title and the search by
// situation.
class TmanCPag : public TmanTitulo {
    Q_OBJECT
public:
    explicit TmanCPag(QWidget* parent = nullptr);
    ~TmanCPag() override;

    // --- search
    QCheckBox* cbStatusAgEmissCheque;
    // " AND (...)" of the boxes ticked; "" when none.
    QString FiltroSituacao() const;
    // The search's statement for the boxes ticked (the company and the
    // user's cells come with it).
    TSqlComando SqlPesquisa() const;
    void MontaPesquisa();

    // --- data
    TKxDataSet* qCPag;
    TKxDataSource* dsCPag;
    QWidget* tsInstrucao;
    QTabWidget* KxPageControl3;
    QWidget* tsPagEletronico;
    QComboBox* TipoDespesa;
    QCheckBox* DistribuicaoLucros;
    TKxLocateCode* FK_CLIVINCULADO;
    TLabelDBEdit* VALORABATIMENTO;
    TLabelDBEdit* VALORPAGO;
    QLineEdit* edtSaldoPagar;
    TLabelDBEdit* DTPREVISAOPAG;
    TLabelDBEdit* DTENTRADA;
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_CentroCusto;
    QLabel* lblRateioAprop;
    QLabel* lblRateioCC;
    TKxLocateCode* FK_CONTACORRENTE;
    TLabelDBEdit* NUMBORDERO;
    TKxLocateCode* Fk_EmpresaOrigem;
    TmanCPagDocBaixaCons* fraBaixas;
    TmanCPagInstrPagto* fraInstrPagto;
    TmanCPagAcoes* Acoes;

    // --- state
    QString PkTitulo() const { return m_chave; }
    bool PermiteBaixa() const { return m_permiteBaixa; }
    bool TituloBaixavel() const { return m_tituloBaixavel; }
    bool EditavelPelaOrigem() const { return m_editavelPelaOrigem; }
    bool AlterouEncargos() const { return m_alterouEncargos; }
    TfinCPag* Titulo() const { return m_titulo.get(); }
    int Situacao() const;

    // --- field rules
    void FK_CliForExit();
    void DTEMISSAOExit();
    // Leaving "Data Vencimento" or "Data Entrada"; false when refused.
    bool DtVencimentoExit();
    void ValorParcelaExit();
    void PercJurosApartirExit() override;
    void ValorMultaApartirExit() override;
    void DescontoExit();
    void TipoDespesaClick();
    // The amounts shown, whether the title can be paid now and the buttons.
    void GetValorLiquido_e_ValorPagar();
    void HabilitaCampos();
    void HabilitaEdicaoTitulo(bool ligado);
    void MostraRateio();
    // Spreads the title's value over the apportionment rows in proportion.
    void RecalculaRateio();
    bool ValidaRateio() override;
    bool ValidaDados() override;
    // Loads the supplier-payment layout of the account's bank into the instruction frame.
    void CarregaLayoutPagFor(qint64 conta);
    // Reopens the title on the current key (or on the one given) and points the frames at it.
    void RecarregaTitulo();
    void AbreTitulo(qint64 chave);
    void CarregaDetalhes();

    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;

protected:
    void FormCreate() override;
    void CriaBaixas() override;
    void Pesquisa() override { MontaPesquisa(); }
    void SituacaoMarcada() override;
    void AtualizaAcoes() override;
    void AntesDeOperar(int operation, bool& trap) override;
    void AposOperar(int operation) override;

private:
    void CriaDados();
    void CriaGeral();
    void CriaInstrucao();
    void CriaFrames();
    void AjustaTipoDespesa();
    void AplicaFiltroFornecedor(int indice);
    void Rastreia();
    void GravaRateio();
    void AplicaPreferencia();

    TEntidadeCustom::Ptr<TfinCPag> m_titulo;
    QString m_filtroFornecedor;
    bool m_permiteBaixa = false;
    bool m_tituloBaixavel = false;
    bool m_alterouEncargos = false;
    bool m_editavelPelaOrigem = true;
    bool m_centroCustoSemAprop = false;
};
