/*
 * Builds the stock area's shared data sets and their data sources, and wraps database procedure
 * calls that take named inputs. The TdmEstoq constructor creates every query through Cria, giving
 * a detail its master there, so each master must be built before its details. It then wraps each
 * query in a data source through Fonte, and finally creates the two average-cost procedure objects
 * as children of the instance. TStoredProcEstoque keeps one value slot per input name:
 * SetParamByName fills a slot, and ExecProc binds the slots by position. DmEstoq hands out a
 * single instance, built on first use and owned by the application object.
 */
#include "dmestoq.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"

#include <QCoreApplication>
#include <QPointer>

// m_values starts with one null QVariant per input name, so its indexes line up with m_paramNames
// and any input never set is bound as null.
TStoredProcEstoque::TStoredProcEstoque(const QString& procedureName, const QStringList& paramNames, QObject* owner)
    : QObject(owner)
    , m_procedureName(procedureName)
    , m_paramNames(paramNames)
    , m_values(paramNames.size())
{
    setObjectName(procedureName);
}

// A linear, case-insensitive search that returns the first match, so with duplicate names the
// later ones can never be reached. For example "in_qtde" finds "IN_QTDE". Any name that is not in
// the list throws EKxError instead of returning -1.
int TStoredProcEstoque::IndexOf(const QString& name) const
{
    for (int i = 0; i < m_paramNames.size(); ++i) {
        if (m_paramNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw EKxError(QStringLiteral("Parâmetro ") + name + QStringLiteral(" não existe em ") + m_procedureName +
                   QLatin1Char('.'));
}

void TStoredProcEstoque::SetParamByName(const QString& name, const QVariant& value)
{
    // IndexOf only returns indexes below m_paramNames.size(), which equals m_values.size(), so
    // this write stays in range.
    m_values[IndexOf(name)] = value;
}

QVariant TStoredProcEstoque::ParamByName(const QString& name) const
{
    // An unknown name throws here too, the same way SetParamByName does.
    return m_values.at(IndexOf(name));
}

void TStoredProcEstoque::ClearParams()
{
    // Sets every slot back to null and keeps the vector's size, so the positions still match the
    // names.
    m_values.fill(QVariant());
}

// Writes one "?" per input name, in declaration order. With the six inputs of SP_PRECOMEDIORECALC
// this gives "EXECUTE PROCEDURE SP_PRECOMEDIORECALC ?, ?, ?, ?, ?, ?".
QString TStoredProcEstoque::Sql() const
{
    QStringList marcas;
    for (int i = 0; i < m_paramNames.size(); ++i)
        marcas << QStringLiteral("?");
    return QStringLiteral("EXECUTE PROCEDURE ") + m_procedureName + QLatin1Char(' ') +
           marcas.join(QStringLiteral(", "));
}

// The values are bound by position 0..n-1, so the order of paramNames must be the procedure's own
// input order, not just the right set of names. The statement is local to the lambda and ends with
// it.
void TStoredProcEstoque::ExecProc()
{
    TKxConnection* connection = TKxConnection::GetDefault();
    const QString sql = Sql();
    connection->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection->Database(), transaction);
        statement.Prepare(sql);
        for (int i = 0; i < m_values.size(); ++i)
            statement.SetParam(i, m_values.at(i));
        statement.Execute();
    });
}

