#include "dmcom.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QPointer>

namespace dmcom {

TKxDataSet* Consulta(QObject* owner, const char* nome, const QString& sql)
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetConnection(GetDefaultConnection());
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(sql);
    return dataSet;
}

TKxDataSource* Fonte(QObject* owner, const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(owner);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    // Controls never start an edit by themselves: the record navigator does.
    source->AutoEdit = false;
    return source;
}

}  // namespace dmcom

TDmCom::TDmCom(QObject* owner)
    : QObject(owner)
{
    using dmcom::Consulta;
    using dmcom::Fonte;
    setObjectName(QStringLiteral("DmCom"));
    qEmpresa = Consulta(this, "qEmpresa", QStringLiteral("SELECT * FROM ALLEMPRESAS WHERE PK_EMPRESAS = :PK_EMPRESAS"));
    qSelEmpresa = Consulta(this, "qSelEmpresa",
                           QStringLiteral("SELECT PK_EMPRESAS, NOME AS NOMEEMPRESA, NOMEEMPRESA NOME, FK_PREFERENCIA, "
                                          "FK_UF, FK_MUNICIPIO \r\nFROM VIEWALLEMPRESAS"));
    qTitular = Consulta(this, "qTitular", QStringLiteral("SELECT * FROM ALLTITULAR WHERE FK_EMPRESAS = :PK_EMPRESAS"));
    qNatJur = Consulta(this, "qNatJur", QStringLiteral("SELECT PK_NATEMPRESA, NATUREZA FROM VIEWALLNATUREZAEMPRESA"));
    qCnae = Consulta(this, "qCnae", QStringLiteral("SELECT PK_TABCNAE, NOME, CODIGOCNAE FROM VIEWFPTABELACNAE"));
    qAtividade = Consulta(this, "qAtividade", QStringLiteral("SELECT * FROM ALLATIVIDADEEMPRESA"));
    qAllSistemas = Consulta(this, "qAllSistemas", QStringLiteral("SELECT * FROM ALLSISTEMAS"));
    qConCentroCusto = Consulta(this, "qConCentroCusto",
                               QStringLiteral("SELECT PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, APELIDO, TIPO, "
                                              "ATIVO, CONTACONTABIL, CODCENTROCUSTOPAI FROM CONCENTROCUSTO "
                                              "WHERE FK_EMPRESAS = :FK_EMPRESAS AND PK_CENTROCUSTO = :PK_CENTROCUSTO"));
    qSelCentroCusto = Consulta(this, "qSelCentroCusto",
                               QStringLiteral("SELECT PK_CENTROCUSTO, DESCRICAO, DESCRICAO CODIGODESCRICAO, TIPO, "
                                              "APELIDO, FK_EMPRESAS, ATIVO, CODIGO FROM CONCENTROCUSTO "
                                              "WHERE FK_EMPRESAS = :FK_EMPRESAS AND ATIVO = '1'"));
    qAllIndice = Consulta(this, "qAllIndice", QStringLiteral("SELECT * FROM ALLINDICE WHERE PK_INDICE = :PK_INDICE"));
    qAllVlrIndice = Consulta(this, "qAllVlrIndice",
                             QStringLiteral("SELECT PK_VLRINDICE, FK_INDICE, DATA, MES_ANO, VALOR FROM VIEWALLVLRINDICE "
                                            "WHERE FK_INDICE = :PK_INDICE AND MES_ANO = :MES_ANO"));
    qAllIndiceMeses = Consulta(this, "qAllIndiceMeses",
                               QStringLiteral("SELECT PK_INDICE, MES_ANO FROM VIEWALLINDICE_MESES "
                                              "WHERE PK_INDICE = :PK_INDICE"));
    qSelIndice = Consulta(this, "qSelIndice", QStringLiteral("SELECT * FROM VIEWALLINDICE"));
    qSimplesME = Consulta(this, "qSimplesME",
                          QStringLiteral("SELECT * FROM ALLTABSIMPLESME WHERE PK_TABSIMPLESME = :PK_TABSIMPLESME"));
    qSimplesPP = Consulta(this, "qSimplesPP",
                          QStringLiteral("SELECT * FROM ALLTABSIMPLESPP WHERE PK_TABSIMPLESPP = :PK_TABSIMPLESPP"));
    qSelEstadoCivil = Consulta(this, "qSelEstadoCivil", QStringLiteral("SELECT * FROM ALLESTADOCIVIL"));
    qSelInstrucao = Consulta(this, "qSelInstrucao", QStringLiteral("SELECT * FROM ALLINSTRUCAO"));
    qSelNacionalidade = Consulta(this, "qSelNacionalidade", QStringLiteral("SELECT * FROM ALLNACIONALIDADE"));
    qSelProfissao = Consulta(this, "qSelProfissao", QStringLiteral("SELECT * FROM ALLPROFISSAO"));
    qSelTipoRaca = Consulta(this, "qSelTipoRaca", QStringLiteral("SELECT * FROM ALLTIPORACA"));
    qConfigImportacao = Consulta(this, "qConfigImportacao",
                                 QStringLiteral("SELECT * FROM ALLCONFIGURACAOIMPORTACAO "
                                                "WHERE PK_CONFIGIMPORTACAO = :PK_CONFIGIMPORTACAO"));
    qConfigImportacaoAdj = Consulta(this, "qConfigImportacaoAdj",
                                    QStringLiteral("SELECT * FROM ALLCONFIGURACAOIMPORTACAOADJ "
                                                   "WHERE FK_CONFIGIMPORTACAO = :PK_CONFIGIMPORTACAO "
                                                   "ORDER BY POSICAOINICIAL"));
    qConfigImportacaoAdj->SetMasterTable(qConfigImportacao);
    qCamposImportacao = Consulta(this, "qCamposImportacao",
                                 QStringLiteral("SELECT * FROM ALLCAMPOSIMPORTACAODADOS WHERE TIPOTABELA = :TIPO "
                                                "ORDER BY DESCRICAO"));
    qSelCamposImportacao = Consulta(this, "qSelCamposImportacao",
                                    QStringLiteral("SELECT PK_CAMPOSIMPORTACAO, DESCRICAO, TAMANHO, CASADECIMAL "
                                                   "FROM ALLCAMPOSIMPORTACAODADOS"));
    qSelTipoCobranca = Consulta(this, "qSelTipoCobranca",
                                QStringLiteral("SELECT PK_TIPOCOBRANCA, DESCRICAO FROM FINTIPOCOBRANCA"));
    qEmpIESubst = Consulta(this, "qEmpIESubst",
                           QStringLiteral("SELECT * FROM ALLEMPRESAIESUBST WHERE FK_EMPRESA = :PK_EMPRESAS"));
    QryOrcCentroCusto = Consulta(this, "QryOrcCentroCusto",
                                 QStringLiteral("SELECT * FROM ORCCENTROCUSTO WHERE FK_CENTROCUSTO = :PK_CENTROCUSTO "
                                                "AND ANO = :ANO"));

    qConCentroCusto->AfterInsert = [this](TKxClientDataSet*) { qConCentroCustoAfterInsert(); };
    QryOrcCentroCusto->AfterInsert = [this](TKxClientDataSet*) { qConCentroCustoAfterInsert(); };
    qAllIndice->FieldsCheck = QStringList{QStringLiteral("PK_Indice")};
    qAllIndice->OnFieldsError = [](TKxField* field) {
        if (field && field->FieldName().compare(QLatin1String("PK_Indice"), Qt::CaseInsensitive) == 0)
            Mensagem(QStringLiteral("Indice já cadastrado!"), 0);
    };
    qAllIndice->BeforePost = [this](TKxClientDataSet*) { ChecaIndiceRepetido(); };

    DsEmpresa = Fonte(this, "DsEmpresa", qEmpresa);
    DsSelEmpresa = Fonte(this, "DsSelEmpresa", qSelEmpresa);
    DsTitular = Fonte(this, "DsTitular", qTitular);
    DsNatJur = Fonte(this, "DsNatJur", qNatJur);
    DsCnae = Fonte(this, "DsCnae", qCnae);
    DsAtividade = Fonte(this, "DsAtividade", qAtividade);
    DsAllSistemas = Fonte(this, "DsAllSistemas", qAllSistemas);
    DsConCentroCusto = Fonte(this, "DsConCentroCusto", qConCentroCusto);
    DsSelCentroCusto = Fonte(this, "DsSelCentroCusto", qSelCentroCusto);
    DsAllIndice = Fonte(this, "DsAllIndice", qAllIndice);
    DsAllVlrIndice = Fonte(this, "DsAllVlrIndice", qAllVlrIndice);
    DsAllIndiceMeses = Fonte(this, "DsAllIndiceMeses", qAllIndiceMeses);
    DsSelIndice = Fonte(this, "DsSelIndice", qSelIndice);
    DsSimplesME = Fonte(this, "DsSimplesME", qSimplesME);
    DsSimplesPP = Fonte(this, "DsSimplesPP", qSimplesPP);
    DsSelEstadoCivil = Fonte(this, "DsSelEstadoCivil", qSelEstadoCivil);
    DsSelInstrucao = Fonte(this, "DsSelInstrucao", qSelInstrucao);
    DsSelNacionalidade = Fonte(this, "DsSelNacionalidade", qSelNacionalidade);
    DsSelProfissao = Fonte(this, "DsSelProfissao", qSelProfissao);
    DsSelTipoRaca = Fonte(this, "DsSelTipoRaca", qSelTipoRaca);
    DsConfigImportacao = Fonte(this, "DsConfigImportacao", qConfigImportacao);
    DsConfigImportacaoAdj = Fonte(this, "DsConfigImportacaoAdj", qConfigImportacaoAdj);
    DsCamposImportacao = Fonte(this, "DsCamposImportacao", qCamposImportacao);
    DsSelCamposImportacao = Fonte(this, "DsSelCamposImportacao", qSelCamposImportacao);
    DsSelTipoCobranca = Fonte(this, "DsSelTipoCobranca", qSelTipoCobranca);
    DsEmpIESubst = Fonte(this, "DsEmpIESubst", qEmpIESubst);
    DsOrcCentroCusto = Fonte(this, "DsOrcCentroCusto", QryOrcCentroCusto);
}

