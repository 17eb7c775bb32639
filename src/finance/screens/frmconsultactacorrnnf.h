#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Consulta Movimentos Conta Corrente": the bank movements that settled one
// receivable ("R") or payable title; a double-click opens the movement in
// the movement screen and the dialog stays open.
class TfrmConsultaCtaCorrNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TfrmConsultaCtaCorrNNF(qint64 titulo, const QString& tipo, QWidget* parent = nullptr);
    ~TfrmConsultaCtaCorrNNF() override;

    // Shows the dialog modally for the title.
    static void Executa(qint64 titulo, const QString& tipo, QWidget* owner = nullptr);

    // Runs the title's query into the grid.
    void Carrega();
    // Opens the current row's movement.
    void dbgDblClick();

    TKxDbGrid* dbg;
    TKxDataSource* dsMovCtaCorr;
    TKxDataSet* Query() const { return m_query.get(); }

protected:
    void FormShow() override;

private:
    qint64 m_titulo;
    QString m_tipo;
    std::unique_ptr<TKxDataSet> m_query;
};
