/*
 * Builds the data sets and data sources of the fiscal registers once, when the module is
 * constructed, and hands out one program-wide instance. The constructor creates each set through
 * Cria, which fixes the set's name, its upper-cased command text, the chaveGerada flag and any
 * master. It then wraps each set in a source through Fonte. A detail set gets its master as the
 * last argument, and its :PK_ parameter carries the master's key column name. DmFatFis() makes the
 * instance as a child of the application object. Because the pointer is a QPointer, a later call
 * makes a new instance once the old one has been deleted.
 */
#include "dmfatfis.h"

#include "dmprod.h"
#include "kxdataset.h"
#include "kxdatasource.h"

#include <QCoreApplication>
#include <QPointer>

TDmFatFis::TDmFatFis(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DmFatFis"));
    // The multi-line statements below join their pieces with this line break.
    const QString crlf = QStringLiteral("\r\n");

    // The third argument is the chaveGerada flag, which Cria passes to SetRefreshCache. The tax
    // situation passes false because it keeps the code the user types.
    qFatSitTributaria = Cria("qFatSitTributaria",
                             QStringLiteral("SELECT * FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = :PK_SITTRIBUTARIA"),
                             false);
    qFatMensPadrao = Cria("qFatMensPadrao",
                          QStringLiteral("SELECT * FROM FATMENSPADRAO WHERE PK_MENSPADRAO = :PK_MENSPADRAO"), true);
    qFatCFOP = Cria("qFatCFOP", QStringLiteral("SELECT * FROM FATCFOP WHERE PK_CFOP = :PK_CFOP"), false);
    qFatMensCFOP = Cria("qFatMensCFOP", QStringLiteral("SELECT * FROM FATMENSCFOP WHERE PK_MENSCFOP = :PK_MENSCFOP"),
                        true);
    qSelFatMacro = Cria("qSelFatMacro",
                        QStringLiteral("SELECT PK_MACRO, DESCRICAO, SAIDA, ENTRADA, DESCRED FROM VIEWFATMACRO "
                                       "WHERE TRANSFFILIAL = :TRANSFFILIAL"),
                        false);
    qMacro = Cria("qMacro", QStringLiteral("SELECT *  FROM  FATMACRO WHERE PK_MACRO = :PK_MACRO"), false);
    // Opened before a formula is chosen, it finds none.
    qMacro->SetParamByName(QStringLiteral("PK_MACRO"), QStringLiteral("NULL"));
    qSelFatClasFiscal = Cria("qSelFatClasFiscal",
                             QStringLiteral("SELECT PK_CLASFISCAL, DESCRICAO, CLASSIFICACAO FROM VIEWFATCLASFISCAL"),
                             false);
    qClasseIcms = Cria("qClasseIcms", QStringLiteral("SELECT *  FROM  FATCLASSEICMS WHERE PK_CLASSEICMS = :PK_CLASSEICMS"),
                       true);
    // This detail of qClasseIcms binds :PK_CLASSEICMS to the master's key, and its rows come back
    // ordered by state.
    qClasseIcmsAliq = Cria("qClasseIcmsAliq",
                           QStringLiteral("SELECT * FROM FATCLASSEICMSALIQ WHERE FK_CLASSEICMS =  :PK_CLASSEICMS "
                                          "ORDER BY FK_UF"),
                           true, qClasseIcms);
    qClasseIcmsOrigDest = Cria("qClasseIcmsOrigDest",
                               QStringLiteral("SELECT * FROM FATCLASSEICMSORIGDEST WHERE FK_CLASSEICMS =  "
                                              ":PK_CLASSEICMS ORDER BY FK_UFORIGEM"),
                               true, qClasseIcms);
    qFatOperNota = Cria("qFatOperNota", QStringLiteral("SELECT * FROM FATOPERNOTA WHERE PK_OPERNOTA = :PK_OPERNOTA"),
                        true);
    qFatSerieNota = Cria("qFatSerieNota",
                         QStringLiteral("SELECT * FROM FATSERIENOTA WHERE PK_SERIENOTA = :PK_SERIENOTA"), false);
    qSelFatOperNota = Cria("qSelFatOperNota",
                           QStringLiteral("SELECT PK_OPERNOTA, DESCRICAO, SENTIDO, DEVOLUCAO, CONSIGNACAO, "
                                          "BENEFICIAMENTO, ENTREGAFUTURA, COMPLICMS, COMPLIPI, COMPLFRETE, "
                                          "COMPLDESPESA FROM FATOPERNOTA"),
                           true);
    qAutomacaoMacro = Cria("qAutomacaoMacro",
                           QStringLiteral("SELECT *") + crlf + QStringLiteral("FROM FATAUTOMACAOMACRO ") + crlf +
                               QStringLiteral("WHERE PK_AUTOMACAOMACRO = :PK_AUTOMACAOMACRO"),
                           true);
    // This detail of qAutomacaoMacro has its rows ordered by note operation and then by state.
    qAutomacaoMacroAdj = Cria("qAutomacaoMacroAdj",
                              QStringLiteral("SELECT * ") + crlf + QStringLiteral("FROM FATAUTOMACAOMACROADJ") + crlf +
                                  QStringLiteral("WHERE FK_AUTOMACAOMACRO  = :PK_AUTOMACAOMACRO") + crlf +
                                  QStringLiteral("ORDER BY FK_OPERNOTA, FK_UF"),
                              true, qAutomacaoMacro);
    qFatOperNotaAdj = Cria("qFatOperNotaAdj",
                           QStringLiteral("SELECT *") + crlf + QStringLiteral(" FROM FATOPERNOTAADJ") + crlf +
                               QStringLiteral(" WHERE FK_OPERNOTA = :PK_OPERNOTA"),
                           true, qFatOperNota);
    qFatSerieNotaEmpresa = Cria("qFatSerieNotaEmpresa",
                                QStringLiteral("SELECT * FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = :PK_SERIENOTA"),
                                true, qFatSerieNota);
    // The DEVOLUCAO filter is fixed in the text. SAIDA and ENTRADA must be set by the caller
    // before the set is opened.
    qSelFatMacroDev = Cria("qSelFatMacroDev",
                           QStringLiteral("SELECT PK_MACRO, DESCRICAO, SAIDA, ENTRADA, DESCRED, DEVOLUCAO") + crlf +
                               QStringLiteral(" FROM VIEWFATMACRO") + crlf +
                               QStringLiteral(" WHERE DEVOLUCAO = '1' AND") + crlf +
                               QStringLiteral("       SAIDA = :SAIDA AND") + crlf +
                               QStringLiteral("       ENTRADA = :ENTRADA"),
                           false);
    qCodigoServico = Cria("qCodigoServico",
                          QStringLiteral("SELECT PK_CODIGOSERVICO, DESCRICAO, DESCRICAORED, RETIDO, CODTRIBMUNICIPIO, "
                                         "NBS") + crlf + QStringLiteral("FROM LFCODIGOSERVICO") + crlf +
                              QStringLiteral("WHERE PK_CODIGOSERVICO = :PK_CODIGOSERVICO"),
                          false);
    // The key parameter starts at 0, so the set has a value to bind if it is opened before a
    // service code is chosen.
    qCodigoServico->SetParamByName(QStringLiteral("PK_CODIGOSERVICO"), QStringLiteral("0"));
    // This detail of qFatOperNota is bound through :PK_OPERNOTA, the same way as qFatOperNotaAdj.
    qAutoFiscalPadrao = Cria("qAutoFiscalPadrao",
                             QStringLiteral("SELECT * FROM AUTOFISCALPADRAO A WHERE A.FK_OPERNOTA = :PK_OPERNOTA"), true,
                             qFatOperNota);

    // The product groups' cost centres of a formula are saved with the formula.
    DmProd()->qClassifGrupoProd->SetMasterTable(qMacro);

    // Every source is made only after all sets exist, including the master links set above.
    dsFatSitTributaria = Fonte("dsFatSitTributaria", qFatSitTributaria);
    dsFatMensPadrao = Fonte("dsFatMensPadrao", qFatMensPadrao);
    dsFatCFOP = Fonte("dsFatCFOP", qFatCFOP);
    dsFatMensCFOP = Fonte("dsFatMensCFOP", qFatMensCFOP);
    dsSelFatMacro = Fonte("dsSelFatMacro", qSelFatMacro);
    dsMacro = Fonte("dsMacro", qMacro);
    dsSelFatClasFiscal = Fonte("dsSelFatClasFiscal", qSelFatClasFiscal);
    dsClasseIcms = Fonte("dsClasseIcms", qClasseIcms);
    dsClasseIcmsAliq = Fonte("dsClasseIcmsAliq", qClasseIcmsAliq);
    dsClasseIcmsOrigDest = Fonte("dsClasseIcmsOrigDest", qClasseIcmsOrigDest);
    dsOperNota = Fonte("dsOperNota", qFatOperNota);
    dsFatSerieNota = Fonte("dsFatSerieNota", qFatSerieNota);
    dsSelFatOperNota = Fonte("dsSelFatOperNota", qSelFatOperNota);
    dsAutomacaoMacro = Fonte("dsAutomacaoMacro", qAutomacaoMacro);
    dsAutomacaoMacroAdj = Fonte("dsAutomacaoMacroAdj", qAutomacaoMacroAdj);
    dsFatOperNotaAdj = Fonte("dsFatOperNotaAdj", qFatOperNotaAdj);
    dsFatSerieNotaEmpresa = Fonte("dsFatSerieNotaEmpresa", qFatSerieNotaEmpresa);
    dsSelFatMacroDev = Fonte("dsSelFatMacroDev", qSelFatMacroDev);
    dsCodigoServico = Fonte("dsCodigoServico", qCodigoServico);
    dsAutoFiscalPadrao = Fonte("dsAutoFiscalPadrao", qAutoFiscalPadrao);
}

// The sets and sources are QObject children of the module, so they are deleted with it.
TDmFatFis::~TDmFatFis() = default;

// Builds a set owned by the module and registers it under one name, both as Name and as
// objectName, so a lookup by either finds it. The command text is stored as given after upper-case
// mode is switched on. A master, when given, is attached after the statement is set.
TKxDataSet* TDmFatFis::Cria(const char* nome, const QString& sql, bool chaveGerada, TKxDataSet* master)
{
    auto* dataSet = new TKxDataSet(this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(chaveGerada);
    if (master)
        dataSet->SetMasterTable(master);
    return dataSet;
}

TKxDataSource* TDmFatFis::Fonte(const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    // With AutoEdit off, a bound control cannot put the set into edit mode; only an explicit edit
    // call can.
    source->AutoEdit = false;
    return source;
}

// The first call, or the first call after the instance has been deleted, creates it under
// QCoreApplication::instance(). Every other call returns the same object.
TDmFatFis* DmFatFis()
{
    static QPointer<TDmFatFis> instance;
    if (!instance)
        instance = new TDmFatFis(QCoreApplication::instance());
    return instance;
}
