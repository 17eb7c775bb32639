/*
 * Declares the accounting-release wizard form, a TGRFrmPadraoWizard subclass that owns its
 * TProcLibCtbe worker and a TKxDataSet for printing through unique_ptr. It exposes the worker, the
 * page widgets and the page handlers publicly, so outside code and tests can drive the wizard
 * directly. Page navigation is checked through the PodeAvancar override, and per-page work runs
 * through the PaginaExibida override.
 */
#pragma once

#include "grfrmpadraowizard.h"

#include <QHash>

#include <memory>

// Forward declarations are enough because the header holds only pointers and unique_ptrs to these
// types.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextBrowser;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TProcLibCtbe;

// "Liberação Contabil": a company's titles, movements and notes of a period
// become accounting entries through a mesh; the user reviews and prints them
// and writes the file of the accounting package.
class TfrmLibCtbe final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmLibCtbe(QWidget* parent = nullptr);
    // Declared here and defined out of line because the unique_ptr members hold types that are
    // incomplete in this header, and their deleters need the full definitions.
    ~TfrmLibCtbe() override;

    // Returns a non-owning pointer to the worker held in m_proc, so it is valid only while this
    // form exists.
    TProcLibCtbe* Proc() const { return m_proc.get(); }

    void FormActivate() override;

    // Handlers, also for tests.
    void rbBaixaClick();
    void tsBeginShow();
    void tsProcShow();
    void FiltraLancamentos();
    void MostraMensagens();
    void TabSheet1Show();
    void BitBtn1Click();
    void tbExpOutrosClick();
    void btnEditLayContabiClick();
    void tsExpContabiShow();
    // The review listing's file: "LctCtb.html" in the temporary folder of the
    // configuration, else in the program's data folder.
    static QString ArquivoListagem();

    // Page widgets are public so handlers and tests can set choices and read status without
    // accessors.
    QRadioButton* rbBaixa;
    QRadioButton* rbProv;
    QCheckBox* cbLibCP;
    QCheckBox* cbLibCR;
    QCheckBox* cbLancCC;
    QCheckBox* cbEstoque;
    QCheckBox* cbNotaEntrada;
    QComboBox* lcbMalha;
    QComboBox* lcbEmpresa;
    QDateEdit* edDataInicial;
    QDateEdit* edDataFinal;
    QRadioButton* rbCodigo;
    QRadioButton* rbReferencia;
    QWidget* tsProc;
    QLabel* lbStatus;
    QProgressBar* Prog;
    QWidget* tsVis;
    TKxDbGrid* Grid;
    QPlainTextEdit* memoHistorico;
    TKxDbGrid* GridCC;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QPlainTextEdit* Msg;
    QWidget* TabSheet1;
    QTextBrowser* Browser;
    QPushButton* BitBtn1;
    QWidget* tsSelDest;
    QRadioButton* rbExpContabi;
    QRadioButton* tbExpOutros;
    QRadioButton* tbSCI;
    QGroupBox* GroupBox8;
    QComboBox* fk_edi;
    QPushButton* btnEditLayContabi;
    QLineEdit* edPrimeiroLancamento;
    QLineEdit* edPrimeiroLote;
    QLineEdit* edPath;
    QPushButton* SpeedButton1;
    QWidget* tsExpContabi;
    QLabel* lbStatExpCTB;
    QProgressBar* ProgExpCTB;
    QWidget* tsFim;

protected:
    void FormCreate() override;
    void FormShow() override;
    // The base wizard asks this before moving to nextPage; returning false keeps the current page.
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void CarregaMalhas();
    void CarregaEmpresas();
    void CarregaLayouts();
    void MostraEtapa(quint8 etapa);
    void AtualizaProgresso(int posicao, int total);
    bool ConfereDestino(QStringList& erros);

    // Owned by the form and destroyed with it, unlike the data-source pointers below.
    std::unique_ptr<TProcLibCtbe> m_proc;
    std::unique_ptr<TKxDataSet> m_impressao;
    TKxDataSource* m_dsLanc;
    TKxDataSource* m_dsCC;
    bool m_criado = false;
    QHash<int, QString> m_descricoesCC;
};
