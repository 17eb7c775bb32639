#include "dmfincrec.h"

#include "fincrec.h"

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

namespace dmfincrec {

using findatamodule::Fonte;
using findatamodule::EmpresaSessao;

// Every query of the receivables module reads afresh.
TKxDataSet* Consulta(QObject* owner, const char* nome, const QString& sql)
{
    return findatamodule::Consulta(owner, nome, sql, true);
}

}  // namespace dmfincrec

TdmFinCRec::TdmFinCRec(QObject* owner)
    : QObject(owner)
{
    using dmfincrec::Consulta;
    using dmfincrec::Fonte;
    setObjectName(QStringLiteral("dmFinCRec"));

    qCRec = Consulta(this, "qCRec", QStringLiteral("SELECT * FROM FINCREC\r\nWHERE PK_CREC = :PK_CREC"));
    qSelFinSituacaoCRec = Consulta(this, "qSelFinSituacaoCRec",
                                   QStringLiteral("SELECT PK_SITUACAO, DESCRICAO, TIPO\r\nFROM FINSITUACAO\r\n"
                                                  "WHERE TIPO IN('A','R')"));
    qCRecDocBaixa = Consulta(this, "qCRecDocBaixa",
                             QStringLiteral("SELECT * FROM FINCRECDOCBAIXA\r\nWHERE PK_CRECDOCBAIXA = :PK_CRECDOCBAIXA\r\n"
                                            "ORDER BY PK_CRECDOCBAIXA DESC"));
    qSelFinTipoDocCRec = Consulta(this, "qSelFinTipoDocCRec",
                                  QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO\r\nFROM FINTIPODOC\r\n"
                                                 "WHERE ATIVO = 1 AND TIPO IN('A','R')"));
    qSelFinTipoDocCRec_FormaPagto =
        Consulta(this, "qSelFinTipoDocCRec_FormaPagto",
                 QStringLiteral("SELECT PK_TIPODOC, DESCRICAO, TIPO, ATIVO, FORMAPAGTO\r\nFROM FINTIPODOC\r\n"
                                "WHERE ATIVO = 1 AND TIPO IN('A','R') AND FORMAPAGTO = 1"));
    qCRecAuto = Consulta(this, "qCRecAuto", QStringLiteral("SELECT * FROM FINCRECAUTO\r\nWHERE PK_CRECAUTO = :PK_CRECAUTO"));
    qSelInstrucaoCobBanco = Consulta(this, "qSelInstrucaoCobBanco",
                                     QStringLiteral("SELECT PK_INSTRUCAOCOBBANCO, DESCRICAO FROM FININSTRUCAOCOBBANCO "
                                                    "WHERE FK_BANCOS = :PK_BANCOS"));
    qCRecAutoTitulos = Consulta(this, "qCRecAutoTitulos",
                                QStringLiteral("SELECT CREC.NUMDOCTO, CREC.FK_EMPRESAS, CREC.FK_ORIGEMDOC, CREC.FK_SITUACAO, "
                                               "CREC.DESCRICAO, CRECAUTO.PK_CRECAUTO, CREC.DTVENCIMENTO, "
                                               "CREC.DTPREVISAOREC, CREC.VALORPARCELA "
                                               "FROM FINCREC CREC, FINCRECAUTO CRECAUTO "
                                               "WHERE CREC.FK_ORIGEMDOCID = CRECAUTO.PK_CRECAUTO "
                                               "AND CREC.FK_EMPRESAS = :FK_EMPRESAS "
                                               "AND CREC.FK_ORIGEMDOC = :FK_ORIGEMDOC "
                                               "AND CREC.NUMDOCTO BETWEEN :NUMDOCTOINI AND :NUMDOCTOFIM "
                                               "AND CREC.FK_CLIFOR = :FK_CLIFOR "
                                               "AND CREC.FK_SITUACAO <> :FK_SITUACAOCANCELADO"));

    qCRec->AfterInsert = [this](TKxClientDataSet*) { qCRecAfterInsert(); };
    qCRecAuto->AfterInsert = [this](TKxClientDataSet*) { qCRecAutoAfterInsert(); };

    dsCRec = Fonte(this, "dsCRec", qCRec);
    dsSelFinSituacaoCRec = Fonte(this, "dsSelFinSituacaoCRec", qSelFinSituacaoCRec);
    dsSelFinTipoDocCRec = Fonte(this, "dsSelFinTipoDocCRec", qSelFinTipoDocCRec);
    dsSelFinTipoDocCRec_FormaPagto = Fonte(this, "dsSelFinTipoDocCRec_FormaPagto", qSelFinTipoDocCRec_FormaPagto);
    dsCRecAuto = Fonte(this, "dsCRecAuto", qCRecAuto);
    dsSelInstrucaoCobBanco = Fonte(this, "dsSelInstrucaoCobBanco", qSelInstrucaoCobBanco);
}

TdmFinCRec::~TdmFinCRec() = default;

void TdmFinCRec::qCRecAfterInsert()
{
    const QDate hoje = GetDefaultConnection()->DATE();
    auto campo = [this](const char* nome) { return qCRec->FieldByName(QString::fromLatin1(nome)); };
    campo("DTOCORRENCIA")->SetAsDate(hoje);
    campo("DTEMISSAO")->SetAsDate(hoje);
    campo("FK_SITUACAO")->SetAsInteger(SitCRecAberto);
    campo("FK_EMPRESAS")->SetAsInteger(dmfincrec::EmpresaSessao());
    campo("FK_ORIGEMDOC")->SetAsInteger(1000);
    campo("FK_TIPODOC")->SetAsInteger(100);
    campo("FK_INDICE")->SetAsString(QStringLiteral("R$"));
    campo("MESREF")->SetAsString(hoje.toString(QStringLiteral("MM")));
    campo("ANOREF")->SetAsString(hoje.toString(QStringLiteral("yyyy")));
}

void TdmFinCRec::qCRecAutoAfterInsert()
{
    auto campo = [this](const char* nome) { return qCRecAuto->FieldByName(QString::fromLatin1(nome)); };
    campo("DTCADASTRO")->SetAsDate(GetDefaultConnection()->DATE());
    campo("FK_EMPRESAS")->SetAsInteger(dmfincrec::EmpresaSessao());
    campo("FK_ORIGEMDOC")->SetAsInteger(1000);
    campo("TIPOMOVTO")->SetAsString(QStringLiteral("R"));
    TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador();
    if (usuario)
        campo("FK_USUARIOS")->SetAsInteger(usuario->Id());
    campo("FK_SITUACAO")->SetAsInteger(SitCRecAberto);
}

TdmFinCRec* DmFinCRec()
{
    static QPointer<TdmFinCRec> instance;
    if (!instance)
        instance = new TdmFinCRec(QCoreApplication::instance());
    return instance;
}
