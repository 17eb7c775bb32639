/*
 * Edits one equipment return: a header dataset plus two line datasets, machines and accessories,
 * both loaded for the header's whole contract, so they also hold the lines of the contract's other
 * returns. Adding a line checks it against the contract's exit lines and the quantities already
 * brought back. Deleting a stored line, or queuing a machine of a withdrawal order, stages work in
 * session lists that the save replays. GravaInterna writes the header, the lines, machine
 * situations, meter readings, service orders and accessory exit-line situations in one
 * transaction, then may close the contract. LimpaSessao empties the session lists after opening,
 * changing the contract, saving, cancelling or deleting; the expected call order is Abre or Novo,
 * Edita, DefineContrato, add or remove lines, then Grava or GeraORE.
 */
#include "entradaequipamento.h"

#include "dmman.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QTime>

namespace entradaequipamento {

// A null value gives an empty string; any other value is read as text and trimmed, so padded
// fixed-width columns compare cleanly against literals such as "S" or "1".
QString Texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

// Null, and text that TryParse refuses, both give zero, so a missing quantity or meter reading
// counts as 0 in the sums and comparisons below. A value that already holds a TKxDecimal is
// answered as is, without a round trip through text.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull())
        return TKxDecimal::FromInt(0);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    if (!TKxDecimal::TryParse(kxsql::Text(valor), &d))
        return TKxDecimal::FromInt(0);
    return d;
}

// A null field counts as zero, so unset quantities add nothing when returned amounts are summed.
TKxDecimal Decimal(TKxField* campo)
{
    return campo->IsNull() ? TKxDecimal::FromInt(0) : campo->AsBCD();
}

// Every refusal in this file goes through here. The message gets a leading '-', the same prefix
// GeraOSManutencao puts on the errors it wraps, and each one is an EKxError, so the save and
// delete paths catch it and roll back.
[[noreturn]] void Recusa(const QString& mensagem)
{
    throw EKxError(QLatin1Char('-') + mensagem);
}

// Runs a select on the default connection and answers all of its rows.
QVector<kxsql::TRow> Le(const QString& sql, const QVariantMap& params = {})
{
    return kxsql::Select(TKxConnection::GetDefault(), sql, params);
}

// The SQL must name its single parameter K. The answer is the first column of the first row,
// trimmed, or an empty string when no row matches.
QString Primeiro(const QString& sql, const QVariant& chave)
{
    const auto linhas = Le(sql, {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : Texto(linhas.first().value(0));
}

QString Campo(TKxDataSet* q, const char* nome)
{
    return q->FieldByName(QString::fromLatin1(nome))->AsString().trimmed();
}

// A null key reads as 0, so throughout this class 0 means "none" and every key test is written as
// > 0.
qint64 Chave(TKxDataSet* q, const char* nome)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(nome));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

// An empty value clears the field to null instead of storing an empty string.
void PoeTexto(TKxDataSet* q, const char* nome, const QString& valor)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(nome));
    if (valor.isEmpty())
        f->Clear();
    else
        f->SetAsString(valor);
}

// Zero and negative keys, such as a cleared contract or the -1 used by Novo, are stored as null.
void PoeChave(TKxDataSet* q, const char* nome, qint64 valor)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(nome));
    if (valor > 0)
        f->SetAsLargeInt(valor);
    else
        f->Clear();
}

} // namespace entradaequipamento


// All three datasets are QObject children of this object. The header query comes from the DmMan
// factory and is opened by return key; the two line datasets are opened by contract key.
TEntradaEquipamento::TEntradaEquipamento(QObject* owner)
    : QObject(owner)
    , m_cabecalho(DmMan()->Cria(TdmMan::TConsulta::qManEntradaEquipamento, this))
    , m_maquinas(new TKxDataSet(this))
    , m_acessorios(new TKxDataSet(this))
    , m_equipamento(TEntidadeCustom::Create<TClassEquipamento>())
    , m_os(TEntidadeCustom::Create<TClassManOS>())
{
    m_maquinas->Name = QStringLiteral("qEntradaEquipamentoItem");
    m_maquinas->SetConnection(TKxConnection::GetDefault());
    // The query picks up the lines of every return of the contract, not only the current one. That
    // is why the add methods can see exit lines already closed by other returns, and why the other
    // methods filter on FK_ENTRADAEQUIPAMENTO == Entrada().
    m_maquinas->SetCommandText(QStringLiteral(
        "SELECT * FROM MANENTRADAEQUIPAMENTOITEM\r\nWHERE FK_ENTRADAEQUIPAMENTO IN( SELECT PK_ENTRADAEQUIPAMENTO FROM "
        "MANENTRADAEQUIPAMENTO\r\n                         WHERE FK_CONTRATOSERVICO=:FK_CONTRATOSERVICO)\r\nORDER BY "
        "FK_ENTRADAEQUIPAMENTO"));
    m_maquinas->SetRefreshCache(true);
    m_acessorios->Name = QStringLiteral("qEntradaAcessorioItem");
    m_acessorios->SetConnection(TKxConnection::GetDefault());
    m_acessorios->SetCommandText(QStringLiteral(
        "SELECT * FROM MANENTRADAACESSORIOITEM\r\nWHERE FK_ENTRADAEQUIPAMENTO IN( SELECT PK_ENTRADAEQUIPAMENTO FROM "
        "MANENTRADAEQUIPAMENTO\r\n                         WHERE FK_CONTRATOSERVICO=:FK_CONTRATOSERVICO)\r\nORDER BY "
        "FK_ENTRADAEQUIPAMENTO"));
    m_acessorios->SetRefreshCache(true);
}

TEntradaEquipamento::~TEntradaEquipamento() = default;

// Answers 0 while the header is closed or has no row, and also while its key field is null.
qint64 TEntradaEquipamento::Entrada() const
{
    if (!m_cabecalho->Active() || m_cabecalho->IsEmpty())
        return 0;
    return entradaequipamento::Chave(m_cabecalho, "PK_ENTRADAEQUIPAMENTO");
}

qint64 TEntradaEquipamento::Contrato() const
{
    if (!m_cabecalho->Active() || m_cabecalho->IsEmpty())
        return 0;
    return entradaequipamento::Chave(m_cabecalho, "FK_CONTRATOSERVICO");
}

