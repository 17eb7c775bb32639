#pragma once

#include "grfrmpadraowizard.h"
#include "kxdbgrid.h"
#include "kxvalues.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
struct TSqlComando;

// What the wizards that settle titles with third-party cheques share (a
// client's receivables with the cheques typed, a supplier's payables with
// cheques passed on): the filter of the client or supplier and the period,
// the page of titles to tick with its totals, and the process page. Each
// side adds its page of cheques between the titles and the process.
class TFrmChequeTerceiroTitulos : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    ~TFrmChequeTerceiroTitulos() override;

    QWidget* tsFiltros;
    QWidget* tsTitulos;
    QWidget* tsCheques = nullptr;
    QWidget* tsProcesso = nullptr;
    TKxLocateCode* FK_CliFor;
    QRadioButton* rbVencimento;
    QRadioButton* rbPrevisao;
    QDateEdit* dtVencimentoIni;
    QDateEdit* dtVencimentoFim;
    QDateEdit* dtPrevisaoIni;
    QDateEdit* dtPrevisaoFim;
    TKxDbGrid* dbgTitulos;
    QPushButton* btMarcarTodosTitulos;
    QPushButton* btDesmarcarTodosTitulos;
    QLabel* lblStatusTitulos;
    QLineEdit* edtExcedente = nullptr;
    QLabel* lblProcesso = nullptr;

    TKxDataSet* qTitulos() const { return m_titulos.get(); }

    // Ticks or clears every title and shows the totals.
    void MarcaTitulos(bool marcar);
    virtual void AtualizaStatus() = 0;
    // Each page as it shows: the titles when coming from the filter, the
    // cheques (see ChequesDesde) and the process.
    virtual void tsTitulosShow() = 0;
    virtual void tsChequesShow() = 0;
    virtual void tsProcessoShow() = 0;

protected:
    // How one side differs on the filter and title pages.
    struct TLado {
        const char* Nome;         // object name
        QString Titulo;           // window title
        QString Instrucao;        // the text of the filter page
        QString CliFor;           // caption of the client or supplier
        QString CondicaoCliFor;   // who may be chosen
        QList<TKxDbGridColumn> Colunas;  // the title grid's, after the tick
        QStringList Valores;      // its columns shown as money
    };
    TFrmChequeTerceiroTitulos(const TLado& lado, QWidget* parent);

    void PaginaExibida(QWidget* sheet) override;
    // Whether the cheque page, shown after the page given, is set up again.
    virtual bool ChequesDesde(QWidget* anterior) const = 0;

    // The process page, after the side's page of cheques.
    void CriaProcesso();
    // The client or supplier of the filter; 0 when none.
    qint64 CliFor() const;
    void SetCliFor(qint64 cliFor);
    TKxDataSet* Filtro() const { return m_filtro; }
    TKxDataSource* FonteFiltro() const { return m_dsFiltro; }
    // The period of this month and the day given for today.
    void IniciaPeriodo(const QDate& hoje);
    // "V" (due date) or "P" (forecast) and the period chosen.
    QString TipoPeriodo() const;
    QDate InicioPeriodo() const;
    QDate FimPeriodo() const;
    // Lists the titles of the statement on the title page.
    void AbreTitulos(const TSqlComando& sql);
    TKxDecimal TotalTitulos(const QString& campoSaldo) const;
    // " n listado(s)   n selecionado(s)   <rotulo>: total" on the title page.
    void MostraStatusTitulos(const QString& rotulo, const TKxDecimal& total);
    // What the cheques pass of the titles' total, never below 0.
    void MostraExcedente(const TKxDecimal& cheques, const TKxDecimal& titulos);
    // Yes: titles the cheques do not cover are settled in full all the same.
    static bool PerguntaLiquidar(const TKxDecimal& cheques, const TKxDecimal& titulos);
    // Runs the settlement with the wizard's buttons off; a failure gives
    // back Back and Cancel (nothing was written) and goes on to the caller.
    void ExecutaProcesso(const std::function<void()>& processo);

    std::unique_ptr<TKxDataSet> m_titulos;
    TKxDataSource* m_dsTitulos;
    bool m_ativo = false;

private:
    TKxDataSet* m_filtro;
    TKxDataSource* m_dsFiltro;
};