void TDmCom::qConCentroCustoAfterInsert()
{
    // A budget row inserted while no cost centre is being edited has no cost
    // centre to stamp: the field is left alone rather than failing the insert.
    if (qConCentroCusto->State() != dsInsert && qConCentroCusto->State() != dsEdit)
        return;
    qConCentroCusto->FieldByName(QStringLiteral("FK_EMPRESAS"))
        ->SetAsInteger(RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
}

void TDmCom::ChecaIndiceRepetido()
{
    TKxField* codigo = qAllIndice->FindField(QStringLiteral("PK_INDICE"));
    if (!codigo || codigo->IsNull())
        return;
    const QString novo = codigo->AsString();
    const QVariant antigo = codigo->OldValue();
    if (qAllIndice->State() == dsEdit && antigo.toString() == novo)
        return;
    const bool existe = !kxsql::Select(qAllIndice->Connection() ? qAllIndice->Connection() : GetDefaultConnection(),
                                       QStringLiteral("SELECT 1 FROM ALLINDICE WHERE PK_INDICE = :K"),
                                       {{QStringLiteral("K"), novo}})
                             .isEmpty();
    if (!existe)
        return;
    if (qAllIndice->OnFieldsError)
        qAllIndice->OnFieldsError(codigo);
    throw EKxAbort();
}

TDmCom::~TDmCom() = default;

TDmCom* DmCom()
{
    static QPointer<TDmCom> instance;
    if (!instance)
        instance = new TDmCom(QCoreApplication::instance());
    return instance;
}