QString TEntradaEquipamento::Status() const
{
    if (!m_cabecalho->Active() || m_cabecalho->IsEmpty())
        return QString();
    return entradaequipamento::Campo(m_cabecalho, "STATUS");
}

// True in both edit and insert state, so a new return counts as being edited.
bool TEntradaEquipamento::EmEdicao() const
{
    return m_cabecalho->State() == dsEdit || m_cabecalho->State() == dsInsert;
}

// A return is billed as soon as DATAFATURAMENTO holds a value.
bool TEntradaEquipamento::Faturada() const
{
    if (!m_cabecalho->Active() || m_cabecalho->IsEmpty())
        return false;
    return !m_cabecalho->FieldByName(QStringLiteral("DATAFATURAMENTO"))->IsNull();
}

// Each dataset is closed before its parameter changes, so it is reopened with the new contract.
void TEntradaEquipamento::AbreLinhas(qint64 contrato)
{
    for (TKxDataSet* q : {m_maquinas, m_acessorios}) {
        q->Close();
        q->SetParamByName(QStringLiteral("FK_CONTRATOSERVICO"), contrato);
        q->Open();
    }
}

// Only session state is reset here: the staged machine changes, the service-order object, the
// queued machines and the records of deleted or added lines. Pending dataset edits are left alone;
// callers cancel those themselves when they need to.
void TEntradaEquipamento::LimpaSessao()
{
    m_equipamento->DescartaAlteracoes();
    // The service-order object keeps no way to drop its staged deletions: a new one has none.
    m_os = TEntidadeCustom::Create<TClassManOS>();
    m_processa.clear();
    m_maquinasExcluidas.clear();
    m_acessoriosExcluidos.clear();
    m_acessoriosIncluidos.clear();
}

// The session is cleared first so staged work of the previously opened return cannot be saved with
// this one. The lines are then loaded for the contract of the header just read, or for 0 when no
// row matched.
void TEntradaEquipamento::Abre(qint64 entrada)
{
    LimpaSessao();
    m_cabecalho->Close();
    m_cabecalho->SetParamByName(QStringLiteral("PK_ENTRADAEQUIPAMENTO"), entrada);
    m_cabecalho->Open();
    AbreLinhas(Contrato());
}

// Key -1 is expected to match no stored return. The inserted row starts with the pre-withdrawal
// order status, which GeraORE later requires.
void TEntradaEquipamento::Novo()
{
    Abre(-1);
    m_cabecalho->Insert();
    m_cabecalho->FieldByName(QStringLiteral("STATUS"))->SetAsString(QString::fromLatin1(StatusPreORE));
}

// Refuses when no return is selected, and does nothing when the header is already in edit or
// insert state.
void TEntradaEquipamento::Edita()
{
    if (!m_cabecalho->Active() || m_cabecalho->IsEmpty())
        entradaequipamento::Recusa(QStringLiteral("Nenhuma entrada selecionada."));
    if (!EmEdicao())
        m_cabecalho->Edit();
}

// The contract can only change while editing and while the current return has no stored lines.
// Lines inserted in this session do not block the change; they are cancelled below together with
// everything else that was staged.
void TEntradaEquipamento::DefineContrato(qint64 contrato)
{
    if (!EmEdicao())
        entradaequipamento::Recusa(QStringLiteral("A entrada não está em edição."));
    const qint64 entrada = Entrada();
    // The stored lines close exit lines of the contract they were made for.
    for (TKxDataSet* q : {m_maquinas, m_acessorios}) {
        for (q->First(); !q->Eof(); q->Next())
            if (entradaequipamento::Chave(q, "FK_ENTRADAEQUIPAMENTO") == entrada && q->UpdateStatus() != usInserted)
                entradaequipamento::Recusa(QStringLiteral("O contrato de uma entrada com ítens gravados não pode ser alterado."));
    }
    // A contract key of 0 or less skips this check, so the contract can be cleared. Any other
    // contract must have at least one exit line.
    if (contrato > 0 && ItensSaida(contrato).isEmpty())
        entradaequipamento::Recusa(QStringLiteral("Não existem \"saídas\" para para este contrato!"));
    const auto linhas = entradaequipamento::Le(
        QStringLiteral("SELECT FK_CLIFOR FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = :C"),
        {{QStringLiteral("C"), contrato}});
    entradaequipamento::PoeChave(m_cabecalho, "FK_CONTRATOSERVICO", contrato);
    // The client comes from the contract. When no contract row matches, the client becomes 0,
    // which PoeChave stores as null and Valida refuses later.
    entradaequipamento::PoeChave(m_cabecalho, "FK_CLIFOR", linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0)));
    // Lines added for the old contract point at that contract's exit lines, so all pending line
    // changes are dropped before the lines are reloaded for the new contract.
    for (TKxDataSet* q : {m_maquinas, m_acessorios})
        q->CancelUpdates();
    LimpaSessao();
    AbreLinhas(contrato);
}

