#pragma once

#include "mainprocess.h"

#include <QDate>
#include <QString>

class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;

// The base of the payables step wizards: a filter page narrowing the
// session company's payable titles (period, values, supplier, document,
// account) and a selection page ticking the titles found. Descendants change
// the title query through the six settings below and do their own work on
// the pages they add.
class TprocPagar : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocPagar(QWidget* parent = nullptr);
    ~TprocPagar() override;

    // Settings of the title query.
    QString CampoPeriodo;
    QString CamposAdicionais;
    QString TabelasAdicionais;
    QString FiltroAdicional;
    QString SituacoesTitulo;
    QString CampoFaixaValor;

    // First page.
    QRadioButton* rbPagamento;
    QRadioButton* rbVencimento;
    TKxEdit* dtInicial;
    QDateEdit* DTPdtInicial;
    TKxEdit* dtFinal;
    QDateEdit* DTPdtFinal;
    TKxEdit* edtValorInicial;
    TKxEdit* edtValorFinal;
    QCheckBox* ForEspecifico;
    TKxLocateCode* FK_CliFor;
    QCheckBox* chkDocEspecifico;
    TKxEdit* NumDocto;
    TKxLocateCode* FK_CONTACORRENTEBAIXA;
    // Second page.
    QWidget* tbsSelRegistros;
    TKxDbGrid* dbg;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcarTodos;

    TKxDataSet* qFiltro;
    TKxDataSet* qContaCorrenteBaixa;
    TKxDataSet* qTitulo;
    TKxDataSource* dsTitulos;

    // The period the lists read (the calendars' dates).
    QDate DataInicial() const;
    QDate DataFinal() const;
    void SetPeriodo(const QDate& inicial, const QDate& final);
    // Filter values held by the one-row data sets.
    qint64 Fornecedor() const;
    void SetFornecedor(qint64 cliFor);
    qint64 ContaCorrente() const;
    void SetContaCorrente(qint64 conta);
    void SetFaixaValor(double inicial, double final);

    void rgPeriodoClick();
    void AjustaFiltros();
    void MarcaTodos(bool marca);
    void DesmarcarTodosClick();
    virtual void CarregaTitulos();

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;
    virtual void ProcessaTerceiraPagina() {}
    // Bound to the exits of the supplier, document, values and account.
    virtual void FK_CONTACORRENTEBAIXAExit() {}
    virtual void tbsSelRegistrosShow();
    void edtValorInicialExit();

    // Selection page pieces the wizards share: the four buttons stepping
    // through `lista` (first, prior, next, last; no step while it is closed),
    // the two red status panels (the first twice as wide) and a read-only
    // column of the grid, hidden when not `visivel`.
    void BotoesNavegacao(QHBoxLayout* linha, TKxClientDataSet* lista);
    void PaineisStatus(QBoxLayout* pagina, QLabel*& painel1, QLabel*& painel2);
    void ColunaSomenteLeitura(const char* campo, const char* titulo, int largura, bool visivel = true);

private:
    void SaidaData(TKxEdit* campo, QDateEdit* picker);
    void PickerMudou(TKxEdit* campo, QDateEdit* picker);
    bool m_sincronizando = false;
};
