#pragma once

#include "formpadraogeral.h"

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;

// Chooses the tables whose changes the change log records: the dictionary's
// tables on the left, the logged ones (TABELASLOG) on the right. Each move is
// written to the database at once.
class TFrmTabelasLog : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmTabelasLog(QWidget* parent = nullptr);
    ~TFrmTabelasLog() override;

    // ">>": the table chosen on the left becomes logged, unless it already is
    // (names compared without regard to case).
    void Adiciona();
    // "<<": the table chosen on the right is no longer logged.
    void Remove();
    // The search edit: the first table whose name starts with the text.
    void Localiza(const QString& text);

    TKxDataSet* qTabelas;
    TKxDataSet* qTabelasLog;
    TKxDataSource* dsTabelas;
    TKxDataSource* dsTabelasLog;
    TKxEdit* edtBusca;
    TKxDbGrid* grdTabelas;
    TKxDbGrid* grdTabelasLog;
    QPushButton* btnAdiciona;
    QPushButton* btnRemove;
    QPushButton* btnOK;

protected:
    void FormCreate() override;

private:
    // Writes the change just made; a failure drops it, so the list shows what
    // the database holds, and raises.
    void Aplica();
};
