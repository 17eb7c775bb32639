/*
 * Builds the billing data module. Each register gets one query data set, named after its member
 * and owned by the module. The instalment set and the correction-letter detail set are tied to
 * their masters, and every set gets a data source with AutoEdit off. The instalment set refuses a
 * post whose day count another row already holds. DmFat hands out one instance parented to the
 * application object and makes a new one if that instance has been destroyed.
 */
#include "dmfat.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"

#include <QCoreApplication>
#include <QPointer>

namespace dmfat {

// Another listed instalment of the condition already falls on these days.
bool DiasRepetidos(TKxClientDataSet* parcelas)
{
    TKxField* dias = parcelas->FieldByName(QStringLiteral("DIAS"));
    // A row with no day count clashes with nothing.
    if (dias->IsNull())
        return false;
    const int valor = dias->AsInteger();
    // The row under the cursor is told apart by its bookmark and skipped, so it is never matched
    // against itself.
    const TKxBookmark atual = parcelas->GetBookmark();
    for (int row = 0; row < parcelas->RecordCount(); ++row) {
        if (parcelas->BookmarkAt(row) == atual)
            continue;
        // The other rows are read through ValueAt by position and the field's column index, and a
        // null among them never matches.
        const QVariant outro = parcelas->ValueAt(row, dias->Index());
        if (!outro.isNull() && outro.toInt() == valor)
            return true;
    }
    return false;
}

}  // namespace dmfat

