#include "chamadotecnico.h"

#include "dmman.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "manosmanutencao.h"

namespace {

bool Editando(const TKxDataSet* q)
{
    return q->Active() && (q->State() == dsEdit || q->State() == dsInsert);
}

bool DataVazia(const TKxField* campo)
{
    return !campo || campo->IsNull() || campo->AsString().trimmed().isEmpty() ||
           campo->AsString() == QLatin1String("  /  /    ");
}

TKxConnection* Conexao()
{
    return TKxConnection::GetDefault();
}

} // namespace

TManChamadoTecnico::TManChamadoTecnico(QObject* owner)
    : QObject(owner)
    , m_os(DmMan()->Cria(TdmMan::TConsulta::qManOS, this))
    , m_classe(TEntidadeCustom::Create<TClassManOS>())
    , m_equipamento(TEntidadeCustom::Create<TClassEquipamento>())
{
    m_classe->OrigemChamado = true;
    m_classe->SetValidQry(m_os);
}

TManChamadoTecnico::~TManChamadoTecnico() = default;

void TManChamadoTecnico::Recusa(const QString& mensagem, const QString& campo)
{
    m_campoRecusa = campo;
    throw EKxError(QLatin1Char('-') + mensagem);
}

QString TManChamadoTecnico::Texto(const char* campo) const
{
    if (!m_os->Active() || (m_os->IsEmpty() && m_os->State() != dsInsert))
        return QString();
    TKxField* f = m_os->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

qint64 TManChamadoTecnico::Chave() const
{
    if (!m_os->Active() || (m_os->IsEmpty() && m_os->State() != dsInsert))
        return 0;
    return m_os->FieldByName(QStringLiteral("PK_OS"))->AsLargeInt();
}

bool TManChamadoTecnico::EmEdicao() const
{
    return Editando(m_os);
}

bool TManChamadoTecnico::Fechada() const
{
    return m_os->Active() && !(m_os->IsEmpty() && m_os->State() != dsInsert) &&
           !DataVazia(m_os->FindField(QStringLiteral("DATAFECHAMENTO")));
}

void TManChamadoTecnico::PreparaQuestionario()
{
    m_classe->CadastraQuestionario(1, 1, QStringLiteral("Ordem de Serviço"));
}

void TManChamadoTecnico::Abre(qint64 os)
{
    m_os->Close();
    m_os->SetParamByName(QStringLiteral("PK_OS"), os);
    m_os->Open();
}

void TManChamadoTecnico::Novo()
{
    Abre(-1);
    m_os->Append();
    m_os->FieldByName(QStringLiteral("OSINTERNAEXTERNA"))->SetAsString(QStringLiteral("E"));
    m_os->FieldByName(QStringLiteral("TIPOOS"))->SetAsString(QStringLiteral("C"));
    m_os->FieldByName(QStringLiteral("CHAMADOTECNICO"))->SetAsString(QStringLiteral("1"));
    m_os->FieldByName(QStringLiteral("FK_QUESTIONARIO"))->SetAsLargeInt(1);
}

void TManChamadoTecnico::Edita()
{
    if (EmEdicao())
        return;
    if (Fechada())
        Recusa(QStringLiteral("Alteração em OS não permitida!\r\nFechamento já foi realizado !"), QString());
    m_os->Edit();
}

void TManChamadoTecnico::Cancela()
{
    if (Editando(m_os))
        m_os->Cancel();
    if (m_os->Active())
        m_os->CancelUpdates();
    m_equipamento->DescartaAlteracoes();
}

qint64 TManChamadoTecnico::VerificaChamadoAberto() const
{
    const QString equipamento = Texto("FK_EQUIPAMENTO");
    if (equipamento.isEmpty())
        return 0;
    const auto linhas = kxsql::Select(Conexao(),
                                      QStringLiteral("Select PK_Os from ManOS where fk_Equipamento = :E and "
                                                     "chamadoTecnico = '1' and DataFechamento is null and PK_OS <> :OS "
                                                     "order by PK_OS"),
                                      {{QStringLiteral("E"), equipamento}, {QStringLiteral("OS"), Chave()}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0));
}

bool TManChamadoTecnico::Grava(const std::function<bool(const QString&)>& continuar)
{
    m_campoRecusa.clear();
    if (!Editando(m_os))
        return true;
    if (m_os->State() == dsInsert) {
        if (const qint64 aberto = VerificaChamadoAberto()) {
            const QString pergunta = QStringLiteral("O chamdo nº %1 já esta aberto para este equipamento.\n\r"
                                                    "Deseja continuar a gravação ?")
                                         .arg(aberto);
            if (!continuar || !continuar(pergunta))
                return false;
        }
    }
    if (Texto("DESCRICAODEFEITO").isEmpty())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Motivo do Chamado\""), QStringLiteral("DESCRICAODEFEITO"));
    m_classe->GrupoOS = QStringLiteral("EXTERNA");
    m_classe->SetValidQry(m_os);
    m_classe->ClearErrors();
    if (!m_classe->ValidateRecord())
        throw EKxError(QLatin1Char('-') + m_classe->ErrorText());
    m_os->Post();
    const QString equipamento = Texto("FK_EQUIPAMENTO");
    TKxTransacao tx(Conexao());
    try {
        m_os->ApplyChanges(false);
        m_equipamento->AlteraSituacao(equipamento, QString::fromLatin1(TClassEquipamento::SituacaoManutencao));
        m_equipamento->AplicaAlteracoes();
        tx.Commit();
    } catch (const EKxError&) {
        tx.Rollback();
        m_equipamento->DescartaAlteracoes();
        throw;
    }
    m_equipamento->DescartaAlteracoes();
    return true;
}

