#include "chamadotec.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "cliforcontato.h"
#include "cliforgeneric.h"
#include "cooperador.h"
#include "formulafiscal.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "produto.h"
#include "runtimesession.h"

// ---------------------------------------------------------------------------
// TChamadoTec

TChamadoTec::TChamadoTec(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna : {PK_ChamadoTec, FK_CliFor, FK_TiposOS, DataAbertura, HoraAbertura, FK_Empresas, FK_Tecnico,
                       FK_Questionario})
        SetRequired(coluna);
    SetFieldChangeEvent(FK_CliFor, [this](TBusinessFieldInfo*) { CliForChange(); });
    AddChild<TChamadoTecProd>(QStringLiteral("ChamadoTecProd"));
}

TChamadoTec::~TChamadoTec() = default;

void TChamadoTec::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CHAMADOTEC"));
    info->KeyField = QStringLiteral("PK_CHAMADOTEC");
    info->GenerateKey = true;
    AddFields({QStringLiteral("PK_ChamadoTec"), QStringLiteral("FK_CliFor"), QStringLiteral("FK_TiposOS"),
               QStringLiteral("LocalServico"), QStringLiteral("DataAbertura"), QStringLiteral("HoraAbertura"),
               QStringLiteral("DataFechamento"), QStringLiteral("HoraFechamento"), QStringLiteral("Observacao"),
               QStringLiteral("FK_Empresas"), QStringLiteral("Grupo"), QStringLiteral("FK_Tecnico"),
               QStringLiteral("Solicitante"), QStringLiteral("FK_Questionario"), QStringLiteral("FK_CondPagto"),
               QStringLiteral("Fk_Transp"), QStringLiteral("FK_ContatoClifor"), QStringLiteral("SeuPedido"),
               QStringLiteral("FK_Usuario"), QStringLiteral("FK_ChamadoStatus"), QStringLiteral("Cancelado")});
}

void TChamadoTec::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code != beAfterInsert)
        return;
    SetFieldAsInteger(FK_Empresas, RunTimeSession()->GetERPInfo()->IdEmpresa);
    TSession* sessao = RunTimeSession()->GetSession();
    if (TCooperador* usuario = sessao ? sessao->GetCooperador() : nullptr; usuario && usuario->Id() > 0)
        SetFieldAsInteger(FK_Usuario, usuario->Id());
    SetFieldAsInteger(FK_ChamadoStatus, 1);
}

TChamadoTecProd* TChamadoTec::GetProdutos() const
{
    return FindChild<TChamadoTecProd>(QStringLiteral("ChamadoTecProd"));
}

TCliForGeneric* TChamadoTec::GetCliFor()
{
    m_cliFor = GetRelatedObject<TCliForGeneric>(this, m_cliFor, FieldOf(FK_CliFor)->Value());
    return m_cliFor;
}

TTiposOs* TChamadoTec::GetTiposOs()
{
    m_tiposOs = GetRelatedObject<TTiposOs>(this, m_tiposOs, FieldOf(FK_TiposOS)->Value());
    return m_tiposOs;
}

void TChamadoTec::CliForChange()
{
    TCliForGeneric* cliente = GetCliFor();
    if (!cliente || !cliente->Active() || cliente->IsEmpty())
        return;
    if (cliente->IsFieldNull(TCliForGeneric::fk_condPagto))
        SetFieldNull(FK_CondPagto);
    else
        SetFieldAsInteger(FK_CondPagto, cliente->GetFieldAsLargeInt(TCliForGeneric::fk_condPagto));
    TCliForContato* contatos = cliente->GetContatos();
    if (contatos && contatos->Active() && contatos->RecordCount() == 1) {
        contatos->First();
        SetFieldAsInteger(FK_ContatoClifor, contatos->GetFieldAsLargeInt(TCliForContato::pk_contatoCliFor));
    }
}

// ---------------------------------------------------------------------------
// TChamadoTecProd

TChamadoTecProd::TChamadoTecProd(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(PK_ChamadoTecProd);
    SetRequired(FK_ChamadoTec);
    AddChild<TChamadoTecItem>(QStringLiteral("ChamadoTecItem"));
}

TChamadoTecProd::~TChamadoTecProd() = default;

void TChamadoTecProd::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CHAMADOTECPROD"));
    info->KeyField = QStringLiteral("PK_CHAMADOTECPROD");
    info->MasterField = QStringLiteral("FK_CHAMADOTEC");
    AddFields({QStringLiteral("PK_ChamadoTecProd"), QStringLiteral("FK_ChamadoTec"),
               QStringLiteral("FK_GrupoLoteRegistro"), QStringLiteral("DescricaoDefeito")});
}

TChamadoTecItem* TChamadoTecProd::GetItens() const
{
    return FindChild<TChamadoTecItem>(QStringLiteral("ChamadoTecItem"));
}

// ---------------------------------------------------------------------------
// TChamadoTecItem

