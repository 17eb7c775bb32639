#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Exportação de dados SCI": which of the accounting package's eight layouts
// to write, for which period, series and path; showing "Geração" runs them.
class TFrmExportacaoSCI final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmExportacaoSCI(QWidget* parent = nullptr);
    ~TFrmExportacaoSCI() override;

    QCheckBox* CkbEntradas;
    QCheckBox* CkbSaidas;
    QCheckBox* CkbServicos;
    QCheckBox* CkbServicos2;
    QCheckBox* CkbDuplicatas;
    QCheckBox* CkbBaixas;
    QCheckBox* ckbCadProdutos;
    QCheckBox* CkbItenNF;
    TKxLocateCode* lblSerieNota;
    QDateEdit* DtIni;
    QDateEdit* DtFin;
    QLineEdit* edtCaminho;
    QToolButton* btnCaminho;
    QWidget* TabSheet1;
    QLabel* lblRetorno;
    TKxDataSet* WorkTable;
    TKxDataSource* dsTemp;

    // The series key of the work table ("" for none).
    QString Serie() const;
    // An edit at its blank minimum is an empty date.
    static QDate DataDoEdit(const QDateEdit* edit);

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void CkbServicosClick();
    void TabSheet1Show();
};