// Lists the contract's machine and accessory exit lines together with the returns that close them.
// Because of the LEFT JOIN, an exit line closed by two returns gives two items, and a line not yet
// returned gives one item with Entrada 0. Each accessory item carries the total returned over all
// returns. Example: 10 left and returns of 4 and 3 give two items, each with QtdeSaida 10 and
// QtdeTotalEntrada 7.
QVector<TEntradaEquipamento::TItemSaida> TEntradaEquipamento::ItensSaida(qint64 contrato)
{
    using entradaequipamento::Texto;
    QVector<TItemSaida> itens;
    // A contract key of 0 or less answers an empty list without querying.
    if (contrato <= 0)
        return itens;
    const auto maquinas = entradaequipamento::Le(
        QStringLiteral("SELECT EEI.FK_ENTRADAEQUIPAMENTO, SE.PK_SAIDAEQUIPAMENTOITEM, SE.FK_EQUIPAMENTO, SE.SITUACAO, "
                       "SE.DESCRICAORED, (Select Count(*) QtdeEntrada from  ManEntradaEquipamentoItem where "
                       "fk_SaidaEquipamentoItem = SE.PK_SAIDAEQUIPAMENTOITEM) FROM VIEWSAIDAEQUIPAMENTO SE LEFT JOIN "
                       "MANENTRADAEQUIPAMENTOITEM EEI ON (EEI.FK_SAIDAEQUIPAMENTOITEM = SE.PK_SAIDAEQUIPAMENTOITEM) "
                       "WHERE SE.FK_CONTRATOSERVICO = :C ORDER BY SE.PK_SAIDAEQUIPAMENTOITEM, EEI.FK_ENTRADAEQUIPAMENTO"),
        {{QStringLiteral("C"), contrato}});
    for (const kxsql::TRow& r : maquinas) {
        TItemSaida item;
        item.Entrada = kxsql::Key(r.value(0));
        item.SaidaItem = kxsql::Key(r.value(1));
        item.Produto = Texto(r.value(2));
        item.Situacao = Texto(r.value(3));
        item.Descricao = Texto(r.value(4));
        item.Equipamento = true;
        // A machine always leaves as one unit; its QtdeTotalEntrada is the number of return lines
        // that close its exit line.
        item.QtdeSaida = TKxDecimal::FromInt(1);
        item.QtdeTotalEntrada = entradaequipamento::Decimal(r.value(5));
        itens.append(item);
    }
    const auto acessorios = entradaequipamento::Le(
        QStringLiteral("SELECT SAI.FK_ENTRADAEQUIPAMENTO, SA.PK_SAIDAACESSORIOITEM, SA.FK_PRODUTO, SA.SITUACAO, "
                       "SA.DESCRICAORED, SA.QTDESAIDA, (Select Sum(QtdeEntrada) QtdeEntrada From "
                       "ManEntradaAcessorioItem where fk_SaidaAcessorioItem = SA.PK_SAIDAACESSORIOITEM) FROM "
                       "VIEWSAIDAACESSORIO_ENTRADAEQPTO SA LEFT JOIN MANENTRADAACESSORIOITEM SAI ON "
                       "(SAI.FK_SAIDAACESSORIOITEM = SA.PK_SAIDAACESSORIOITEM) WHERE SA.FK_CONTRATOSERVICO = :C "
                       "ORDER BY SA.PK_SAIDAACESSORIOITEM, SAI.FK_ENTRADAEQUIPAMENTO"),
        {{QStringLiteral("C"), contrato}});
    for (const kxsql::TRow& r : acessorios) {
        TItemSaida item;
        item.Entrada = kxsql::Key(r.value(0));
        item.SaidaItem = kxsql::Key(r.value(1));
        item.Produto = Texto(r.value(2));
        item.Situacao = Texto(r.value(3));
        item.Descricao = Texto(r.value(4));
        item.QtdeSaida = entradaequipamento::Decimal(r.value(5));
        // The subquery's SUM is null when nothing has come back yet, and Decimal turns that into
        // zero.
        item.QtdeTotalEntrada = entradaequipamento::Decimal(r.value(6));
        itens.append(item);
    }
    return itens;
}

// Answers the company's contracts of kind 'C', ordered by number. When inserting, only contracts
// with status 5 are listed.
QVector<QPair<qint64, QString>> TEntradaEquipamento::Contratos(qint64 empresa, bool inserindo)
{
    QVector<QPair<qint64, QString>> contratos;
    const auto linhas = entradaequipamento::Le(
        QStringLiteral("SELECT PK_CONTRATOSERVICO, NUMERO FROM FATCONTRATOSERVICO WHERE TIPOCONTRATOSERVICO = 'C' AND "
                       "FK_EMPRESAS = :E") +
            (inserindo ? QStringLiteral(" AND FK_STATUSCONTRATOSERVICO = 5") : QString()) +
            QStringLiteral(" ORDER BY NUMERO"),
        {{QStringLiteral("E"), empresa}});
    for (const kxsql::TRow& r : linhas)
        contratos.append({kxsql::Key(r.value(0)), entradaequipamento::Texto(r.value(1))});
    return contratos;
}

// The stock places linked to the product, with its default place first. The company filter is
// added only for a positive company key; the parameter E is bound in either case.
QVector<QPair<qint64, QString>> TEntradaEquipamento::LocaisEstoque(const QString& produto, qint64 empresa)
{
    QVector<QPair<qint64, QString>> locais;
    const auto linhas = entradaequipamento::Le(
        QStringLiteral("SELECT A.PK_LOCALESTOQUE, A.DESCRICAO FROM FATLOCALESTOQUE A, FATPRODLOCALEST B WHERE "
                       "B.FK_PRODUTO = :P AND A.PK_LOCALESTOQUE = B.FK_LOCALESTOQUE") +
            (empresa > 0 ? QStringLiteral(" AND A.FK_EMPRESAS = :E") : QString()) +
            QStringLiteral(" ORDER BY B.ESTOQUEDEFAULT DESC"),
        {{QStringLiteral("P"), produto}, {QStringLiteral("E"), empresa}});
    for (const kxsql::TRow& r : linhas)
        locais.append({kxsql::Key(r.value(0)), entradaequipamento::Texto(r.value(1))});
    return locais;
}

// Each of these lookups answers an empty string when no row matches.
QString TEntradaEquipamento::NumeroContrato(qint64 contrato)
{
    return entradaequipamento::Primeiro(
        QStringLiteral("SELECT NUMERO FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = :K"), contrato);
}

QString TEntradaEquipamento::DescricaoEquipamento(const QString& equipamento)
{
    return entradaequipamento::Primeiro(
        QStringLiteral("SELECT DESCRICAO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :K"), equipamento);
}

QString TEntradaEquipamento::ProdutoEquipamento(const QString& equipamento)
{
    return entradaequipamento::Primeiro(
        QStringLiteral("SELECT FK_PRODUTO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :K"), equipamento);
}

QString TEntradaEquipamento::UnidadeProduto(const QString& produto)
{
    return entradaequipamento::Primeiro(
        QStringLiteral("SELECT FK_UNIDADEVENDA FROM FATPRODUTO WHERE PK_PRODUTO = :K"), produto);
}

QString TEntradaEquipamento::DescricaoProduto(const QString& produto)
{
    return entradaequipamento::Primeiro(QStringLiteral("SELECT DESCRICAO FROM FATPRODUTO WHERE PK_PRODUTO = :K"),
                                        produto);
}

