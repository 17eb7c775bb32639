#pragma once

#include "grfrmpadrao.h"
#include "patchmanager.h"

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

// "Aplicação de correções no sistema": lists the registered corrections, runs
// the ticked ones and shows their progress. With AutoRecalculo set (the
// main window's cost recalculation) or the program started with "RECALC", it
// runs the average-cost recalculation by period at once and closes.
class TFrmApplyPatch : public TGRFrmPadrao {
    Q_OBJECT
    Q_PROPERTY(bool AutoRecalculo MEMBER AutoRecalculo)
public:
    explicit TFrmApplyPatch(QWidget* parent = nullptr);
    ~TFrmApplyPatch() override;

    bool AutoRecalculo = false;

    // "&Executar": the ticked corrections in list order, then
    // "Fim da aplicação das correções." and the screen closes. A failure
    // leaves the screen open on the execution page.
    void Executar();
    // The product a correction over products is run for (empty: all). Tests
    // replace it; by default the input box "Produto".
    static std::function<QString()> PedeProduto;

    QTabWidget* pgcPatch;
    QListWidget* lstCorrecoes;
    QPushButton* btnExecutar;
    QLabel* lblStatus;
    QProgressBar* pbGauge;
    QListWidget* lstExecucao;

protected:
    void FormShow() override;

private:
    void Roda();
    void Recalculo();

    TPatchManager m_manager;
    bool m_mostrado = false;
};