void TManChamadoTecnico::ValidaExclusao()
{
    if (Fechada())
        Recusa(QStringLiteral("Exclusão não permitida!\r\nO Fechamento desta Ordem de Serviço já foi realizado !"),
               QString());
}

void TManChamadoTecnico::Exclui()
{
    const qint64 os = Chave();
    if (os <= 0)
        return;
    ValidaExclusao();
    const QVariantMap p{{QStringLiteral("OS"), os}};
    TKxTransacao tx(Conexao());
    try {
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM MANOSATENDOCORRENCIA WHERE FK_OS = :OS"), p);
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM MANOSATEND WHERE FK_OS = :OS"), p);
        m_os->Delete();
        m_os->ApplyChanges(false);
        tx.Commit();
    } catch (const EKxError&) {
        tx.Rollback();
        m_os->CancelUpdates();
        throw;
    }
    Abre(-1);
}

void TManChamadoTecnico::ContratoDoEquipamento()
{
    const QString equipamento = Texto("FK_EQUIPAMENTO");
    if (equipamento.isEmpty() || !EmEdicao())
        return;
    const auto linhas = kxsql::Select(
        Conexao(),
        QStringLiteral("Select CS.FK_Clifor,CS.PK_ContratoServico,CS.LocalEntrega From ManSaidaEquipamentoItem SEI Join "
                       "ManSaidaEquipamento SE On (SE.PK_SaidaEquipamento = SEI.FK_SaidaEquipamento) Join "
                       "FatContratoServico CS On  (CS.PK_ContratoServico = SE.FK_ContratoServico) Where SEI.Situacao "
                       "= 'S' And FK_Equipamento = :E Order By SEI.PK_SAIDAEQUIPAMENTOITEM DESC"),
        {{QStringLiteral("E"), equipamento}});
    if (linhas.isEmpty())
        return;
    m_os->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(kxsql::Key(linhas.first().value(0)));
    m_os->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->SetAsLargeInt(kxsql::Key(linhas.first().value(1)));
    const QString entrega = kxsql::Text(linhas.first().value(2)).trimmed();
    if (!entrega.isEmpty())
        m_os->FieldByName(QStringLiteral("LOCALSERVICO"))->SetAsString(entrega.left(50));
}

bool TManChamadoTecnico::ContratoAlterado()
{
    const qint64 contrato = Texto("FK_CONTRATOSERVICO").toLongLong();
    if (contrato <= 0)
        return false;
    try {
        const auto dono = kxsql::Select(Conexao(),
                                        QStringLiteral("SELECT FK_CLIFOR FROM FATCONTRATOSERVICO WHERE "
                                                       "PK_CONTRATOSERVICO = :C"),
                                        {{QStringLiteral("C"), contrato}});
        if (dono.isEmpty())
            return false;
        const qint64 cliente = kxsql::Key(dono.first().value(0));
        if (EmEdicao())
            m_os->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(cliente);
        const auto local = kxsql::Select(Conexao(), TdmMan::Sql(TdmMan::TConsulta::qLocalServicoConfContrato),
                                         {{QStringLiteral("FK_CLIFOR"), cliente},
                                          {QStringLiteral("PK_CONTRATOSERVICO"), contrato}});
        if (local.isEmpty())
            return false;
        const QString entrega = kxsql::Text(local.first().value(3)).trimmed();
        if (entrega.isEmpty() || !EmEdicao())
            return false;
        m_os->FieldByName(QStringLiteral("LOCALSERVICO"))->SetAsString(entrega.left(50));
        return true;
    } catch (const EKxError& erro) {
        throw EKxError(QStringLiteral("Erro na busca das informações do local de entrega do contrato !\r\n>> ") +
                       erro.Message());
    }
}

void TManChamadoTecnico::ClienteAlterado()
{
    if (!EmEdicao())
        return;
    PreencheLocalServico();
    MostraContato();
    UltimoContrato();
}