TChamadoTecItem::TChamadoTecItem(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna : {PK_ChamadoTecItem, FK_ChamadoTecProd, FK_Produto, FK_UnidadeFisica, Fk_ClasFiscal})
        SetRequired(coluna);
    SetFieldChangeEvent(FK_Produto, [this](TBusinessFieldInfo*) { ProdutoChange(); });
    SetFieldChangeEvent(fk_macro, [this](TBusinessFieldInfo*) { MacroChange(); });
}

TChamadoTecItem::~TChamadoTecItem() = default;

void TChamadoTecItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CHAMADOTECITEM"));
    info->KeyField = QStringLiteral("PK_CHAMADOTECITEM");
    info->MasterField = QStringLiteral("FK_CHAMADOTECPROD");
    AddFields({QStringLiteral("PK_ChamadoTecItem"), QStringLiteral("FK_ChamadoTecProd"), QStringLiteral("FK_Produto"),
               QStringLiteral("Quantidade"), QStringLiteral("TotalItem"), QStringLiteral("FK_UnidadeFisica"),
               QStringLiteral("FK_LocalEstoque"), QStringLiteral("PrUnitarioReal"), QStringLiteral("PrecoUnitario"),
               QStringLiteral("Fk_ClasFiscal"), QStringLiteral("Faturar"), QStringLiteral("fk_operNota"),
               QStringLiteral("fk_macro"), QStringLiteral("Fk_OperFisica"), QStringLiteral("Fk_TipoDefeito")});
}

TProduto* TChamadoTecItem::GetProduto()
{
    if (!m_produto) {
        m_produto = new TProduto(this);
        m_produto->LoadByPk(QStringLiteral("-1"));
    }
    const QString produto = GetFieldAsString(FK_Produto).trimmed();
    if (!produto.isEmpty() && !m_produto->LocatePK(produto))
        m_produto->AddByPk(produto);
    return m_produto;
}

TFormulaFiscal* TChamadoTecItem::GetFormulaFiscal()
{
    m_formula = GetRelatedObject<TFormulaFiscal>(this, m_formula, FieldOf(fk_macro)->Value());
    return m_formula;
}

void TChamadoTecItem::ProdutoChange()
{
    TProduto* produto = GetProduto();
    const QString codigo = GetFieldAsString(FK_Produto).trimmed();
    if (codigo.isEmpty() || !produto->LocatePK(codigo))
        return;
    if (produto->IsFieldNull(TProduto::fk_clasfiscal))
        SetFieldNull(Fk_ClasFiscal);
    else
        SetFieldAsInteger(Fk_ClasFiscal, produto->GetFieldAsLargeInt(TProduto::fk_clasfiscal));
    SetFieldAsString(FK_UnidadeFisica, produto->GetFieldAsString(TProduto::fk_unidadeVenda));
}

void TChamadoTecItem::MacroChange()
{
    TFormulaFiscal* formula = GetFormulaFiscal();
    if (!formula || !formula->Active() || formula->IsEmpty()) {
        SetFieldNull(Fk_OperFisica);
        return;
    }
    if (formula->IsFieldNull(TFormulaFiscal::fk_operFisica))
        SetFieldNull(Fk_OperFisica);
    else
        SetFieldAsInteger(Fk_OperFisica, formula->GetFieldAsLargeInt(TFormulaFiscal::fk_operFisica));
}

bool TChamadoTecItem::Validate()
{
    // Runs before every post. The billing data are asked for by name before
    // the generic refusal of a blank classification.
    ValidaFaturamento();
    return TBusiness::Validate();
}

void TChamadoTecItem::ValidaFaturamento()
{
    if (GetFieldAsString(Faturar).trimmed() != QLatin1String("1"))
        return;
    auto para = [](const char* mensagem) {
        Mensagem(QString::fromUtf8(mensagem));
        throw EKxAbort();
    };
    if (GetFieldAsLargeInt(fk_operNota) == 0)
        para("Operação da Nota não preenchida");
    if (GetFieldAsString(fk_macro).trimmed().isEmpty())
        para("Fórmula Fiscal não preenchida");
    if (GetFieldAsLargeInt(Fk_ClasFiscal) == 0)
        para("Classificação Fiscal não preenchida");
    if (IsFieldNull(Fk_OperFisica) || GetFieldAsString(Fk_OperFisica).trimmed().isEmpty())
        para("Operação Física não preenchida");
}

// ---------------------------------------------------------------------------
// TTiposOs

TTiposOs::TTiposOs(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(pk_tiposos);
    SetRequired(descricao);
}

TTiposOs::~TTiposOs() = default;

void TTiposOs::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("TiposOs"));
    info->KeyField = QStringLiteral("pk_tiposos");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_tiposos"), QStringLiteral("descricao"), QStringLiteral("Fk_TabPreco"),
               QStringLiteral("ValidaGarantia")});
}

bool TTiposOs::Validate()
{
    if (OutermostBusiness()->ValidationDisabled())
        return true;
    return TBusiness::Validate();
}

QString TTiposOsDAO::SQLConsulta()
{
    return QStringLiteral("SELECT tos.pk_TiposOS as \"Código\", tos.descricao as \"Descrição\" FROM TIPOSOS TOS");
}