// The creation order matters. Cria takes the master's pointer, so each master comes first, for
// example qFatControleInternoEst before qFatControleInternoAdj and qControleInternoGuiaRem. The
// third argument is true for the sets filtered by a single key and false for the selection lists.
TdmEstoq::TdmEstoq(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("dmEstoq"));

    qFatLocalEstoque = Cria("qFatLocalEstoque",
                            QStringLiteral("SELECT * FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = :PK_LOCALESTOQUE"),
                            true);
    // This detail's parameter is named after the master's key column (PK_LOCALESTOQUE), not after
    // the detail's own column FK_LOCALESTOQUE.
    qFatLocalEstProd = Cria("qFatLocalEstProd",
                            QStringLiteral("SELECT * FROM FATPRODLOCALEST WHERE FK_LOCALESTOQUE = :PK_LOCALESTOQUE"),
                            true, qFatLocalEstoque);
    qSelLocalEstoque = Cria("qSelLocalEstoque",
                            QStringLiteral("SELECT PK_LOCALESTOQUE, DESCRICAO FROM FATLOCALESTOQUE "
                                           "WHERE FK_EMPRESAS = :FK_EMPRESAS"),
                            false);
    // The parameters are :PK_EMPRESAS and :PK_PRODUTO, while the columns they filter are
    // FK_EMPRESAS and FK_PRODUTO. Callers set them under the PK_ names.
    qSelLocalEstoqueProduto = Cria("qSelLocalEstoqueProduto",
                                   QStringLiteral("SELECT PK_LOCALESTOQUE, DESCRICAO FROM VIEWLOCALESTOQUEPRODUTO "
                                                  "WHERE FK_EMPRESAS = :PK_EMPRESAS AND FK_PRODUTO = :PK_PRODUTO "
                                                  "ORDER BY ESTOQUEDEFAULT DESC"),
                                   false);
    // The product parameter is text even before a product is chosen.
    qSelLocalEstoqueProduto->SetParamByName(QStringLiteral("PK_PRODUTO"), QStringLiteral(""));
    qSelLocalEstoqueTodos = Cria("qSelLocalEstoqueTodos",
                                 QStringLiteral("SELECT PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS FROM FATLOCALESTOQUE"),
                                 false);
    qInventario = Cria("qInventario",
                       QStringLiteral("SELECT * FROM FATINVENTARIO WHERE PK_INVENTARIO = :PK_INVENTARIO"), true);
    qInventarioAdj = Cria("qInventarioAdj",
                          QStringLiteral("SELECT * FROM FATINVENTARIOADJ WHERE FK_INVENTARIO = :PK_INVENTARIO "
                                         "ORDER BY FK_PRODUTO"),
                          true, qInventario);
    // This set has no master, so its :FK_INVENTARIO is set by the caller. The LEFT joins keep an
    // adjustment line whose place, product or company row is missing, with null descriptions. The
    // INNER join drops lines whose inventory row is missing.
    qSelInventario = Cria(
        "qSelInventario",
        QStringLiteral("SELECT L.PK_LOCALESTOQUE AS CODLOCAL, L.DESCRICAO AS DESCLOCAL, "
                       "P.PK_PRODUTO AS CODPRODUTO, P.DESCRICAO AS DESCPRODUTO, "
                       "A.CONTAGEM1, A.CONTAGEM2, A.CONTAGEM3, A.DIFERENCA, E.NOME, A.FK_INVENTARIO "
                       "FROM FATINVENTARIOADJ A "
                       "INNER JOIN FATINVENTARIO I ON I.PK_INVENTARIO = A.FK_INVENTARIO "
                       "LEFT JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = A.FK_LOCALESTOQUE "
                       "LEFT JOIN FATPRODUTO P ON P.PK_PRODUTO = A.FK_PRODUTO "
                       "LEFT JOIN VIEWALLEMPRESAS E ON E.PK_EMPRESAS = I.FK_EMPRESAS "
                       "WHERE A.FK_INVENTARIO = :FK_INVENTARIO "
                       "ORDER BY L.PK_LOCALESTOQUE, P.PK_PRODUTO"),
        false);
    qFatControleInternoEst = Cria("qFatControleInternoEst",
                                  QStringLiteral("SELECT * FROM FATCONTROLEINTERNOEST "
                                                 "WHERE PK_CONTROLEINTERNOEST = :PK_CONTROLEINTERNOEST"),
                                  true);
    qFatControleInternoAdj = Cria("qFatControleInternoAdj",
                                  QStringLiteral("SELECT * FROM FATCONTROLEINTERNOADJ "
                                                 "WHERE FK_CONTROLEINTERNOEST = :PK_CONTROLEINTERNOEST"),
                                  true, qFatControleInternoEst);
    qControleInternoGuiaRem = Cria("qControleInternoGuiaRem",
                                   QStringLiteral("SELECT * FROM FATCONTROLEINTERNOGUIAREMESSA "
                                                  "WHERE FK_CONTROLEINTERNOEST = :PK_CONTROLEINTERNOEST"),
                                   true, qFatControleInternoEst);
    qFatMovEstoque = Cria("qFatMovEstoque",
                          QStringLiteral("SELECT * FROM FATMOVESTOQUE WHERE PK_MOVESTOQUE = :PK_MOVESTOQUE"), true,
                          qFatControleInternoAdj);
    qFatOperFisica = Cria("qFatOperFisica",
                          QStringLiteral("SELECT * FROM FATOPERFISICA WHERE PK_OPERFISICA = :PK_OPERFISICA"), true);
    qFatOperFisicaAdj = Cria("qFatOperFisicaAdj",
                             QStringLiteral("SELECT * FROM FATOPERFISICAADJ WHERE FK_OPERFISICA = :PK_OPERFISICA"),
                             true, qFatOperFisica);
    qSelPrecoMedio = Cria("qSelPrecoMedio",
                          QStringLiteral("SELECT DISTINCT FK_PRODUTO FROM FATPRECOMEDIO "
                                         "WHERE FK_EMPRESAS = :PK_EMPRESAS"),
                          false);

    // Each source wraps the query with the same suffix. This block must follow the Cria calls,
    // because it reads the pointers they return.
    dsFatLocalEstoque = Fonte("dsFatLocalEstoque", qFatLocalEstoque);
    dsFatLocalEstProd = Fonte("dsFatLocalEstProd", qFatLocalEstProd);
    dsSelLocalEstoque = Fonte("dsSelLocalEstoque", qSelLocalEstoque);
    dsSelLocalEstoqueProduto = Fonte("dsSelLocalEstoqueProduto", qSelLocalEstoqueProduto);
    dsSelLocalEstoqueTodos = Fonte("dsSelLocalEstoqueTodos", qSelLocalEstoqueTodos);
    dsInventario = Fonte("dsInventario", qInventario);
    dsInventarioAdj = Fonte("dsInventarioAdj", qInventarioAdj);
    dsSelInventario = Fonte("dsSelInventario", qSelInventario);
    dsFatControleInternoEst = Fonte("dsFatControleInternoEst", qFatControleInternoEst);
    dsFatControleInternoAdj = Fonte("dsFatControleInternoAdj", qFatControleInternoAdj);
    dsControleInternoGuiaRem = Fonte("dsControleInternoGuiaRem", qControleInternoGuiaRem);
    dsFatMovEstoque = Fonte("dsFatMovEstoque", qFatMovEstoque);
    dsFatOperFisica = Fonte("dsFatOperFisica", qFatOperFisica);
    dsFatOperFisicaAdj = Fonte("dsFatOperFisicaAdj", qFatOperFisicaAdj);
    dsSelPrecoMedio = Fonte("dsSelPrecoMedio", qSelPrecoMedio);

    // The list order is the binding order that ExecProc uses: IN_TIPOTABELA goes to the first "?",
    // and so on through IN_FK_MOVESTOQUE at the twelfth.
    SpPrecoMedioInterbase = new TStoredProcEstoque(
        QStringLiteral("SP_PRECOMEDIO"),
        {QStringLiteral("IN_TIPOTABELA"), QStringLiteral("IN_DATALANCAMENTO"), QStringLiteral("IN_FK_EMPRESAS"),
         QStringLiteral("IN_FK_CLIFOR"), QStringLiteral("IN_FK_NOTAFISCAL"), QStringLiteral("IN_FK_NOTAFISCALORIGEM"),
         QStringLiteral("IN_FK_PRODUTO"), QStringLiteral("IN_TIPO"), QStringLiteral("IN_QTDE"),
         QStringLiteral("IN_FK_CONTROLEINTERNOADJ"), QStringLiteral("IN_PRECOUNITARIO"),
         QStringLiteral("IN_FK_MOVESTOQUE")},
        this);
    SpPrecoMedioRecalcInterbase = new TStoredProcEstoque(
        QStringLiteral("SP_PRECOMEDIORECALC"),
        {QStringLiteral("IN_FK_CONTROLEINTERNOADJ"), QStringLiteral("IN_TIPOTABELA"), QStringLiteral("IN_FK_EMPRESAS"),
         QStringLiteral("IN_FK_NOTAFISCAL"), QStringLiteral("IN_FK_PRODUTO"), QStringLiteral("IN_QTDE")},
        this);
}

