#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

class TKxConnection;
class TKxDataSet;
class TKxDataSource;

// A database procedure called with named, bound inputs, inside the caller's
// transaction when one is open (nothing here commits on its own account).
// Inputs left unset go as null.
class TStoredProcEstoque final : public QObject {
    Q_OBJECT
public:
    TStoredProcEstoque(const QString& procedureName, const QStringList& paramNames, QObject* owner = nullptr);

    QString ProcedureName() const { return m_procedureName; }
    const QStringList& ParamNames() const { return m_paramNames; }

    // Throws EKxError for a name the procedure does not take.
    void SetParamByName(const QString& name, const QVariant& value);
    QVariant ParamByName(const QString& name) const;
    void ClearParams();

    // "EXECUTE PROCEDURE <name> ?, ?, ..." on the default connection.
    void ExecProc();
    // The statement ExecProc runs, with one placeholder per input.
    QString Sql() const;

private:
    int IndexOf(const QString& name) const;

    QString m_procedureName;
    QStringList m_paramNames;
    QVector<QVariant> m_values;
};

// The stock area's shared data sets (stock places, inventories, internal
// control documents, physical operations, the products with a cost history)
// with their data sources, and the average-cost procedures. One instance for
// the whole run, made after login; screens bind to these sets instead of
// owning their own, open what they need with its key and close it on leaving.
// A detail follows its master's current row. Controls never start an edit by
// themselves: the record navigator does.
class TdmEstoq final : public QObject {
    Q_OBJECT
public:
    explicit TdmEstoq(QObject* owner = nullptr);
    ~TdmEstoq() override;

    TKxDataSet* qFatLocalEstoque;
    TKxDataSet* qFatLocalEstProd;
    TKxDataSet* qSelLocalEstoque;
    // The places of a product in a company, its default place first.
    TKxDataSet* qSelLocalEstoqueProduto;
    TKxDataSet* qSelLocalEstoqueTodos;
    TKxDataSet* qInventario;
    TKxDataSet* qInventarioAdj;
    TKxDataSet* qSelInventario;
    TKxDataSet* qFatControleInternoEst;
    TKxDataSet* qFatControleInternoAdj;
    TKxDataSet* qControleInternoGuiaRem;
    TKxDataSet* qFatMovEstoque;
    TKxDataSet* qFatOperFisica;
    TKxDataSet* qFatOperFisicaAdj;
    TKxDataSet* qSelPrecoMedio;

    TKxDataSource* dsFatLocalEstoque;
    TKxDataSource* dsFatLocalEstProd;
    TKxDataSource* dsSelLocalEstoque;
    TKxDataSource* dsSelLocalEstoqueProduto;
    TKxDataSource* dsSelLocalEstoqueTodos;
    TKxDataSource* dsInventario;
    TKxDataSource* dsInventarioAdj;
    TKxDataSource* dsSelInventario;
    TKxDataSource* dsFatControleInternoEst;
    TKxDataSource* dsFatControleInternoAdj;
    TKxDataSource* dsControleInternoGuiaRem;
    TKxDataSource* dsFatMovEstoque;
    TKxDataSource* dsFatOperFisica;
    TKxDataSource* dsFatOperFisicaAdj;
    TKxDataSource* dsSelPrecoMedio;

    // SP_PRECOMEDIO: IN_TIPOTABELA, IN_DATALANCAMENTO, IN_FK_EMPRESAS,
    // IN_FK_CLIFOR, IN_FK_NOTAFISCAL, IN_FK_NOTAFISCALORIGEM, IN_FK_PRODUTO,
    // IN_TIPO, IN_QTDE, IN_FK_CONTROLEINTERNOADJ, IN_PRECOUNITARIO,
    // IN_FK_MOVESTOQUE. Quantities and prices go as TKxDecimal.
    TStoredProcEstoque* SpPrecoMedioInterbase;
    // SP_PRECOMEDIORECALC: IN_FK_CONTROLEINTERNOADJ, IN_TIPOTABELA,
    // IN_FK_EMPRESAS, IN_FK_NOTAFISCAL, IN_FK_PRODUTO, IN_QTDE.
    TStoredProcEstoque* SpPrecoMedioRecalcInterbase;

    // All the data sets above, in declaration order (masters before details).
    QVector<TKxDataSet*> DataSets() const;

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, bool refreshCache, TKxDataSet* master = nullptr);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet);
};

// The program-wide instance, made on first use.
TdmEstoq* DmEstoq();
