#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class TEnvironmentPesist;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Atualiza numeração Nota": issued outgoing notes of one series and day
// take new numbers from the series counter and a new date, all in one
// transaction. The series and the contracts-only choice are kept per user.
class TFrmAtualizaNumeroNota final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmAtualizaNumeroNota(QWidget* parent = nullptr);
    ~TFrmAtualizaNumeroNota() override;

    TKxDataSet* Notas() const { return m_notas.get(); }
    // The ticked notes' keys, in grid order.
    QVector<qint64> Marcadas() const;
    void Processa();

    QWidget* tsBegin2;
    QWidget* tsNotas;
    QWidget* tsProcessando;
    QDateEdit* DtEmiss;
    QLineEdit* EdtSerie;
    QCheckBox* chkSomenteContratos;
    QDateEdit* EdtNovaData;
    QCheckBox* CkbRenumerar;
    QCheckBox* chkTodos;
    TKxDbGrid* dbgNotas;
    QPlainTextEdit* Memo;
    QProgressBar* Progresso;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<TEnvironmentPesist> m_ambiente;
    std::unique_ptr<TKxDataSet> m_notas;
    TKxDataSource* m_dsNotas;
};
