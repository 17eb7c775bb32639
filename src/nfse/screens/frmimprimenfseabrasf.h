#pragma once

#include "grfrmpadraowizard.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;

// "Imprimir NFS-e": the session company's issued NFS-e of a period, the
// current one previewed, the marked ones printed or mailed as PDF to their
// clients.
class TFrmImprimeNFSeAbrasf final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmImprimeNFSeAbrasf(QWidget* parent = nullptr);
    ~TFrmImprimeNFSeAbrasf() override;

    TKxEdit* DtIni;
    TKxEdit* DtFin;
    QCheckBox* CkbCopia;
    QWidget* TabSheet1;
    TKxDbGrid* DbgNotas;
    QPushButton* BtnView;
    QPushButton* BtnMail;
    QPushButton* BtnPrint;
    QCheckBox* CkbTodos;

    TKxDataSet* Notas() const { return m_notas; }

    // Handlers, also for tests.
    void TabSheet1Show();
    void BtnViewClick();
    void BtnPrintClick();
    void BtnMailClick();
    void CkbTodosClick();

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    // The marked rows from the first, the list back on its first row after.
    void ParaMarcadas(const std::function<void()>& acao);

    QDateEdit* m_dtpIni;
    QDateEdit* m_dtpFin;
    TKxDataSet* m_notas;
    TKxDataSource* m_dsNotas;
};
