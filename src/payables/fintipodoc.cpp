#include "fintipodoc.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "fintipodocparcelas.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxgerador.h"

TFinTipoDoc::TFinTipoDoc(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TFinTipoDocParcelas>(QStringLiteral("FinTipoDocParcelas"));
    for (int coluna : {pk_tipodoc, tipo, descricao, ativo, formapagto})
        SetRequired(coluna);
}

TFinTipoDoc::~TFinTipoDoc() = default;

TFinTipoDocParcelas* TFinTipoDoc::GetParcelas() const
{
    return FindChild<TFinTipoDocParcelas>(QStringLiteral("FinTipoDocParcelas"));
}

void TFinTipoDoc::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FINTIPODOC"));
    info->KeyField = QStringLiteral("pk_tipodoc");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_tipodoc"), QStringLiteral("tipo"), QStringLiteral("descricao"),
               QStringLiteral("ativo"), QStringLiteral("formapagto"), QStringLiteral("fechamentoagrupado"),
               QStringLiteral("fk_contacorrente"), QStringLiteral("integrapdv"), QStringLiteral("contasreceber"),
               QStringLiteral("contaspagar"), QStringLiteral("fixo"), QStringLiteral("taxaoperadora"),
               QStringLiteral("diapagoperadora"), QStringLiteral("qtddiasparacred"),
               QStringLiteral("geramovtoctacorr"), QStringLiteral("cartaocredito"), QStringLiteral("tef"),
               QStringLiteral("parceladoloja"), QStringLiteral("cartaodeb"), QStringLiteral("dinheiro"),
               QStringLiteral("cheque")});
}

void TFinTipoDoc::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
        if (GetFieldAsString(fixo).trimmed() == QLatin1String("1"))
            throw EKxError(QStringLiteral("-Alteração não permitida!"));
        break;
    case beAfterInsert:
        SetFieldAsString(ativo, QStringLiteral("1"));
        SetFieldAsString(fixo, QStringLiteral("0"));
        break;
    case beAfterApply:
        // The code may have been typed: keys generated later must pass it.
        if (!IsFieldNull(pk_tipodoc))
            KxAvancaGerador(GetDefaultConnection(), QStringLiteral("FINTIPODOC"), GetFieldAsLargeInt(pk_tipodoc),
                            false);
        break;
    default:
        break;
    }
}
