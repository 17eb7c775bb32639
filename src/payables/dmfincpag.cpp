#include "dmfincpag.h"

#include "fincpag.h"

#include "findatamodule.h"

#include "cooperador.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QPointer>

namespace dmfincpag {

using findatamodule::Consulta;
using findatamodule::Fonte;
using findatamodule::EmpresaSessao;

}  // namespace dmfincpag

TdmFinCPag::TdmFinCPag(QObject* owner)
    : QObject(owner)
{
    using dmfincpag::Consulta;
    using dmfincpag::Fonte;
    setObjectName(QStringLiteral("dmFinCPag"));

    qCPag = Consulta(this, "qCPag", QStringLiteral("SELECT * FROM FINCPAG\r\nWHERE PK_CPAG=:PK_CPAG"), true);
    qSelFinSituacaoCPag = Consulta(this, "qSelFinSituacaoCPag",
                                   QStringLiteral("SELECT PK_SITUACAO, DESCRICAO, TIPO\r\nFROM FINSITUACAO\r\n"
                                                  "WHERE TIPO IN('A','P')"),
                                   false);
    qSelFinTipoDocCPag = Consulta(this, "qSelFinTipoDocCPag",
                                  QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO\r\nFROM FINTIPODOC\r\n"
                                                 "WHERE ATIVO = 1 AND TIPO IN('A','P')"),
                                  false);
    qSelFinTipoDocCPag_FormaPagto =
        Consulta(this, "qSelFinTipoDocCPag_FormaPagto",
                 QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO\r\nFROM FINTIPODOC\r\n"
                                "WHERE ATIVO = 1 AND TIPO IN('A','P') AND FORMAPAGTO = 1"),
                 false);
    qCPagDocBaixa = Consulta(this, "qCPagDocBaixa",
                             QStringLiteral("SELECT * FROM FINCPAGDOCBAIXA\r\nWHERE PK_CPAGDOCBAIXA = :PK_CPAGDOCBAIXA \r\n"
                                            "ORDER BY PK_CPAGDOCBAIXA DESC"),
                             true);
    qCPagDocBaixa->SetParamByName(QStringLiteral("PK_CPAGDOCBAIXA"), 0);
    qSelFinCPagInstrPagto =
        Consulta(this, "qSelFinCPagInstrPagto", QStringLiteral("SELECT * FROM FINCPAGINSTRPAGTO"), true);
    qCPagInstrPagto = Consulta(this, "qCPagInstrPagto",
                               QStringLiteral("SELECT * FROM FINCPAGINSTRPAGTO\r\nWHERE FK_CPAG=:PK_CPAG"), true);
    qCPagInstrPagto->SetMasterTable(qCPag);
    qCPagAuto =
        Consulta(this, "qCPagAuto", QStringLiteral("SELECT * FROM FINCPAGAUTO\r\nWHERE PK_CPAGAUTO = :PK_CPAGAUTO"), true);
    qCPagAuto->SetParamByName(QStringLiteral("PK_CPAGAUTO"), 0);
    qCPagAutoTitulos = Consulta(this, "qCPagAutoTitulos",
                                QStringLiteral("SELECT CPAG.NUMDOCTO, CPAG.FK_EMPRESAS, CPAG.FK_ORIGEMDOC, CPAG.FK_SITUACAO, "
                                               "CPAG.DESCRICAO, CPAG.DTVENCIMENTO, CPAG.DTPREVISAOPAG, "
                                               "CPAG.VALORPARCELA, CPAGAUTO.PK_CPAGAUTO "
                                               "FROM FINCPAG CPAG, FINCPAGAUTO CPAGAUTO "
                                               "WHERE CPAG.FK_ORIGEMDOCID = CPAGAUTO.PK_CPAGAUTO "
                                               "AND CPAG.FK_EMPRESAS = :FK_EMPRESAS "
                                               "AND CPAG.FK_ORIGEMDOC = :FK_ORIGEMDOC "
                                               "AND CPAG.NUMDOCTO BETWEEN :NUMDOCTOINI AND :NUMDOCTOFIM "
                                               "AND CPAG.FK_CLIFOR = :FK_CLIFOR "
                                               "AND CPAG.FK_SITUACAO <> :FK_SITUACAOCANCELADO"),
                                true);

    qCPag->AfterInsert = [this](TKxClientDataSet*) { qCPagAfterInsert(); };
    qCPagAuto->AfterInsert = [this](TKxClientDataSet*) { qCPagAutoAfterInsert(); };

    dsCPag = Fonte(this, "dsCPag", qCPag);
    dsSelFinSituacaoCPag = Fonte(this, "dsSelFinSituacaoCPag", qSelFinSituacaoCPag);
    dsSelFinTipoDocCPag = Fonte(this, "dsSelFinTipoDocCPag", qSelFinTipoDocCPag);
    dsSelFinTipoDocCPag_FormaPagto = Fonte(this, "dsSelFinTipoDocCPag_FormaPagto", qSelFinTipoDocCPag_FormaPagto);
    dsSelFinCPagInstrPagto = Fonte(this, "dsSelFinCPagInstrPagto", qSelFinCPagInstrPagto);
    dsCPagAuto = Fonte(this, "dsCPagAuto", qCPagAuto);
}

TdmFinCPag::~TdmFinCPag() = default;

void TdmFinCPag::qCPagAfterInsert()
{
    const QDate hoje = GetDefaultConnection()->DATE();
    auto campo = [this](const char* nome) { return qCPag->FieldByName(QString::fromLatin1(nome)); };
    campo("DTOCORRENCIA")->SetAsDate(hoje);
    campo("DTEMISSAO")->SetAsDate(hoje);
    campo("FK_SITUACAO")->SetAsInteger(SitCPagPendente);
    campo("FK_EMPRESAS")->SetAsInteger(dmfincpag::EmpresaSessao());
    campo("FK_ORIGEMDOC")->SetAsInteger(1000);
    campo("FK_TIPODOC")->SetAsInteger(100);
    campo("FK_INDICE")->SetAsString(QStringLiteral("R$"));
    campo("MESREF")->SetAsString(hoje.toString(QStringLiteral("MM")));
    campo("ANOREF")->SetAsString(hoje.toString(QStringLiteral("yyyy")));
}

void TdmFinCPag::qCPagAutoAfterInsert()
{
    auto campo = [this](const char* nome) { return qCPagAuto->FieldByName(QString::fromLatin1(nome)); };
    campo("DTCADASTRO")->SetAsDate(GetDefaultConnection()->DATE());
    campo("FK_EMPRESAS")->SetAsInteger(dmfincpag::EmpresaSessao());
    campo("FK_ORIGEMDOC")->SetAsInteger(1000);
    campo("TIPOMOVTO")->SetAsString(QStringLiteral("D"));
    TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador();
    if (usuario)
        campo("FK_USUARIOS")->SetAsInteger(usuario->Id());
    campo("FK_SITUACAO")->SetAsInteger(SitCPagPendente);
}

TdmFinCPag* DmFinCPag()
{
    static QPointer<TdmFinCPag> instance;
    if (!instance)
        instance = new TdmFinCPag(QCoreApplication::instance());
    return instance;
}