TDmFat::TDmFat(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DmFat"));
    // The :PK_EMPRESAS and similar parameters must be set by the screen before these sets are
    // opened.
    qFinan = Cria("qFinan", QStringLiteral("SELECT *  FROM EMPRESAADJFINAN WHERE FK_EMPRESAS = :PK_EMPRESAS"));
    qFatu = Cria("qFatu", QStringLiteral("SELECT * FROM EMPRESAADJFATU WHERE FK_EMPRESAS = :PK_EMPRESAS"));
    qFatComprador = Cria("qFatComprador",
                         QStringLiteral("SELECT * FROM FATCOMPRADOR WHERE PK_COMPRADOR = :PK_COMPRADOR"));
    qFatPreferencia = Cria("qFatPreferencia",
                           QStringLiteral("SELECT * FROM FATPREFERENCIA WHERE PK_PREFERENCIA = :PK_PREFERENCIA"));
    qSelComprador = Cria("qSelComprador",
                         QStringLiteral("SELECT PK_COMPRADOR, NOME FROM FATCOMPRADOR WHERE FK_EMPRESAS = :PK_EMPRESAS"));
    qFatCondPagto = Cria("qFatCondPagto",
                         QStringLiteral("SELECT * FROM FATCONDPAGTO WHERE PK_CONDPAGTO =  :PK_CONDPAGTO"));
    // Passing qFatCondPagto makes it the master of the instalment set, whose parameter
    // PK_CONDPAGTO has the same name as the master's key column.
    qFatParcCondPagto = Cria("qFatParcCondPagto",
                             QStringLiteral("SELECT * FROM FATPARCCONDPAGTO WHERE FK_CONDPAGTO =  :PK_CONDPAGTO"),
                             qFatCondPagto);
    qCartaCorrecao = Cria("qCartaCorrecao",
                          QStringLiteral("SELECT * FROM FATCARTACORRECAO WHERE PK_CARTACORRECAO = :PK_CARTACORRECAO"));
    // The detail rows of a correction letter are tied to qCartaCorrecao as their master in the
    // same way.
    qCartaCorrecaoAdj = Cria(
        "qCartaCorrecaoAdj",
        QStringLiteral("SELECT * FROM FATCARTACORRECAOADJ WHERE FK_CARTACORRECAO = :FK_CARTACORRECAO"),
        qCartaCorrecao);
    qSelOcorCartaCorrec = Cria("qSelOcorCartaCorrec", QStringLiteral("SELECT * FROM VIEWOCORRENCIACARTACORRECAO"));
    qRateioCompl = Cria("qRateioCompl",
                        QStringLiteral("SELECT PK_NOTACOMPLEMENTENTOADJ, DATA, FK_PRODUTO, VALOR, FK_NOTAORIGEM, FK_CFOP "
                                       "FROM FATNOTACOMPLEMENTOADJ WHERE FK_NOTAORIGEM = :FK_NOTAORIGEM"));
    // Its SQL is set by the screens that list older-model note items.
    qSelItensNota = Cria("qSelItensNota", QString());
    qFiltro = Cria("qFiltro", QStringLiteral("SELECT * FROM ALLFILTRO WHERE PK_FILTRO = :PK_FILTRO"));
    qLayouts = Cria("qLayouts", QStringLiteral("SELECT * FROM LAYOUTSXML"));
    // Like qSelItensNota, the three report sets start with no SQL.
    qRelatorio = Cria("qRelatorio", QString());
    qRelatorioCompras = Cria("qRelatorioCompras", QString());
    qRelatorioVendas = Cria("qRelatorioVendas", QString());
    qLocalEst = Cria("qLocalEst", QStringLiteral("SELECT * FROM FATLOCALESTOQUE WHERE FK_EMPRESAS = :PK_EMPRESAS"));

    // Two instalments on the same day would fall due together: the second is
    // refused when it is posted, with the rows still in memory.
    qFatParcCondPagto->BeforePost = [](TKxClientDataSet* parcelas) {
        if (dmfat::DiasRepetidos(parcelas)) {
            // The message is shown first, then the EKxAbort thrown out of BeforePost keeps the row
            // from being posted.
            Mensagem(QStringLiteral("Quantidade de dias já tem percentual."), 0);
            throw EKxAbort();
        }
    };

    // Each source is bound to the set with the same name stem, ds in place of q.
    dsFinan = Fonte("dsFinan", qFinan);
    dsFatu = Fonte("dsFatu", qFatu);
    dsFatComprador = Fonte("dsFatComprador", qFatComprador);
    dsFatPreferencia = Fonte("dsFatPreferencia", qFatPreferencia);
    dsSelComprador = Fonte("dsSelComprador", qSelComprador);
    dsFatCondPagto = Fonte("dsFatCondPagto", qFatCondPagto);
    dsFatParcCondPagto = Fonte("dsFatParcCondPagto", qFatParcCondPagto);
    dsCartaCorrecao = Fonte("dsCartaCorrecao", qCartaCorrecao);
    dsCartaCorrecaoAdj = Fonte("dsCartaCorrecaoAdj", qCartaCorrecaoAdj);
    dsSelOcorCartaCorrec = Fonte("dsSelOcorCartaCorrec", qSelOcorCartaCorrec);
    dsRateioCompl = Fonte("dsRateioCompl", qRateioCompl);
    dsSelItensNota = Fonte("dsSelItensNota", qSelItensNota);
    dsFiltro = Fonte("dsFiltro", qFiltro);
    dsLayouts = Fonte("dsLayouts", qLayouts);
    dsRelatorio = Fonte("dsRelatorio", qRelatorio);
    dsRelatorioCompras = Fonte("dsRelatorioCompras", qRelatorioCompras);
    dsRelatorioVendas = Fonte("dsRelatorioVendas", qRelatorioVendas);
    dsLocalEst = Fonte("dsLocalEst", qLocalEst);
}

TDmFat::~TDmFat() = default;

TKxDataSet* TDmFat::Cria(const char* nome, const QString& sql, TKxDataSet* master)
{
    // The set is created with the module as its owner, like the sources made by Fonte.
    auto* dataSet = TKxDataSet::CreateQuery(sql, this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    // Only a set given a master is tied to one.
    if (master)
        dataSet->SetMasterTable(master);
    return dataSet;
}

TKxDataSource* TDmFat::Fonte(const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    source->AutoEdit = false;
    return source;
}

TDmFat* DmFat()
{
    // QPointer becomes null once the instance is destroyed, so the next call makes a new one.
    static QPointer<TDmFat> instance;
    if (!instance)
        instance = new TDmFat(QCoreApplication::instance());
    return instance;
}