// False for keys of 0 or less; otherwise only orders of the session's company count.
bool TEntradaEquipamento::PedidoExiste(qint64 pedido)
{
    return pedido > 0 && !entradaequipamento::Le(QStringLiteral("SELECT PK_PEDIDO FROM FATPEDIDO WHERE FK_EMPRESAS = "
                                                                ":E AND PK_PEDIDO = :P"),
                                                 {{QStringLiteral("E"), RunTimeSession()->GetERPInfo()->IdEmpresa},
                                                  {QStringLiteral("P"), pedido}})
                               .isEmpty();
}

// Answers the lowest-keyed exit line of this machine in the contract that is in the given
// situation, or 0 when there is none.
qint64 TEntradaEquipamento::BuscaSaidaItem(const QString& equipamento, qint64 contrato, const QString& situacao)
{
    const auto linhas = entradaequipamento::Le(
        QStringLiteral("SELECT   SAIDA.FK_CONTRATOSERVICO, IT.FK_SAIDAEQUIPAMENTO, IT.PK_SAIDAEQUIPAMENTOITEM,   "
                       "IT.FK_EQUIPAMENTO, IT.SITUACAO, IT.QTDECONTROLESAIDA,   SAIDA.DATASAIDA, SAIDA.FK_PEDIDO, "
                       "SAIDA.PK_SAIDAEQUIPAMENTO FROM   MANSAIDAEQUIPAMENTOITEM IT, MANSAIDAEQUIPAMENTO SAIDA WHERE "
                       "(IT.FK_SAIDAEQUIPAMENTO = SAIDA.PK_SAIDAEQUIPAMENTO)   AND IT.SITUACAO = :S   AND "
                       "IT.FK_EQUIPAMENTO = :E   AND SAIDA.FK_CONTRATOSERVICO = :C ORDER BY IT.PK_SAIDAEQUIPAMENTOITEM"),
        {{QStringLiteral("S"), situacao}, {QStringLiteral("E"), equipamento}, {QStringLiteral("C"), contrato}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(2));
}

// Runs only for a positive contract whose closing type is "E". The update sets status '3' only
// when no machine exit line of the contract is still 'S' and the accessory lines in situation 'S'
// add up to zero. It runs after the save's transaction has committed, not inside it.
void TEntradaEquipamento::EncerraContratoPorEntrada(qint64 contrato, const QString& tipoEncerramento)
{
    if (tipoEncerramento.trimmed() != QLatin1String("E") || contrato <= 0)
        return;
    kxsql::Exec(TKxConnection::GetDefault(),
                QStringLiteral("Update FatContratoServico Set Fk_StatusContratoServico = '3' Where "
                               "Pk_ContratoServico = :C And (Select Count(*) From ManSaidaEquipamentoItem I Join "
                               "ManSaidaEquipamento S On (S.Pk_SaidaEquipamento = I.Fk_SaidaEquipamento) Where "
                               "S.Fk_ContratoServico = :C And I.Situacao = 'S') = 0 And (Select "
                               "Coalesce(Sum(A.QtdeSaida), 0) From ManSaidaAcessorioItem A Join ManSaidaEquipamento S "
                               "On (S.Pk_SaidaEquipamento = A.Fk_SaidaEquipamento) Where S.Fk_ContratoServico = :C "
                               "And A.Situacao = 'S') = 0"),
                {{QStringLiteral("C"), contrato}});
}

// Fills an internal preventive order with fixed values, the current date and time, and the
// return's meter reading, then answers the key that GeraOS gives back. Its errors are rethrown
// with the same leading '-' that Recusa uses.
qint64 TEntradaEquipamento::GeraOSManutencao(TClassManOS& os, const QString& equipamento, qint64 cliente,
                                             qint64 contrato, const TKxDecimal& leitura)
{
    os.GeradaPelaEntrada = true;
    TNovaOS dados;
    dados.Tipo = QStringLiteral("P");
    dados.Empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    dados.Cliente = cliente;
    dados.Contrato = contrato;
    dados.Tecnico = 0;
    dados.Equipamento = equipamento;
    dados.LocalServico = QStringLiteral("Interno");
    dados.DataAbertura = QDate::currentDate();
    dados.HoraAbertura = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    dados.QtdeControle = leitura;
    dados.Grupo = QStringLiteral("I");
    dados.Contato = QStringLiteral("Interno");
    dados.Defeito = QStringLiteral("MANUTENÇÃO");
    dados.Questionario = 1;
    try {
        return os.GeraOS(dados);
    } catch (const EKxError& erro) {
        throw EKxError(QStringLiteral("-Erro na geração da Ordem de Serviço !\r\n>> ") + erro.Message());
    }
}

// Builds the processing record for one machine. An unknown machine answers the record with only
// its line, number and reading filled in. The meter is checked only when the machine controls one
// and comHorimetro is set: the reading must be positive and not below the stored one. Example:
// stored 1200 refuses 1150 and accepts 1250, setting Horimetro.
TEntradaEquipamento::TProcessa TEntradaEquipamento::Verifica(qint64 linha, const QString& equipamento,
                                                           const TKxDecimal& leitura, bool comHorimetro)
{
    const auto maquinas = entradaequipamento::Le(
        QStringLiteral("SELECT GERAOSSERVICO, CONTROLAHORIMETRO, HORIMETROATUAL FROM MANEQUIPAMENTO e  WHERE "
                       "e.PK_EQUIPAMENTO = :E"),
        {{QStringLiteral("E"), equipamento}});
    TProcessa p;
    p.Linha = linha;
    p.Equipamento = equipamento;
    p.Leitura = leitura;
    if (maquinas.isEmpty())
        return p;
    p.GeraOS = entradaequipamento::Texto(maquinas.first().value(0)) == QLatin1String("1");
    const bool horimetro = entradaequipamento::Texto(maquinas.first().value(1)) == QLatin1String("1");
    if (horimetro && comHorimetro) {
        if (!(leitura > TKxDecimal::FromInt(0)))
            entradaequipamento::Recusa(QStringLiteral("Informe o horimetro."));
        if (leitura < entradaequipamento::Decimal(maquinas.first().value(2)))
            entradaequipamento::Recusa(QStringLiteral("Horimetro atual maior que o informado, Verifique."));
        p.Horimetro = true;
    }
    return p;
}

// Adds one machine line to the current return and answers its key. In a withdrawal order the
// machine is checked and queued here, so that GravaInterna processes it when the return is saved.
qint64 TEntradaEquipamento::AdicionaMaquina(qint64 saidaItem, const QString& equipamento, const TKxDecimal& leitura,
                                           qint64 localEstoque)
{
    using entradaequipamento::Texto;
    if (!EmEdicao())
        entradaequipamento::Recusa(QStringLiteral("A entrada não está em edição."));
    const QString numero = equipamento.trimmed();
    if (numero.isEmpty())
        entradaequipamento::Recusa(QStringLiteral("Obrigatório informar o campo \"Código do Equipamento\" !"));
    // Only the selected exit line's machine, in the return's contract, still out.
    const auto saidas = entradaequipamento::Le(
        QStringLiteral("SELECT FK_EQUIPAMENTO, FK_PRODUTO, SITUACAO FROM VIEWSAIDAEQUIPAMENTO WHERE "
                       "PK_SAIDAEQUIPAMENTOITEM = :I AND FK_CONTRATOSERVICO = :C"),
        {{QStringLiteral("I"), saidaItem}, {QStringLiteral("C"), Contrato()}});
    // The exit line must belong to the return's contract, carry this machine and still be in
    // situation "S".
    if (saidas.isEmpty() || Texto(saidas.first().value(0)) != numero ||
        Texto(saidas.first().value(2)) != QLatin1String("S"))
        entradaequipamento::Recusa(QStringLiteral("Equipamento \"%1\" não está na saída selecionada do contrato !").arg(numero));
    // A line of this or another return of the contract already closes it.
    for (m_maquinas->First(); !m_maquinas->Eof(); m_maquinas->Next())
        if (entradaequipamento::Chave(m_maquinas, "FK_SAIDAEQUIPAMENTOITEM") == saidaItem)
            entradaequipamento::Recusa(QStringLiteral("Equipamento já lançado na Entrada !"));
    const QString produto = Texto(saidas.first().value(1));
    qint64 local = localEstoque;
    // With no place given, the product's default stock place is taken. This query does not filter
    // by company, unlike the one in AdicionaAcessorio.
    if (local <= 0) {
        const auto locais = entradaequipamento::Le(
            QStringLiteral("SELECT A.PK_LOCALESTOQUE, A.DESCRICAO, A.FK_EMPRESAS,B.FK_PRODUTO, B.ESTOQUEDEFAULT  FROM "
                           "FATLOCALESTOQUE  A, FATPRODLOCALEST B WHERE B.FK_PRODUTO = :P AND A.PK_LOCALESTOQUE = "
                           "B.FK_LOCALESTOQUE ORDER BY B.ESTOQUEDEFAULT DESC"),
            {{QStringLiteral("P"), produto}});
        if (locais.isEmpty())
            entradaequipamento::Recusa(QStringLiteral("Local de estoque não cadastrado para o produto do equipamento !"));
        local = kxsql::Key(locais.first().value(0));
    }
    // A place can still be 0 here when the row found has a null key.
    if (local <= 0)
        entradaequipamento::Recusa(QStringLiteral("Obrigatório informar o campo \"Local de Estoque\" !"));
    // A withdrawal order processes the machine when it is saved: its meter is checked now.
    const bool ore = Status() == QLatin1String(StatusORE);
    TProcessa processa;
    if (ore)
        processa = Verifica(0, numero, leitura, true);

    const QString unidade = entradaequipamento::Primeiro(
        QStringLiteral("SELECT FK_UNIDADEVENDA FROM FATPRODUTO WHERE PK_PRODUTO = :K"), produto);
    TKxDataSet* q = m_maquinas;
    q->Insert();
    entradaequipamento::PoeChave(q, "FK_ENTRADAEQUIPAMENTO", Entrada());
    entradaequipamento::PoeChave(q, "FK_SAIDAEQUIPAMENTOITEM", saidaItem);
    q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(numero);
    q->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(produto);
    entradaequipamento::PoeTexto(q, "FK_UNIDADEFISICA", unidade);
    q->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);
    q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("E"));
    q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(QStringLiteral("S"));
    q->FieldByName(QStringLiteral("QTDECONTROLEENTRADA"))->SetAsBCD(leitura);
    q->Post();
    // The new line's key, which also links the queued processing record to the line so that
    // GravaInterna can locate it.
    const qint64 linha = entradaequipamento::Chave(q, "PK_ENTRADAEQUIPAMENTOITEM");
    if (ore) {
        processa.Linha = linha;
        m_processa.append(processa);
    }
    return linha;
}

