#include "dmfin.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QPointer>

namespace dmfin {

TKxDataSet* Consulta(QObject* owner, const char* nome, const QString& sql, bool refreshCache)
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetConnection(GetDefaultConnection());
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(refreshCache);
    return dataSet;
}

TKxDataSource* Fonte(QObject* owner, const char* nome, TKxDataSet* dataSet, bool autoEdit = true)
{
    auto* source = new TKxDataSource(owner);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    source->AutoEdit = autoEdit;
    return source;
}

}  // namespace dmfin

TDmFin::TDmFin(QObject* owner)
    : QObject(owner)
{
    using dmfin::Consulta;
    using dmfin::Fonte;
    setObjectName(QStringLiteral("DmFin"));

    qSelFinHistoricoTipo = Consulta(this, "qSelFinHistoricoTipo",
                                    QStringLiteral("SELECT PK_HISTORICO, DESCRICAO, TIPO FROM FINHISTORICO "
                                                   "WHERE TIPO = :TIPO ORDER BY PK_HISTORICO"),
                                    true);
    qSelFinApropFinanTipo = Consulta(this, "qSelFinApropFinanTipo",
                                     QStringLiteral("SELECT PK_APROPFINAN, DESCRICAO, TIPO, APELIDO FROM FINAPROPFINAN "
                                                    "WHERE TIPO IN (:TIPO) ORDER BY APELIDO, DESCRICAO"),
                                     false);
    qSelFinApropFinan = Consulta(this, "qSelFinApropFinan",
                                 QStringLiteral("SELECT PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, "
                                                "ATIVO, CONTACONTABIL, OPERACIONAL, NAOVISIVELCC FROM FINAPROPFINAN "
                                                "WHERE PK_APROPFINAN = :PK_APROPFINAN"),
                                 true);
    qSelFinHistorico = Consulta(this, "qSelFinHistorico", QStringLiteral("SELECT * FROM FINHISTORICO"), false);
    qSelFinTipoDoc = Consulta(this, "qSelFinTipoDoc", QStringLiteral("SELECT * FROM FINTIPODOC WHERE ATIVO = '1'"),
                              false);
    qFinInstrucaoCobranca = Consulta(this, "qFinInstrucaoCobranca",
                                     QStringLiteral("SELECT * FROM FININSTRUCAOCOBRANCA "
                                                    "WHERE PK_INSTRUCAOCOBRANCA = :PK_INSTRUCAOCOBRANCA"),
                                     true);
    qSelFinInstrucaoCobranca = Consulta(this, "qSelFinInstrucaoCobranca",
                                        QStringLiteral("SELECT * FROM FININSTRUCAOCOBRANCA"), true);
    qFinPreferencia = Consulta(this, "qFinPreferencia",
                               QStringLiteral("SELECT * FROM FINPREFERENCIA WHERE PK_PREFERENCIA = :PK_PREFERENCIA "
                                              "AND FK_EMPRESAS = :PK_EMPRESAS"),
                               true);
    qFollowUpHist = Consulta(this, "qFollowUpHist",
                             QStringLiteral("SELECT *\nFROM ALLFOLLOWUPHIST\nWHERE PK_FOLLOWUPHIST=:PK_FOLLOWUPHIST"),
                             true);
    qAplic = Consulta(this, "qAplic", QStringLiteral("SELECT * FROM FINAPLIC WHERE PK_APLIC = :PK_APLIC"), true);
    qRastreabilidade = Consulta(this, "qRastreabilidade",
                                QStringLiteral("SELECT OCORR.*, SIT.DESCRICAO AS DESCRICAOSITUACAO, "
                                               "USU.NOME AS NOMEUSUARIO "
                                               "FROM FINCRECOCORRENCIA OCORR, FINSITUACAO SIT, WFCOOPERADOR USU "
                                               "WHERE OCORR.FK_SITUACAO = SIT.PK_SITUACAO "
                                               "AND OCORR.FK_USUARIOS = USU.PK_COOPERADOR AND OCORR.FK_CREC <> 0 "
                                               "ORDER BY OCORR.DTOCORRENCIA, OCORR.HROCORRENCIA"),
                                true);
    qPreferenciaImposto = Consulta(this, "qPreferenciaImposto",
                                   QStringLiteral("SELECT PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
                                                  "PROGRAMAVENCTO, DIAFIXO, DIASEMANA, SEMANACORRENTE, CALCULONFREF, "
                                                  "PERMITEPARCELAMENTO, FK_IMPOSTOCONFIG, AJUSTEVENCTO, FK_APROPFINAN "
                                                  "FROM FINPREFERENCIAIMPOSTO "
                                                  "WHERE FK_PREFERENCIA = :PK_PREFERENCIA"),
                                   true);
    qPreferenciaImposto->SetMasterTable(qFinPreferencia);
    qImpostoConfig = Consulta(this, "qImpostoConfig",
                              QStringLiteral("SELECT PK_IMPOSTOCONFIG, FK_IMPOSTO, DESCRICAO FROM FINIMPOSTOCONFIG "
                                             "WHERE PK_IMPOSTOCONFIG = :PK_IMPOSTOCONFIG"),
                              true);
    qImpostoConfigItem = Consulta(this, "qImpostoConfigItem",
                                  QStringLiteral("SELECT * FROM FINIMPOSTOCONFIGITEM "
                                                 "WHERE FK_IMPOSTOCONFIG = :PK_IMPOSTOCONFIG"),
                                  true);
    qImpostoConfigItem->SetMasterTable(qImpostoConfig);
    qSelFinApropFinanGrupo = Consulta(this, "qSelFinApropFinanGrupo",
                                      QStringLiteral("SELECT PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO "
                                                     "FROM FINAPROPFINANGRUPO "
                                                     "WHERE PK_APROPFINANGRUPO = :PK_APROPFINANGRUPO"),
                                      // A new group takes its key from the generator: the
                                      // register refuses a group without one.
                                      true);
    qLayouts = Consulta(this, "qLayouts", QStringLiteral("SELECT * FROM LAYOUTSXML"), false);
    qInstrucaoCobertura = Consulta(this, "qInstrucaoCobertura",
                                   QStringLiteral("SELECT * FROM FININSTRUCAOCOBERTURA "
                                                  "WHERE FK_INSTRUCAOCOBRANCA = :FK_INSTRUCAOCOBRANCA"),
                                   false);

    qFinPreferencia->AfterInsert = [this](TKxClientDataSet*) { qFinPreferenciaAfterInsert(); };

    dsSelFinHistoricoTipo = Fonte(this, "dsSelFinHistoricoTipo", qSelFinHistoricoTipo);
    dsSelFinApropFinanTipo = Fonte(this, "dsSelFinApropFinanTipo", qSelFinApropFinanTipo);
    dsSelFinApropFinan = Fonte(this, "dsSelFinApropFinan", qSelFinApropFinan, false);
    dsSelFinHistorico = Fonte(this, "dsSelFinHistorico", qSelFinHistorico);
    dsSelFinTipoDoc = Fonte(this, "dsSelFinTipoDoc", qSelFinTipoDoc);
    dsFinInstrucaoCobranca = Fonte(this, "dsFinInstrucaoCobranca", qFinInstrucaoCobranca);
    dsSelFinInstrucaoCobranca = Fonte(this, "dsSelFinInstrucaoCobranca", qSelFinInstrucaoCobranca);
    dsFinPreferencia = Fonte(this, "dsFinPreferencia", qFinPreferencia);
    dsFollowUpHist = Fonte(this, "dsFollowUpHist", qFollowUpHist);
    dsAplic = Fonte(this, "dsAplic", qAplic);
    dsRastreabilidade = Fonte(this, "dsRastreabilidade", qRastreabilidade);
    dsPreferenciaImposto = Fonte(this, "dsPreferenciaImposto", qPreferenciaImposto);
    dsImpostoConfig = Fonte(this, "dsImpostoConfig", qImpostoConfig);
    dsImpostoConfigItem = Fonte(this, "dsImpostoConfigItem", qImpostoConfigItem);
    dsSelFinApropFinanGrupo = Fonte(this, "dsSelFinApropFinanGrupo", qSelFinApropFinanGrupo);
    dsLayouts = Fonte(this, "dsLayouts", qLayouts);
    dsInstrucaoCobertura = Fonte(this, "dsInstrucaoCobertura", qInstrucaoCobertura);
}

TDmFin::~TDmFin() = default;

void TDmFin::qFinPreferenciaAfterInsert()
{
    qFinPreferencia->FieldByName(QStringLiteral("FK_EMPRESAS"))
        ->SetAsInteger(RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
}

TDmFin* DmFin()
{
    static QPointer<TDmFin> instance;
    if (!instance)
        instance = new TDmFin(QCoreApplication::instance());
    return instance;
}