void TManChamadoTecnico::PreencheLocalServico(qint64 endereco)
{
    if (!EmEdicao())
        return;
    TKxField* local = m_os->FieldByName(QStringLiteral("LOCALSERVICO"));
    local->Clear();
    const qint64 cliente = Texto("FK_CLIFOR").toLongLong();
    QVector<kxsql::TRow> linhas;
    const QString campos = QStringLiteral("SELECT FIRST 1 endereco, complemento, bairro, fk_uf FROM allendclifor");
    if (endereco > 0)
        linhas = kxsql::Select(Conexao(), campos + QStringLiteral(" WHERE pk_endclifor = :E"),
                               {{QStringLiteral("E"), endereco}});
    else if (cliente > 0)
        linhas = kxsql::Select(Conexao(),
                               campos + QStringLiteral(" WHERE enddefault = '1' AND fk_clifor = :C ORDER BY pk_endclifor"),
                               {{QStringLiteral("C"), cliente}});
    if (linhas.isEmpty())
        return;
    QStringList partes;
    for (int i = 0; i < 4; ++i)
        partes << kxsql::Text(linhas.first().value(i)).trimmed();
    local->SetAsString(partes.join(QLatin1Char(' ')).left(50));
}

TContatoChamado TManChamadoTecnico::MostraContato()
{
    TContatoChamado c;
    const qint64 cliente = Texto("FK_CLIFOR").toLongLong();
    if (cliente <= 0)
        return c;
    const auto linhas = kxsql::Select(Conexao(),
                                      QStringLiteral("SELECT FIRST 1 fone, ramal, fax, nome FROM allcontatoclifor "
                                                     "WHERE fk_clifor = :C ORDER BY pk_contatoclifor"),
                                      {{QStringLiteral("C"), cliente}});
    if (linhas.isEmpty())
        return c;
    const kxsql::TRow& l = linhas.first();
    c.Telefone = manutencao::FormataFone(kxsql::Text(l.value(0)));
    c.Ramal = kxsql::Text(l.value(1)).trimmed();
    c.Fax = manutencao::FormataFone(kxsql::Text(l.value(2)));
    c.Nome = kxsql::Text(l.value(3)).trimmed();
    if (EmEdicao())
        m_os->FieldByName(QStringLiteral("CONTATO"))->SetAsString(c.Nome.left(30));
    return c;
}

void TManChamadoTecnico::UltimoContrato()
{
    const qint64 cliente = Texto("FK_CLIFOR").toLongLong();
    if (cliente <= 0 || !EmEdicao())
        return;
    const auto linhas = kxsql::Select(Conexao(),
                                      QStringLiteral("SELECT FIRST 1 pk_contratoservico FROM fatcontratoservico WHERE "
                                                     "fk_clifor = :C ORDER BY DataFinalValidade DESC NULLS LAST, "
                                                     "pk_contratoservico DESC"),
                                      {{QStringLiteral("C"), cliente}});
    if (!linhas.isEmpty())
        m_os->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->SetAsLargeInt(kxsql::Key(linhas.first().value(0)));
}

QString TManChamadoTecnico::SqlPesquisa()
{
    return QStringLiteral(
        "SELECT OS.PK_OS AS \"Chamado Técnico\", OS.PK_OS AS \"Ordem Serviço\", OS.FK_EQUIPAMENTO AS \"Código "
        "Equipamento\", EQ.TIPO AS \"Tipo\", EQ.MODELOMAQUINA AS \"Modelo Máquina\", EQ.IDENTIFICACAOINTERNA AS "
        "\"Identificação Interna\", EQ.SERIE AS \"Série\", OS.FK_CLIFOR AS \"Código Cliente\", CF.NOME AS \"Nome "
        "Cliente\", CS.NUMERO AS \"Número Contrato\", OS.FK_TECNICO AS \"Código Técnico\", OS.DESCRICAODEFEITO AS "
        "\"Descrição Defeito\", OS.TIPOOS AS \"Tipo da OS\", OS.LOCALSERVICO AS \"Local Serviço\", OS.DATAABERTURA "
        "AS \"Data Abertura\", OS.HORAABERTURA AS \"Hora Abertura\", OS.DATAFECHAMENTO AS \"Data Fechto.\", "
        "OS.HORAFECHAMENTO AS \"Hora Fechto.\", OS.CONTATO "
        "FROM MANOS OS LEFT JOIN MANEQUIPAMENTO EQ ON (EQ.PK_EQUIPAMENTO = OS.FK_EQUIPAMENTO) "
        "LEFT JOIN FATCONTRATOSERVICO CS ON (CS.PK_CONTRATOSERVICO = OS.FK_CONTRATOSERVICO) "
        "JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = OS.FK_CLIFOR) "
        "WHERE OS.FK_EMPRESAS =:PK_EMPRESAS   AND CHAMADOTECNICO = '1' ORDER BY OS.PK_OS");
}