// Removes a line of the current return. A line never stored is simply deleted and dropped from the
// queue. A stored line is recorded in m_maquinasExcluidas, so that a processed return can undo its
// effects when saved.
void TEntradaEquipamento::ExcluiMaquina(qint64 linha)
{
    if (!EmEdicao())
        entradaequipamento::Recusa(QStringLiteral("A entrada não está em edição."));
    if (!m_maquinas->Locate(QStringLiteral("PK_ENTRADAEQUIPAMENTOITEM"), linha) ||
        entradaequipamento::Chave(m_maquinas, "FK_ENTRADAEQUIPAMENTO") != Entrada())
        entradaequipamento::Recusa(QStringLiteral("Ítem %1 não pertence a esta entrada !").arg(linha));
    const QString equipamento = entradaequipamento::Campo(m_maquinas, "FK_EQUIPAMENTO");
    const qint64 os = entradaequipamento::Chave(m_maquinas, "FK_OS");
    if (m_maquinas->UpdateStatus() == usInserted) {
        // Never stored: nothing of the machine changed yet.
        m_maquinas->Delete();
        // Only the first queued record of the line is removed; AdicionaMaquina queues at most one
        // per line.
        for (int i = 0; i < m_processa.size(); ++i)
            if (m_processa.at(i).Linha == linha) {
                m_processa.remove(i);
                break;
            }
        return;
    }
    // A stored line whose service order is already closed cannot be removed; an order without a
    // closing date is deleted with it at save.
    if (os > 0) {
        const auto ordens = entradaequipamento::Le(QStringLiteral("SELECT DATAFECHAMENTO FROM MANOS WHERE PK_OS = :O"),
                                                   {{QStringLiteral("O"), os}});
        if (!ordens.isEmpty() && !ordens.first().value(0).isNull())
            entradaequipamento::Recusa(QStringLiteral("Exclusão não permitida ! Ordem de Serviço \"%1\"\r\n com fechamento realizado !")
                       .arg(os));
    }
    m_maquinasExcluidas.append({equipamento, entradaequipamento::Chave(m_maquinas, "FK_SAIDAEQUIPAMENTOITEM"), os});
    m_maquinas->Delete();
}

