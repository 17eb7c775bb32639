#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TEnvironmentPesist;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TSintegraHandle;

// "Exportação Sintegra": the parameters of the Sintegra file of the session
// company, the notes it draws on and the file itself; the last choices are
// kept per user once a file is generated.
class TfrmSintegraNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmSintegraNNF(QWidget* parent = nullptr);
    ~TfrmSintegraNNF() override;

    TSintegraHandle* Handle() const { return m_handle.get(); }

    QWidget* Selecionar;
    QComboBox* pkEmpresa;
    TKxEdit* dataInicial;
    TKxEdit* dataFinal;
    QDateEdit* dtpDataInicial;
    QDateEdit* dtpDataFinal;
    QRadioButton* rgNFS;
    QRadioButton* rgNFE;
    QRadioButton* rgTodas;
    QLineEdit* edPath;
    QToolButton* SpeedButton1;
    QRadioButton* rbtEstrutArq1;
    QRadioButton* rbtEstrutArq2;
    QRadioButton* rdbInterSub;
    QRadioButton* rdbInterSemSub;
    QRadioButton* rdbTotalidadeOp;
    QRadioButton* rdbFinalidNormal;
    QRadioButton* rdbFinalidRetTot;
    QRadioButton* rdbFinalidAditiva;
    QRadioButton* rdbFinalidDesfaz;
    QLineEdit* edtContato;
    QLineEdit* KxLUF;
    QCheckBox* CkbGeraInventario;
    QWidget* NotasSelecionadas;
    TKxDbGrid* dbgNotas;
    QWidget* TabSheet1;
    QLabel* lblExportar;

    // The save dialog of SpeedButton1; tests put their own in its place.
    static std::function<QString(QWidget* parent)> EscolheArquivo;

    void CarregaPreferencias();
    void GravaPreferencias();
    // Hands the parameters to the writer.
    void PassaParametros();

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    static QDate LeData(const QString& texto);
    static bool EmBranco(const QString& texto);
    bool Recusa(const QString& mensagem, QWidget* controle);
    QList<QRadioButton*> Radios() const;

    std::unique_ptr<TSintegraHandle> m_handle;
    TKxDataSource* m_ds;
    TEnvironmentPesist* m_ambiente;
};