TdmEstoq::~TdmEstoq() = default;

// Returns the fifteen sets as pointers that the instance still owns. The caller must not delete
// them.
QVector<TKxDataSet*> TdmEstoq::DataSets() const
{
    return {qFatLocalEstoque,       qFatLocalEstProd,       qSelLocalEstoque,        qSelLocalEstoqueProduto,
            qSelLocalEstoqueTodos,  qInventario,            qInventarioAdj,          qSelInventario,
            qFatControleInternoEst, qFatControleInternoAdj, qControleInternoGuiaRem, qFatMovEstoque,
            qFatOperFisica,         qFatOperFisicaAdj,      qSelPrecoMedio};
}

// Name and objectName are both set from nome, so the set can be found under the same text either
// way. Upper-case mode is switched on before the command text is assigned.
TKxDataSet* TdmEstoq::Cria(const char* nome, const QString& sql, bool refreshCache, TKxDataSet* master)
{
    auto* dataSet = new TKxDataSet(this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(refreshCache);
    // With the default null master, the set stands alone.
    if (master)
        dataSet->SetMasterTable(master);
    return dataSet;
}

TKxDataSource* TdmEstoq::Fonte(const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    // The source never starts an edit by itself; the edit has to be started explicitly.
    source->AutoEdit = false;
    return source;
}

// QPointer turns null if the instance is destroyed, so a later call builds a fresh one. The owner
// is whatever QCoreApplication::instance() returns at that moment.
TdmEstoq* DmEstoq()
{
    static QPointer<TdmEstoq> instance;
    if (!instance)
        instance = new TdmEstoq(QCoreApplication::instance());
    return instance;
}
