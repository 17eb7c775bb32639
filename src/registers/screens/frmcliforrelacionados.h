#pragma once

#include "formpadraogeral.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QCloseEvent;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TToolNavigator;

// "Clientes/Fornecedores Relacionados": the parties related to a central party,
// edited in a data set the caller owns and writes with its own record
// (TCliForRelacionados::Grava inside the caller's save). Nothing is written
// here. Mode 0 relates any party; mode 1 relates sellers only, as kind 3.
class TFrmCliForRelacionados final : public TFormPadraoGeral {
    Q_OBJECT
public:
    static constexpr int ModoGeral = 0;
    static constexpr int ModoVendedores = 1;

    TFrmCliForRelacionados(TKxDataSet* relacionados, qint64 cliForCentral, int modo, QWidget* parent = nullptr);
    ~TFrmCliForRelacionados() override;

    // Shows the form modally on the caller's data set, then frees it.
    static void Executa(TKxDataSet* relacionados, qint64 cliForCentral, int modo, QWidget* parent = nullptr);

    qint64 CliForCentral() const { return m_central; }
    int Modo() const { return m_modo; }

    TToolNavigator* tnRelacionados;
    TKxDbGrid* grdRelacionados;
    QWidget* pnlEdit;
    TKxLocateCode* lcCliente;
    TLabelDBEdit* edtInicio;
    TLabelDBLookupCmb* cmbTipo;
    TLabelDBEdit* edtTermino;
    // The relationship kinds the form offers.
    TKxDataSet* qTipos;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AtualizaPainel();
    void BeforeManagerRec(int operation, bool& trap);
    void AfterManagerRec(int operation, bool erroTrans);
    QString NomeCliFor(qint64 chave);
    QString DescricaoTipo(qint64 chave) const;

    QPointer<TKxDataSet> m_relacionados;
    qint64 m_central;
    int m_modo;
    TKxDataSource* m_ds;
    TKxDataSource* m_dsTipos;
    QList<qint64> m_copia;
    QHash<qint64, QString> m_nomes;
    QHash<qint64, QString> m_tipos;
};
