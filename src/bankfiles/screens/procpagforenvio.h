#pragma once

#include "mainprocess.h"

#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QSet>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TdmPagForEnv;
class TmanCPagInstrPagto;

// "Pagamento Eletrônico - Envio": the user picks a supplier-payment profile,
// the paying account, the due dates and the folder; ticks the titles to pay
// (within his approval limit, approved, each with a valid payment
// instruction), which are released to the bank when he leaves the page; the
// remittance of the ticked titles is written and its summary shown.
class TprocPagForEnvio final : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocPagForEnvio(QWidget* parent = nullptr);
    ~TprocPagForEnvio() override;

    // Page 0.
    QComboBox* Perfil;
    QCheckBox* chkSomentePerfil;
    TKxLocateCode* FK_ContaCorrente;
    TKxEdit* dtInicial;
    QDateEdit* DTPdtInicial;
    TKxEdit* dtFinal;
    QDateEdit* DTPdtFinal;
    QLineEdit* kxDir;
    QPushButton* btnPasta;
    QLineEdit* edtNomeArquivo;  // the preview name, hidden
    // Page 1.
    TKxDbGrid* dbg;
    TKxDataSource* dsTitulos;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcarTodos;
    QLabel* StatusBar;
    QGroupBox* pnlLegenda;
    TmanCPagInstrPagto* frmInstrucao;
    // Page 2.
    QProgressBar* ProgressBar;
    // Page 3.
    QLineEdit* edtValorTotal;
    QLineEdit* edtQtdTotal;
    QLineEdit* edtSequencia;
    QLineEdit* edtArquivo;
    QLineEdit* edtPasta;

    TKxDataSet* qConta;

    TdmPagForEnv* DataModule() const { return m_dm; }

    // Approval limits.
    bool UsaAlcada = false;
    int TipoAlcada = 3;
    int TipoDocAlcada = 22;
    QString AtividadeAlcada;
    QSet<qint64> TitulosForaAlcada;
    QSet<qint64> TitulosAguardando;
    TKxDecimal TotalPagar;

    // The preview name and the folder of the chosen profile; the name is
    // made with `hoje` (the workstation's date).
    void AtualizaNome(const QDate& hoje = QDate::currentDate());
    void VerificaPasta();
    void EscolhePasta();
    qint64 ContaBaixa() const;
    void SetContaBaixa(qint64 conta);

    // The titles ticked, in the grid's order.
    QList<qint64> Marcados() const;
    // The colour of a title's row (invalid: the default).
    QColor CorDoTitulo(int linha) const;
    // Ticks the current title as a click does; refusals are raised.
    void MarcaAtual(bool marca);
    void MarcarTodos();
    void DesmarcarTodos();

    void btContinuarClick() override;
    void btVoltarClick() override;

protected:
    void FormCreate() override;
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;

private:
    void CarregaPerfis();
    void CarregaTitulos();
    void VerificaAlcadas();
    void GeraArquivo();
    void MostraResumo();
    void dbgAfterSelect();
    // The check of the current title once ticked; false when it was unticked.
    bool VerificaMarcado();
    void TituloAtualMudou();
    void AtualizaTotal();
    bool GravaSelecao(bool avancando);
    void SaidaData(TKxEdit* campo, QDateEdit* picker);
    bool PodeComecar() const;
    static QDate Data(const TKxEdit* campo);

    TdmPagForEnv* m_dm;
    QWidget* m_pagTitulos;
    QWidget* m_pagGerando;
    QWidget* m_pagResumo;
    bool m_sincronizando = false;
};
