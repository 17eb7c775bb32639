#include "dmbco.h"

#include "kxdataset.h"
#include "kxdatasource.h"

#include <QCoreApplication>
#include <QPointer>

TDmBco::TDmBco(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DmBco"));

    qBanco = Cria("qBanco", QStringLiteral("SELECT * FROM ALLBANCOS WHERE PK_BANCOS = :PK_BANCOS"), false);
    // The bank's key is text even before a bank is chosen.
    qBanco->SetParamByName(QStringLiteral("PK_BANCOS"), QStringLiteral(""));
    qAgenciaBancaria = Cria("qAgenciaBancaria",
                            QStringLiteral("SELECT * FROM ALLAGENCIABANCARIA "
                                           "WHERE PK_AGENCIABANCARIA = :PK_AGENCIABANCARIA"),
                            true);
    qContaCorrente = Cria("qContaCorrente",
                          QStringLiteral("SELECT * FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = :PK_CONTACORRENTE"),
                          true);
    qModCheque = Cria("qModCheque",
                      QStringLiteral("SELECT * FROM ALLMODELOCHEQUES WHERE PK_MODELOCHEQUES = :PK_MODELOCHEQUES"),
                      true);
    qSelBanco = Cria("qSelBanco", QStringLiteral("SELECT PK_BANCOS, NOME \r\nFROM VIEWALLBANCOS"), false);
    qSelModChe = Cria("qSelModChe", QStringLiteral("SELECT PK_MODELOCHEQUES, NOME FROM VIEWALLMODELOCHEQUES"), false);
    qSelAgencia = Cria("qSelAgencia", QStringLiteral("SELECT PK_AGENCIABANCARIA, NOME FROM VIEWALLAGENCIABANCARIA"),
                       false);
    qSelContaCorrente = Cria("qSelContaCorrente",
                             QStringLiteral("SELECT * FROM VIEWALLCONTACORRENTE\r\nWHERE FK_EMPRESAS =:FK_EMPRESAS"),
                             false);
    qSelContaCorrenteGrupo = Cria("qSelContaCorrenteGrupo",
                                  QStringLiteral("SELECT * FROM VIEWALLCONTACORRENTE\r\n"
                                                 "ORDER BY FK_EMPRESAS, PK_BANCOS, CONTA"),
                                  false);
    qSelAgenciaBancariaConfConta =
        Cria("qSelAgenciaBancariaConfConta",
             QStringLiteral("SELECT AG.FK_BANCO, CTA.PK_CONTACORRENTE, CTA.FK_AGENCIABANCARIA, AG.NUMEROAGENCIA, "
                            "AG.DIGITO, AG.NOME, AG.ENDERECO, AG.NUMERO, AG.FK_MUNICIPIO, MUN.MUNICIPIO, AG.FK_UF\r\n"
                            "FROM ALLAGENCIABANCARIA AG, ALLCONTACORRENTE CTA, ALLMUNICIPIO MUN\r\n"
                            "WHERE CTA.FK_AGENCIABANCARIA = AG.PK_AGENCIABANCARIA\r\n"
                            "AND AG.FK_MUNICIPIO = MUN.PK_MUNICIPIO\r\n"
                            "AND CTA.PK_CONTACORRENTE = :PK_CONTACORRENTE"),
             true);

    DSBanco = Fonte("DSBanco", qBanco);
    DsAgenciaBancaria = Fonte("DsAgenciaBancaria", qAgenciaBancaria);
    dsContaCorrente = Fonte("dsContaCorrente", qContaCorrente);
    dsModCheque = Fonte("dsModCheque", qModCheque);
    DsSelBancos = Fonte("DsSelBancos", qSelBanco);
    dsSelModChe = Fonte("dsSelModChe", qSelModChe);
    dsSelAgencia = Fonte("dsSelAgencia", qSelAgencia);
    dsSelContaCorrente = Fonte("dsSelContaCorrente", qSelContaCorrente);
    dsSelContaCorrenteGrupo = Fonte("dsSelContaCorrenteGrupo", qSelContaCorrenteGrupo);
    dsSelAgenciaBancariaConfConta = Fonte("dsSelAgenciaBancariaConfConta", qSelAgenciaBancariaConfConta);
}

TDmBco::~TDmBco() = default;

QVector<TKxDataSet*> TDmBco::DataSets() const
{
    return {qBanco,      qAgenciaBancaria,  qContaCorrente,         qModCheque,
            qSelBanco,   qSelModChe,        qSelAgencia,            qSelContaCorrente,
            qSelContaCorrenteGrupo, qSelAgenciaBancariaConfConta};
}

TKxDataSet* TDmBco::Cria(const char* nome, const QString& sql, bool refreshCache)
{
    auto* dataSet = new TKxDataSet(this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(refreshCache);
    return dataSet;
}

TKxDataSource* TDmBco::Fonte(const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    source->AutoEdit = false;
    return source;
}

TDmBco* DmBco()
{
    static QPointer<TDmBco> instance;
    if (!instance)
        instance = new TDmBco(QCoreApplication::instance());
    return instance;
}
