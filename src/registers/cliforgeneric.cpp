#include "cliforgeneric.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "cliforcontato.h"
#include "cliforendereco.h"
#include "sqlcomando.h"

TCliForGeneric::TCliForGeneric(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TCliForEndereco>(QStringLiteral("Enderecos"));
    AddChild<TCliForContato>(QStringLiteral("Contato"));
}

TCliForGeneric::~TCliForGeneric() = default;

void TCliForGeneric::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllCliFor"));
    info->KeyField = QStringLiteral("Pk_CliFor");
    AddFields({
        QStringLiteral("pk_clifor"), QStringLiteral("nome"), QStringLiteral("fk_condPagto"),
        QStringLiteral("diaFixoVenc"), QStringLiteral("percEncargo"), QStringLiteral("cliente"),
        QStringLiteral("fornecedor"), QStringLiteral("transportadora"), QStringLiteral("vendedor"),
        QStringLiteral("representante"), QStringLiteral("receitaDespesa"), QStringLiteral("preCliente"),
        QStringLiteral("tipoPessoa"), QStringLiteral("CPF"), QStringLiteral("RG"), QStringLiteral("fk_tabPreco"),
        QStringLiteral("fk_matriz"), QStringLiteral("transportadorapropria"), QStringLiteral("situacao"),
        QStringLiteral("ZFM"), QStringLiteral("desdobramentoIpi"), QStringLiteral("diaFixoVencimentoSemana"),
        QStringLiteral("fk_atividadeEmpresa"), QStringLiteral("nomeresumido"), QStringLiteral("datacadastro"),
        QStringLiteral("fk_perfil"), QStringLiteral("referencia"), QStringLiteral("email"),
        QStringLiteral("subtributaria"), QStringLiteral("cadempresa"), QStringLiteral("orgaoPublico"),
        QStringLiteral("homePage"), QStringLiteral("fone"), QStringLiteral("fk_filtro1"),
        QStringLiteral("fk_filtro2"), QStringLiteral("fk_filtro3"), QStringLiteral("fk_filtro4"),
        QStringLiteral("fk_filtro5"), QStringLiteral("fk_filtro6"), QStringLiteral("fk_filtro7"),
        QStringLiteral("fk_filtro8"), QStringLiteral("fk_filtro9"), QStringLiteral("fk_filtro10"),
        QStringLiteral("desdobramentoSubsTrib"), QStringLiteral("AliqBeneficiamento"),
        QStringLiteral("OptanteSimples"), QStringLiteral("DescontoNegociado")
    });
}

void TCliForGeneric::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        SetFieldAsString(situacao, QStringLiteral("A"));
        SetFieldAsString(tipoPessoa, QStringLiteral("J"));
        SetFieldAsInteger(diaFixoVencimentoSemana, 0);
    }
}

TCliForEndereco* TCliForGeneric::GetEnderecos() const
{
    return FindChild<TCliForEndereco>(QStringLiteral("Enderecos"));
}

TCliForContato* TCliForGeneric::GetContatos() const
{
    return FindChild<TCliForContato>(QStringLiteral("Contato"));
}

QString TCliForGeneric::ConfigValue(const QString& column)
{
    // The column is one of ours; only the key comes from the row.
    TSqlComando comando;
    comando.Sql =
        QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :PK_CLIFOR");
    comando.Params.insert(QStringLiteral("PK_CLIFOR"), PKValue().toLongLong());
    const QVariant value = comando.PrimeiroValor();
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QString TCliForGeneric::GetConsumidorFinal()
{
    return ConfigValue(QStringLiteral("ConsumidorFinal"));
}

QString TCliForGeneric::GetRecebeEmailResumoFat()
{
    return ConfigValue(QStringLiteral("RECEBEEMAILRESUMOFAT"));
}
