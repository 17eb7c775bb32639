#pragma once

#include "entidadecustom.h"
#include "mantitulo.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBEdit;
class TmanCRecAcoes;
class TmanCRecDocBaixaCons;
class TfinCRec;

// "Títulos a Receber": finds, enters, edits and deletes receivable titles and
// hosts the actions on the title shown (TmanCRecAcoes). The title's own rules
// are the entity's; this screen adds when fields may change, the defaults it
// copies from the finance preference and the client's collection instruction,
// the apportionment check, the reference month and the search by situation.
class TmanCRec : public TmanTitulo {
    Q_OBJECT
public:
    explicit TmanCRec(QWidget* parent = nullptr);
    ~TmanCRec() override;

    // --- search
    // " AND (...)" of the boxes checked; "" when none.
    QString CondicaoStatus() const;
    void PreparaPesquisa();

    // --- data
    TKxDataSet* qCRec;
    TKxDataSource* dsCRec;
    QWidget* tsRecEletronico;
    QComboBox* TipoReceita;
    TLabelDBEdit* VALORRECEBIDO;
    TLabelDBEdit* VALORBOLETO;
    TLabelDBEdit* DTPREVISAOREC;
    TLabelDBEdit* dtBasePagamentoComissao;
    QLineEdit* edtSaldoReceber;
    TKxLocateCode* FK_CONTACORRENTE;
    TLabelDBEdit* ValorMoraApartir;
    TLabelDBEdit* DtMoraApartir;
    TLabelDBEdit* NUMBANCARIO;
    TLabelDBEdit* DiasProtesto;
    TmanCRecDocBaixaCons* fraBaixas;
    TmanCRecAcoes* Acoes;

    // --- state
    QString ChaveAtual() const { return m_chave; }
    bool AcoesPermitidas() const { return m_acoesPermitidas; }
    bool PodeBaixar() const { return m_podeBaixar; }
    bool EditavelPorOrigem() const { return m_editavelPorOrigem; }
    bool AlteradoManual() const { return m_alteradoManual; }
    TfinCRec* Titulo() const { return m_titulo.get(); }

    // --- field rules
    void FK_CliForExit();
    void DtVencimentoExit();
    void PercJurosApartirExit() override;
    void ValorMultaApartirExit() override;
    void PercMultaApartirExit();
    void ValorParcelaExit();
    // Leaving one of the instruction fields: changed by hand when it differs from the stored value.
    void CampoInstrucaoExit(const QString& campo);
    // The collection instruction's defaults for the title being edited.
    void AplicaInstrucaoCobranca();
    void TipoReceitaClick();
    // The amounts shown and may-settle.
    void GetValorLiquido_e_ValorReceber();
    void AtualizaPercMulta();
    void HabilitaCampos();
    bool ValidaRateio() override;
    bool ValidaDados() override;
    // Reopens the title on the current key and points the frames at it.
    void ReabreTitulo();
    void ApontaFrames();

    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;

protected:
    void FormCreate() override;
    void CriaBaixas() override;
    void Pesquisa() override { PreparaPesquisa(); }
    void SituacaoMarcada() override { PreparaPesquisa(); }
    void AtualizaAcoes() override;
    void AntesDeOperar(int operation, bool& trap) override;
    void AposOperar(int operation) override;

private:
    void CriaDados();
    void CriaInstrucao();
    void CriaFrames();
    void ModoEdicao(bool editando);
    void RecalculaRateio();
    void GravaRateio();
    void DerivaTipoReceita();

    TEntidadeCustom::Ptr<TfinCRec> m_titulo;
    bool m_acoesPermitidas = false;
    bool m_podeBaixar = false;
    bool m_editavelPorOrigem = true;
    bool m_alteradoManual = false;
    QString m_filtroCliente;
};