// Adds an accessory line and answers its key. Example: 10 left and 7 already returned over all
// returns leaves 3, so 4 is refused and 3 is accepted; with 10 returned the exit line is refused
// as already brought back.
qint64 TEntradaEquipamento::AdicionaAcessorio(qint64 saidaAcessorio, const TKxDecimal& quantidade,
                                             qint64 localEstoque)
{
    using entradaequipamento::Texto;
    if (!EmEdicao())
        entradaequipamento::Recusa(QStringLiteral("A entrada não está em edição."));
    const auto saidas = entradaequipamento::Le(
        QStringLiteral("SELECT FK_PRODUTO, QTDESAIDA FROM VIEWSAIDAACESSORIO_ENTRADAEQPTO WHERE "
                       "PK_SAIDAACESSORIOITEM = :A AND FK_CONTRATOSERVICO = :C"),
        {{QStringLiteral("A"), saidaAcessorio}, {QStringLiteral("C"), Contrato()}});
    if (saidas.isEmpty() || Texto(saidas.first().value(0)).isEmpty())
        entradaequipamento::Recusa(QStringLiteral("Obrigatório informar o campo \"Código do Produto\" !"));
    const QString produto = Texto(saidas.first().value(0));
    const TKxDecimal saiu = entradaequipamento::Decimal(saidas.first().value(1));
    // What every return of the contract brought back of this exit line, stored or not.
    TKxDecimal voltou = TKxDecimal::FromInt(0);
    for (m_acessorios->First(); !m_acessorios->Eof(); m_acessorios->Next())
        if (entradaequipamento::Chave(m_acessorios, "FK_SAIDAACESSORIOITEM") == saidaAcessorio)
            voltou = voltou + entradaequipamento::Decimal(m_acessorios->FieldByName(QStringLiteral("QTDEENTRADA")));
    // Fully returned exit lines are refused before the quantity is checked, so a zero quantity on
    // such a line gets the "already returned" message.
    if (!(saiu > voltou))
        entradaequipamento::Recusa(QStringLiteral("\"Acessório já lançado na Entrada!\""));
    if (!(quantidade > TKxDecimal::FromInt(0)))
        entradaequipamento::Recusa(QStringLiteral("Obrigatório informar o campo \"Quantidade\" !"));
    if (quantidade > saiu - voltou)
        entradaequipamento::Recusa(QStringLiteral("Quantidade de Entrada não pode ser maior que a quatidade de Saída."));
    qint64 local = localEstoque;
    // Unlike AdicionaMaquina, the default place is looked up only within the session's company.
    if (local <= 0) {
        const auto locais = entradaequipamento::Le(
            QStringLiteral("SELECT A.PK_LOCALESTOQUE, A.DESCRICAO, A.FK_EMPRESAS,B.FK_PRODUTO, B.ESTOQUEDEFAULT  FROM "
                           "FATLOCALESTOQUE  A, FATPRODLOCALEST B WHERE B.FK_PRODUTO = :P AND A.PK_LOCALESTOQUE = "
                           "B.FK_LOCALESTOQUE AND A.FK_EMPRESAS = :E ORDER BY B.ESTOQUEDEFAULT DESC"),
            {{QStringLiteral("P"), produto}, {QStringLiteral("E"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
        if (locais.isEmpty())
            entradaequipamento::Recusa(QStringLiteral("Local de estoque não cadastrado para o produto do acessório!"));
        local = kxsql::Key(locais.first().value(0));
    }
    if (local <= 0)
        entradaequipamento::Recusa(QStringLiteral("Obrigatório informar o campo \"Local de Estoque\" !"));
    const QString unidade = entradaequipamento::Primeiro(
        QStringLiteral("SELECT FK_UNIDADEVENDA FROM FATPRODUTO WHERE PK_PRODUTO = :K"), produto);
    TKxDataSet* q = m_acessorios;
    q->Insert();
    entradaequipamento::PoeChave(q, "FK_ENTRADAEQUIPAMENTO", Entrada());
    entradaequipamento::PoeChave(q, "FK_SAIDAACESSORIOITEM", saidaAcessorio);
    q->FieldByName(QStringLiteral("FK_ACESSORIO"))->SetAsString(produto);
    q->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(produto);
    entradaequipamento::PoeTexto(q, "FK_UNIDADEFISICA", unidade);
    q->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);
    q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("E"));
    q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(QStringLiteral("S"));
    q->FieldByName(QStringLiteral("QTDEENTRADA"))->SetAsBCD(quantidade);
    q->Post();
    // Recorded so that the save recomputes this exit line's situation once the new quantity is
    // stored.
    m_acessoriosIncluidos.insert(saidaAcessorio);
    return entradaequipamento::Chave(q, "PK_ENTRADAACESSORIOITEM");
}

// The exit line is recorded even for a line that was never stored. Recomputing its situation at
// save then simply finds the sum without that line.
void TEntradaEquipamento::ExcluiAcessorio(qint64 linha)
{
    if (!EmEdicao())
        entradaequipamento::Recusa(QStringLiteral("A entrada não está em edição."));
    if (!m_acessorios->Locate(QStringLiteral("PK_ENTRADAACESSORIOITEM"), linha) ||
        entradaequipamento::Chave(m_acessorios, "FK_ENTRADAEQUIPAMENTO") != Entrada())
        entradaequipamento::Recusa(QStringLiteral("Ítem %1 não pertence a esta entrada !").arg(linha));
    m_acessoriosExcluidos.insert(entradaequipamento::Chave(m_acessorios, "FK_SAIDAACESSORIOITEM"));
    m_acessorios->Delete();
}

// The client is checked before the contract. A return without a contract therefore has a null
// client and is refused with the client message, showing an empty contract number.
void TEntradaEquipamento::Valida()
{
    auto campo = [this](const char* nome) { return m_cabecalho->FieldByName(QString::fromLatin1(nome)); };
    if (campo("FK_CLIFOR")->IsNull() || campo("FK_CLIFOR")->AsLargeInt() <= 0)
        entradaequipamento::Recusa(QStringLiteral("Cliente não localizado no contrato \"%1\". Verifique !")
                   .arg(NumeroContrato(Contrato())));
    if (Contrato() <= 0)
        entradaequipamento::Recusa(QStringLiteral("Obrigatório informar o campo \"Contrato\" !"));
    if (campo("DATAENTRADA")->IsNull())
        entradaequipamento::Recusa(QStringLiteral("Obrigatório informar o campo \"Data Entrada\" !"));
    if (campo("MOTORISTA")->IsNull() || campo("MOTORISTA")->AsString().trimmed().isEmpty())
        entradaequipamento::Recusa(QStringLiteral("Obrigatório informar o campo \"Motorista\" !"));
}

// A normal save, which may also close the contract afterwards.
void TEntradaEquipamento::Grava()
{
    GravaInterna(true);
}

// Saves the header and the lines and applies every staged effect in one transaction. A call with
// nothing in edit and no pending changes in any of the three datasets returns at once.
void TEntradaEquipamento::GravaInterna(bool encerra)
{
    if (!EmEdicao() && m_cabecalho->ChangeCount() == 0 && m_maquinas->ChangeCount() == 0 &&
        m_acessorios->ChangeCount() == 0)
        return;
    Valida();
    TKxConnection* conexao = m_cabecalho->Connection();
    const qint64 entrada = Entrada();
    const qint64 contrato = Contrato();
    const qint64 cliente = entradaequipamento::Chave(m_cabecalho, "FK_CLIFOR");
    // Lines of a withdrawal order were processed when they were stored.
    const bool processada =
        !entradaequipamento::Le(QStringLiteral("SELECT 1 FROM MANENTRADAEQUIPAMENTO WHERE PK_ENTRADAEQUIPAMENTO = :E "
                                               "AND STATUS = '2'"),
                                {{QStringLiteral("E"), entrada}})
             .isEmpty();
    // The header leaves edit state before the transaction, so the ApplyChanges below writes it.
    if (EmEdicao())
        m_cabecalho->Post();
    // The lines given a service order in this attempt, to undo in memory when it fails.
    QVector<qint64> comOS;
    TKxTransacao tx(conexao);
    try {
        // Each attempt starts from empty staged changes, so a retry after a failed save does not
        // apply the same situation changes twice.
        m_equipamento->DescartaAlteracoes();
        m_os = TEntidadeCustom::Create<TClassManOS>();
        // Deleted lines of a processed return give their machine back to the
        // client, reopen their exit line and take their service order along.
        for (const TMaquinaExcluida& excluida : std::as_const(m_maquinasExcluidas)) {
            if (!processada)
                continue;
            m_equipamento->AlteraSituacao(excluida.Equipamento, QString::fromLatin1(TClassEquipamento::SituacaoLocado));
            // The line's own exit line: the machine may have left and come back before.
            if (excluida.SaidaItem > 0)
                m_equipamento->AlteraSituacaoSaidaItem(excluida.SaidaItem, QStringLiteral("S"), QStringLiteral("S"));
            if (excluida.OS > 0)
                m_os->ExcluiOS(excluida.OS);
        }
        // Machines that came back: available, or to maintenance with an order.
        for (const TProcessa& p : std::as_const(m_processa)) {
            // Queued machines whose line has been deleted since are skipped.
            if (!m_maquinas->Locate(QStringLiteral("PK_ENTRADAEQUIPAMENTOITEM"), p.Linha))
                continue;
            m_equipamento->AlteraSituacao(p.Equipamento, QString::fromLatin1(p.GeraOS ? TClassEquipamento::SituacaoManutencao
                                                                                     : TClassEquipamento::SituacaoDisponivel));
            if (const qint64 saida = BuscaSaidaItem(p.Equipamento, contrato, QStringLiteral("S")); saida > 0)
                m_equipamento->AlteraSituacaoSaidaItem(saida, QStringLiteral("E"), QStringLiteral("S"));
            if (p.Horimetro)
                m_equipamento->AtualizaHorimetro(p.Equipamento, p.Leitura);
            if (p.GeraOS) {
                const qint64 os = GeraOSManutencao(*m_os, p.Equipamento, cliente, contrato, p.Leitura);
                // Positions on the line again before writing the new order's key into it.
                m_maquinas->Locate(QStringLiteral("PK_ENTRADAEQUIPAMENTOITEM"), p.Linha);
                m_maquinas->Edit();
                m_maquinas->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(os);
                m_maquinas->Post();
                comOS.append(p.Linha);
            }
        }
        m_cabecalho->ApplyChanges(false);
        m_maquinas->ApplyChanges(false);
        m_acessorios->ApplyChanges(false);
        m_equipamento->AplicaAlteracoes();
        m_os->AplicaAlteracoes();
        // An accessory exit line is back ("E") when its returns add up to what left.
        for (const qint64 saida : m_acessoriosIncluidos + m_acessoriosExcluidos)
            kxsql::Exec(conexao,
                        QStringLiteral("UPDATE MANSAIDAACESSORIOITEM SET SITUACAO = CASE WHEN QTDESAIDA = (SELECT "
                                       "COALESCE(SUM(QTDEENTRADA), 0) FROM MANENTRADAACESSORIOITEM WHERE "
                                       "FK_SAIDAACESSORIOITEM = :A) THEN 'E' ELSE 'S' END, MOTIVO = 'S' WHERE "
                                       "PK_SAIDAACESSORIOITEM = :A"),
                        {{QStringLiteral("A"), saida}});
        tx.Commit();
    } catch (const EKxError&) {
        // The database goes back to its prior state. In memory, the staged changes are discarded
        // and the FK_OS keys set in this attempt are cleared; the queue and deletion records are
        // kept for a retry.
        tx.Rollback();
        m_equipamento->DescartaAlteracoes();
        m_os = TEntidadeCustom::Create<TClassManOS>();
        for (const qint64 linha : std::as_const(comOS)) {
            if (m_maquinas->Locate(QStringLiteral("PK_ENTRADAEQUIPAMENTOITEM"), linha)) {
                m_maquinas->Edit();
                m_maquinas->FieldByName(QStringLiteral("FK_OS"))->Clear();
                m_maquinas->Post();
            }
        }
        throw;
    }
    // The session is cleared only after a commit, so a failed save keeps its queue and deletion
    // records.
    LimpaSessao();
    if (encerra) {
        // The closing type is read after the commit, and EncerraContratoPorEntrada decides from
        // the updated exit lines.
        const QString tipo = entradaequipamento::Primeiro(
            QStringLiteral("SELECT TIPOENCERRAMENTO FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = :K"), contrato);
        EncerraContratoPorEntrada(contrato, tipo);
    }
}

// Drops the header edit and the pending changes of every open dataset, then clears the session.
void TEntradaEquipamento::Cancela()
{
    if (EmEdicao())
        m_cabecalho->Cancel();
    for (TKxDataSet* dados : {m_cabecalho, m_maquinas, m_acessorios})
        if (dados->Active())
            dados->CancelUpdates();
    LimpaSessao();
}

// Turns a saved pre-withdrawal order into a withdrawal order. Each machine of this return is
// queued for processing. A machine that controls a meter needs a nonzero reading, but Verifica is
// called without its meter check.
void TEntradaEquipamento::GeraORE()
{
    const qint64 entrada = Entrada();
    if (entrada <= 0 || EmEdicao())
        entradaequipamento::Recusa(QStringLiteral("Grave a entrada antes de gerar a O.R.E."));
    if (Status() != QLatin1String(StatusPreORE))
        entradaequipamento::Recusa(QStringLiteral("Esta entrada já é uma O.R.E. !"));
    QVector<TProcessa> processa;
    for (m_maquinas->First(); !m_maquinas->Eof(); m_maquinas->Next()) {
        if (entradaequipamento::Chave(m_maquinas, "FK_ENTRADAEQUIPAMENTO") != entrada)
            continue;
        const QString equipamento = entradaequipamento::Campo(m_maquinas, "FK_EQUIPAMENTO");
        const TKxDecimal leitura = entradaequipamento::Decimal(m_maquinas->FieldByName(QStringLiteral("QTDECONTROLEENTRADA")));
        const bool horimetro =
            entradaequipamento::Primeiro(
                QStringLiteral("SELECT CONTROLAHORIMETRO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :K"), equipamento) ==
            QLatin1String("1");
        if (horimetro && leitura.IsZero())
            entradaequipamento::Recusa(QStringLiteral("Informe o Horimetro do Equipamento: ") + equipamento);
        processa.append(Verifica(entradaequipamento::Chave(m_maquinas, "PK_ENTRADAEQUIPAMENTOITEM"), equipamento,
                                 leitura, false));
    }
    m_cabecalho->Edit();
    m_cabecalho->FieldByName(QStringLiteral("STATUS"))->SetAsString(QString::fromLatin1(StatusORE));
    // The new queue replaces any queued records, so only this return's stored machines are
    // processed by the save below.
    m_processa = processa;
    try {
        // The contract closes with the next save of a return, not here.
        GravaInterna(false);
    } catch (const EKxError&) {
        // Nothing was written: the return as stored, a pre-withdrawal order.
        Abre(entrada);
        throw;
    }
}

// Deletes the current return and answers true. It answers false when no return is selected, when
// the change is not authorized, or when confirma declines. The validation query given to
// m_equipamento is reset to null on every exit.
bool TEntradaEquipamento::Exclui(const std::function<bool()>& confirma)
{
    const qint64 entrada = Entrada();
    if (entrada <= 0)
        return false;
    if (EmEdicao())
        entradaequipamento::Recusa(QStringLiteral("A entrada está em edição."));
    TKxConnection* conexao = m_cabecalho->Connection();
    LimpaSessao();
    m_equipamento->SetValidQry(m_cabecalho);
    const QDate data = m_cabecalho->FieldByName(QStringLiteral("DATAENTRADA"))->AsDate();
    bool autorizada = false;
    try {
        autorizada = m_equipamento->AutorizaAlteracaoEntrada(data);
    } catch (const EKxError&) {
        m_equipamento->SetValidQry(nullptr);
        throw;
    }
    if (!autorizada) {
        m_equipamento->SetValidQry(nullptr);
        Mensagem(QStringLiteral("Exclusão não permitida."));
        return false;
    }
    if (confirma && !confirma()) {
        m_equipamento->SetValidQry(nullptr);
        LimpaSessao();
        return false;
    }
    QVector<qint64> ordens;
    // The service-order keys are read before any line is deleted, since deleting the lines removes
    // the only reference to them.
    for (const kxsql::TRow& r : entradaequipamento::Le(
             QStringLiteral("SELECT FK_OS FROM MANENTRADAEQUIPAMENTOITEM WHERE FK_ENTRADAEQUIPAMENTO = :E AND FK_OS > 0"),
             {{QStringLiteral("E"), entrada}}))
        ordens.append(kxsql::Key(r.value(0)));
    TKxTransacao tx(conexao);
    try {
        m_equipamento->AplicaAlteracoes();
        for (TKxDataSet* q : {m_maquinas, m_acessorios}) {
            q->First();
            // Only this return's lines are deleted; the datasets also hold the contract's other
            // returns. After a Delete the loop does not call Next, relying on the cursor already
            // standing on the following row.
            while (!q->Eof()) {
                if (entradaequipamento::Chave(q, "FK_ENTRADAEQUIPAMENTO") == entrada)
                    q->Delete();
                else
                    q->Next();
            }
            q->ApplyChanges(false);
        }
        m_cabecalho->Delete();
        m_cabecalho->ApplyChanges(false);
        // The service orders are deleted after the lines and the header that refer to them.
        for (const qint64 os : std::as_const(ordens))
            kxsql::Exec(conexao, QStringLiteral("Delete From ManOs Where pk_Os = :O"), {{QStringLiteral("O"), os}});
        tx.Commit();
    } catch (const EKxError&) {
        tx.Rollback();
        m_equipamento->SetValidQry(nullptr);
        // The return stays as stored, its lines with it.
        for (TKxDataSet* q : {m_cabecalho, m_maquinas, m_acessorios})
            q->CancelUpdates();
        LimpaSessao();
        throw;
    }
    m_equipamento->SetValidQry(nullptr);
    LimpaSessao();
    return true;
}
