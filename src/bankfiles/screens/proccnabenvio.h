#pragma once

#include "mainprocess.h"

#include "kxvalues.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TEnvironmentPesist;
class TKxRtfView;
class TdmCNABProcEnv;
class TmanCRecInstrRecebto;

// "Recebimento Eletrônico - Envio": the user picks a collection profile and
// the filters, chooses the titles (those already released to the bank come
// ticked), adjusts each title's collection instructions and confirms; the
// remittance is written and its summary shown. The slips of the titles sent,
// when asked for, go to the slip screen afterwards.
class TprocCNABEnvio final : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocCNABEnvio(QWidget* parent = nullptr);
    ~TprocCNABEnvio() override;

    // Page 0.
    QComboBox* PerfilCnab;
    QLineEdit* percentualMoraDia;
    QCheckBox* Simulacao;
    QCheckBox* CheckBoxVencimento;
    QGroupBox* grpVencimento;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QCheckBox* CheckBoxEmissao;
    QGroupBox* grpEmissao;
    QDateEdit* EmissaoInicial;
    QDateEdit* EmissaoFinal;
    QComboBox* cboTipoCob;
    QCheckBox* chkTitOutEmp;
    QLineEdit* kxDir;
    QPushButton* btnPasta;
    QFrame* pnlBoletos;
    QGroupBox* rgGerarBoletos;
    QButtonGroup* m_opcoesBoletos;
    QPushButton* btnDadosAdicionais;
    // Page 1.
    QTableWidget* dbgTitulos;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QLineEdit* EdtTotal;
    QLineEdit* ValorBoleto;
    TmanCRecInstrRecebto* frmInstrucoes;
    // Page 2.
    QProgressBar* pbProgresso;
    // Page 3.
    TKxRtfView* Resumo;

    TdmCNABProcEnv* DataModule() const { return m_dm; }
    bool EnvioConfirmado() const { return m_envioConfirmado; }
    int QtdSelecionados() const { return int(m_selecionados.size()); }
    TKxDecimal TotalSelecionado() const { return m_total; }
    // The slip option chosen: 0 none, 1 make, 2 make and e-mail.
    int OpcaoBoletos() const;
    void SetOpcaoBoletos(int opcao);
    // Whether a grid row is ticked; ticking runs the selection bookkeeping.
    bool Selecionado(int linha) const;
    void SetSelecionado(int linha, bool marcado);

    void btContinuarClick() override;
    void BuscaFinCNABDef(bool avisa = true);
    void MarcaTodos(bool marca);
    void AbreDadosAdicionais();
    void EscolhePasta();

protected:
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;
    void FormCreate() override;

private:
    void CarregaPerfis();
    void CarregaOpcoes();
    void GravaOpcoes();
    void CarregaTitulos();
    void FechaTitulos();
    void AtualizaSelecao(int linha, bool selecionado);
    void AtualizaTotal();
    void AtualizaFiltros(bool porVencimento);
    void AtualizaBoletos();
    void LinhaAtual(int linha);
    // False when the user answered No, or the saving failed (shown).
    bool ConfirmaEnvio();
    void GeraArquivo();
    void EnviaBoletos();

    TdmCNABProcEnv* m_dm;
    TEnvironmentPesist* m_ambiente = nullptr;
    QWidget* m_pagTitulos;
    QWidget* m_pagGerando;
    QWidget* m_pagResumo;
    QList<qint64> m_selecionados;
    TKxDecimal m_total;
    bool m_envioConfirmado = false;
    bool m_gerado = false;
    bool m_preenchendo = false;
    bool m_boletosPermitidos = false;
    bool m_outrasPermitidas = false;
};
