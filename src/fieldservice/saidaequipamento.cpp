/*
 * Keeps an equipment exit for a service contract and what goes with it: a header data set, two
 * cached line data sets (machines and accessories) and an equipment object that stages changes to
 * the machines. Abre or Novo load the header and every line of its contract. Edita or
 * DefineContrato put the header in edit, and the Adiciona and Exclui methods change the cached
 * lines while they record, in m_novas and m_liberadas, which machines go out and which come back.
 * Grava checks the exit, then in one transaction stores the header, both line sets and the staged
 * machine changes. MontaNotaRemessa builds an unsaved outgoing note for a stored exit, and
 * ImprimeTET prints its delivery term on a text printer.
 */
#include "saidaequipamento.h"

#include "dmman.h"
#include "itemnotasaida.h"
#include "itempedidonota.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "kxsql.h"
#include "mascaratexto.h"
#include "notaendprestservico.h"
#include "notasaida.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotamensagem.h"
#include "runtimesession.h"

#include <memory>

namespace saidaequipamento {

// A null value gives an empty string. Any other value is converted through kxsql::Text and
// trimmed, so padded char columns compare equal to plain text.
QString Texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

// A null value gives 0, and so does text that does not parse. A variant that already holds a
// TKxDecimal is returned without going through text.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull())
        return TKxDecimal::FromInt(0);
    if (valor.canConvert<TKxDecimal>() && valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    if (!TKxDecimal::TryParse(kxsql::Text(valor), &d))
        return TKxDecimal::FromInt(0);
    return d;
}

// A quantity as the term prints it: no thousands, comma, no trailing zeros.
QString Quantidade(const TKxDecimal& valor)
{
    // Zeros are chopped only when the text has a point, so "2.500" becomes "2.5" and then "2,5",
    // "3.000" becomes "3", and an integer such as "10" keeps its zero.
    QString s = valor.ToString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Throws EKxError with the message prefixed by '-'. Because it never returns, the code after each
// check runs only when that check passes.
[[noreturn]] void Recusa(const QString& mensagem)
{
    throw EKxError(QLatin1Char('-') + mensagem);
}

// A key of 0 or below clears the field to null instead of storing it. For example, a contract with
// no client row leaves FK_CLIFOR null, which Valida then refuses.
void Chave(TKxDataSet* q, const char* campo, qint64 valor)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(campo));
    if (valor > 0)
        f->SetAsLargeInt(valor);
    else
        f->Clear();
}

} // namespace saidaequipamento

using saidaequipamento::Recusa;

// The header data set comes from DmMan. Both line queries bring back every line of every exit of
// the contract, not only this exit's, so methods that look at this exit filter the rows by
// FK_SAIDAEQUIPAMENTO == Saida().
TSaidaEquipamento::TSaidaEquipamento(QObject* owner)
    : QObject(owner)
    , m_cabecalho(DmMan()->Cria(TdmMan::TConsulta::qManSaidaEquipamento, this))
    , m_maquinas(new TKxDataSet(this))
    , m_acessorios(new TKxDataSet(this))
    , m_equipamento(TEntidadeCustom::Create<TClassEquipamento>())
{
    m_maquinas->Name = QStringLiteral("qSaidaEquipamentoItem");
    m_maquinas->SetConnection(TKxConnection::GetDefault());
    m_maquinas->SetCommandText(QStringLiteral(
        "SELECT * FROM MANSAIDAEQUIPAMENTOITEM\r\nWHERE FK_SAIDAEQUIPAMENTO IN( SELECT PK_SAIDAEQUIPAMENTO FROM "
        "MANSAIDAEQUIPAMENTO\r\n                         WHERE FK_CONTRATOSERVICO=:FK_CONTRATOSERVICO)\r\nORDER BY "
        "FK_SAIDAEQUIPAMENTO"));
    m_maquinas->SetRefreshCache(true);
    m_acessorios->Name = QStringLiteral("qSaidaAcessorioItem");
    m_acessorios->SetConnection(TKxConnection::GetDefault());
    m_acessorios->SetCommandText(QStringLiteral(
        "SELECT * FROM MANSAIDAACESSORIOITEM\r\nWHERE FK_SAIDAEQUIPAMENTO IN( SELECT PK_SAIDAEQUIPAMENTO FROM "
        "MANSAIDAEQUIPAMENTO\r\n                          WHERE FK_CONTRATOSERVICO=:FK_CONTRATOSERVICO )\r\nORDER BY "
        "FK_SAIDAEQUIPAMENTO"));
    m_acessorios->SetRefreshCache(true);
}

TSaidaEquipamento::~TSaidaEquipamento() = default;

// Gives 0 while the header is closed or has no row, and callers treat 0 or below as no exit.
qint64 TSaidaEquipamento::Saida() const
{
    if (!m_cabecalho->Active() || m_cabecalho->IsEmpty())
        return 0;
    return m_cabecalho->FieldByName(QStringLiteral("PK_SAIDAEQUIPAMENTO"))->AsLargeInt();
}

// Gives 0 under the same conditions as Saida. AbreLinhas is then opened with contract 0.
qint64 TSaidaEquipamento::Contrato() const
{
    if (!m_cabecalho->Active() || m_cabecalho->IsEmpty())
        return 0;
    return m_cabecalho->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->AsLargeInt();
}

bool TSaidaEquipamento::EmEdicao() const
{
    return m_cabecalho->State() == dsEdit || m_cabecalho->State() == dsInsert;
}

// Each set is closed before its parameter changes, so Open runs the query again for the new
// contract.
void TSaidaEquipamento::AbreLinhas(qint64 contrato)
{
    for (TKxDataSet* q : {m_maquinas, m_acessorios}) {
        q->Close();
        q->SetParamByName(QStringLiteral("FK_CONTRATOSERVICO"), contrato);
        q->Open();
    }
}

// Must go with every reload or change of contract. Otherwise Grava would change the situation of
// machines whose lines are no longer held.
void TSaidaEquipamento::LimpaSessao()
{
    m_equipamento->DescartaAlteracoes();
    m_novas.clear();
    m_liberadas.clear();
}

// The session is cleared before the header reloads. The lines follow whatever contract the loaded
// header holds, and that is 0 when the key is not found.
void TSaidaEquipamento::Abre(qint64 saida)
{
    LimpaSessao();
    m_cabecalho->Close();
    m_cabecalho->SetParamByName(QStringLiteral("PK_SAIDAEQUIPAMENTO"), saida);
    m_cabecalho->Open();
    AbreLinhas(Contrato());
}

// Key -1 opens the header with no row, so the lines open for contract 0 and the inserted blank
// header starts in dsInsert.
void TSaidaEquipamento::Novo()
{
    Abre(-1);
    m_cabecalho->Insert();
}

// Only the header is guarded by the billing date. The line methods check EmEdicao alone.
void TSaidaEquipamento::Edita()
{
    TKxField* faturado = m_cabecalho->FieldByName(QStringLiteral("DATAULTIMOFATURAMENTO"));
    if (!faturado->IsNull())
        Recusa(QStringLiteral("Saída já faturada: o cabeçalho não pode ser alterado."));
    m_cabecalho->Edit();
}

// The client is read from the contract before either field is set. The cached lines of the old
// contract are then cancelled and the staged machine changes dropped, both before the lines reopen
// for the new contract, so nothing from the old contract can reach Grava.
void TSaidaEquipamento::DefineContrato(qint64 contrato)
{
    if (!EmEdicao())
        m_cabecalho->Edit();
    const auto linhas = kxsql::Select(m_cabecalho->Connection(),
                                      QStringLiteral("SELECT FK_CLIFOR FROM FATCONTRATOSERVICO WHERE "
                                                     "PK_CONTRATOSERVICO = :C"),
                                      {{QStringLiteral("C"), contrato}});
    m_cabecalho->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->SetAsLargeInt(contrato);
    // An unknown contract leaves FK_CLIFOR null, through Chave with 0.
    saidaequipamento::Chave(m_cabecalho, "FK_CLIFOR", linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0)));
    // Lines of another contract cannot stay on the exit.
    for (TKxDataSet* q : {m_maquinas, m_acessorios})
        q->CancelUpdates();
    LimpaSessao();
    AbreLinhas(contrato);
}

// The item must belong to the header's contract, otherwise it is refused. It gives the item's
// product, trimmed, and its contracted quantity (0 when the quantity is null).
TSaidaEquipamento::TContratoItem TSaidaEquipamento::ItemDoContrato(qint64 contratoItem)
{
    const auto linhas = kxsql::Select(m_cabecalho->Connection(),
                                      QStringLiteral("SELECT FK_PRODUTO, QTDE FROM FATCONTRATOSERVICOITEM WHERE "
                                                     "PK_CONTRATOSERVICOITEM = :I AND FK_CONTRATOSERVICO = :C"),
                                      {{QStringLiteral("I"), contratoItem}, {QStringLiteral("C"), Contrato()}});
    if (linhas.isEmpty())
        Recusa(QStringLiteral("Ítem %1 não pertence ao contrato da saída !").arg(contratoItem));
    return {saidaequipamento::Texto(linhas.first().value(0)), saidaequipamento::Decimal(linhas.first().value(1))};
}

// ESTOQUEDEFAULT DESC puts the product's default location first among those of the header's
// company. With no location it gives 0, which the callers refuse.
qint64 TSaidaEquipamento::LocalEstoquePadrao(const QString& produto)
{
    const auto linhas = kxsql::Select(
        m_cabecalho->Connection(),
        QStringLiteral("SELECT A.PK_LOCALESTOQUE, A.DESCRICAO, A.FK_EMPRESAS,B.FK_PRODUTO, B.ESTOQUEDEFAULT  FROM "
                       "FATLOCALESTOQUE  A, FATPRODLOCALEST B WHERE B.FK_PRODUTO = :PRODUTO AND A.PK_LOCALESTOQUE = "
                       "B.FK_LOCALESTOQUE AND A.FK_EMPRESAS = :EMPRESA ORDER BY B.ESTOQUEDEFAULT DESC"),
        {{QStringLiteral("PRODUTO"), produto},
         {QStringLiteral("EMPRESA"), m_cabecalho->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsLargeInt()}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0));
}

int TSaidaEquipamento::QtdeSaiu(qint64 contratoItem)
{
    const qint64 saida = Saida();
    // Stored lines of the other exits still out; those of this exit are
    // counted from memory, stored or not, so that none counts twice.
    const auto linhas = kxsql::Select(m_cabecalho->Connection(),
                                      QStringLiteral("SELECT COUNT(*) FROM MANSAIDAEQUIPAMENTOITEM WHERE "
                                                     "FK_CONTRATOSERVICOITEM = :I AND SITUACAO IN ('S') AND "
                                                     "FK_SAIDAEQUIPAMENTO <> :S"),
                                      {{QStringLiteral("I"), contratoItem}, {QStringLiteral("S"), saida}});
    // COUNT(*) always returns one row, so first() is safe here.
    int qtde = int(kxsql::Key(linhas.first().value(0)));
    // Example: an item with two machines still out on other stored exits, plus one line of this
    // exit with SITUACAO "S", gives 2 + 1 = 3. The loop leaves the machine cursor at Eof.
    for (m_maquinas->First(); !m_maquinas->Eof(); m_maquinas->Next()) {
        if (m_maquinas->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->AsLargeInt() == saida &&
            m_maquinas->FieldByName(QStringLiteral("FK_CONTRATOSERVICOITEM"))->AsLargeInt() == contratoItem &&
            m_maquinas->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed() == QLatin1String("S"))
            ++qtde;
    }
    return qtde;
}

// Each item gives its key, product, short description, quantity, and whether any machine is
// registered for its product. Columns are read by position: 0 key, 2 product, 4 description, 3
// quantity, 5 machine count.
QVector<TSaidaEquipamento::TItemContrato> TSaidaEquipamento::ItensContrato(qint64 contrato)
{
    QVector<TItemContrato> itens;
    const auto linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT CSI.PK_CONTRATOSERVICOITEM, CSI.FK_CONTRATOSERVICO,\r\nCSI.FK_PRODUTO, "
                       "CSI.QTDE,P.DESCRICAORED,\r\n(SELECT COUNT(*) FROM MANEQUIPAMENTO E WHERE (CSI.FK_PRODUTO = "
                       "E.FK_PRODUTO)) EQUIPAMENTO\r\nFROM FATCONTRATOSERVICOITEM CSI\r\nJOIN FATPRODUTO P ON "
                       "(P.PK_PRODUTO = CSI.FK_PRODUTO)\r\nWHERE CSI.FK_CONTRATOSERVICO =:FK_CONTRATOSERVICO"),
        {{QStringLiteral("FK_CONTRATOSERVICO"), contrato}});
    for (const kxsql::TRow& r : linhas)
        itens.append({kxsql::Key(r.value(0)), saidaequipamento::Texto(r.value(2)), saidaequipamento::Texto(r.value(4)),
                      saidaequipamento::Decimal(r.value(3)), kxsql::Key(r.value(5)) > 0});
    return itens;
}

// Only contracts of type 'C' with status 5 that belong to the given company, in number order.
QVector<QPair<qint64, QString>> TSaidaEquipamento::ContratosAtivos(qint64 empresa)
{
    QVector<QPair<qint64, QString>> contratos;
    const auto linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT PK_CONTRATOSERVICO, NUMERO FROM FATCONTRATOSERVICO WHERE TIPOCONTRATOSERVICO = 'C' AND "
                       "FK_STATUSCONTRATOSERVICO = 5 AND FK_EMPRESAS = :E ORDER BY NUMERO"),
        {{QStringLiteral("E"), empresa}});
    for (const kxsql::TRow& r : linhas)
        contratos.append({kxsql::Key(r.value(0)), saidaequipamento::Texto(r.value(1))});
    return contratos;
}

// Same query as LocalEstoquePadrao, with the description added. The default location comes first.
QVector<QPair<qint64, QString>> TSaidaEquipamento::LocaisEstoque(const QString& produto, qint64 empresa)
{
    QVector<QPair<qint64, QString>> locais;
    const auto linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT A.PK_LOCALESTOQUE, A.DESCRICAO FROM FATLOCALESTOQUE A, FATPRODLOCALEST B WHERE "
                       "B.FK_PRODUTO = :PRODUTO AND A.PK_LOCALESTOQUE = B.FK_LOCALESTOQUE AND A.FK_EMPRESAS = :EMPRESA "
                       "ORDER BY B.ESTOQUEDEFAULT DESC"),
        {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("EMPRESA"), empresa}});
    for (const kxsql::TRow& r : linhas)
        locais.append({kxsql::Key(r.value(0)), saidaequipamento::Texto(r.value(1))});
    return locais;
}

namespace saidaequipamento {

// The statement must name its parameter :K. It gives the first column of the first row, or an
// empty string when no row comes back.
QString Primeiro(const QString& sql, const QVariant& chave)
{
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : Texto(linhas.first().value(0));
}

} // namespace saidaequipamento

QString TSaidaEquipamento::NumeroContrato(qint64 contrato)
{
    return saidaequipamento::Primeiro(
        QStringLiteral("SELECT NUMERO FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = :K"), contrato);
}

QString TSaidaEquipamento::DescricaoEquipamento(const QString& equipamento)
{
    return saidaequipamento::Primeiro(QStringLiteral("SELECT DESCRICAO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :K"),
                                      equipamento);
}

QString TSaidaEquipamento::DescricaoProduto(const QString& produto)
{
    return saidaequipamento::Primeiro(QStringLiteral("SELECT DESCRICAO FROM FATPRODUTO WHERE PK_PRODUTO = :K"), produto);
}

// A product with at least one registered machine is counted by machine lines, any other product by
// the summed accessory quantity. Unlike QtdeSaiu, only stored rows are counted, whatever their
// situation. A null sum reads as 0. Example: item quantity 3 with 2 out gives false, with 3 out
// gives true.
bool TSaidaEquipamento::SaidaCompleta(qint64 contratoItem)
{
    const TContratoItem item = ItemDoContrato(contratoItem);
    const bool maquina = !kxsql::Select(m_cabecalho->Connection(),
                                        QStringLiteral("SELECT FIRST 1 1 FROM MANEQUIPAMENTO WHERE FK_PRODUTO = :P"),
                                        {{QStringLiteral("P"), item.Produto}})
                              .isEmpty();
    const QString sql = maquina ? QStringLiteral("Select Count(1) QtdeSaida from  ManSaidaEquipamentoItem where "
                                                 "fk_ContratoServicoItem = :I")
                                : QStringLiteral("Select Sum(QtdeSaida) QtdeSaida From ManSaidaAcessorioItem where "
                                                 "fk_ContratoServicoItem = :I");
    const auto linhas = kxsql::Select(m_cabecalho->Connection(), sql, {{QStringLiteral("I"), contratoItem}});
    return !(item.Qtde > saidaequipamento::Decimal(linhas.first().value(0)));
}

// Checks run in order: edit state, item of the contract, quantity left, code typed, machine
// availability, reading, stock location. Only then is the line posted to the cache. Nothing is
// stored until Grava.
qint64 TSaidaEquipamento::AdicionaMaquina(qint64 contratoItem, const QString& equipamento,
                                         const TKxDecimal& leitura, qint64 localEstoque)
{
    if (!EmEdicao())
        Recusa(QStringLiteral("A saída não está em edição."));
    const TContratoItem item = ItemDoContrato(contratoItem);
    // Example: an item of quantity 2 with 2 machines already out gives 2 + 1 = 3 > 2, so it is
    // refused.
    if (TKxDecimal::FromInt(QtdeSaiu(contratoItem) + 1) > item.Qtde)
        Recusa(QStringLiteral("Não ha mais saída a ser feita."));
    if (equipamento.trimmed().isEmpty())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Código do Equipamento\" !"));

    // Only available, active machines of the item's product and the session company.
    const auto maquinas = kxsql::Select(
        m_cabecalho->Connection(),
        QStringLiteral("SELECT FK_PRODUTO, FK_SITUACAOEQUIPAMENTO, ATIVO, CONTROLAHORIMETRO, HORIMETROATUAL, "
                       "FK_EMPRESAS FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :E"),
        {{QStringLiteral("E"), equipamento}});
    // The company compared is the header's FK_EMPRESAS. An unknown code yields no row and counts
    // as not available.
    const bool disponivel =
        !maquinas.isEmpty() && saidaequipamento::Texto(maquinas.first().value(0)) == item.Produto &&
        saidaequipamento::Texto(maquinas.first().value(1)) == QLatin1String(TClassEquipamento::SituacaoDisponivel) &&
        saidaequipamento::Texto(maquinas.first().value(2)) == QLatin1String("1") &&
        kxsql::Key(maquinas.first().value(5)) == m_cabecalho->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsLargeInt();
    // Only machines added in this session and not yet stored are checked for repeats. A stored one
    // is no longer available after Grava, because its situation was changed to rented.
    bool repetida = false;
    for (const TMaquinaNova& nova : std::as_const(m_novas))
        repetida = repetida || nova.Equipamento == equipamento.trimmed();
    if (!disponivel || repetida)
        Recusa(QStringLiteral("Equipamento \"%1\" não está disponível para o produto do ítem !").arg(equipamento));

    // With an hour meter, the reading must be positive and not below HORIMETROATUAL. Any machine,
    // with or without a meter, still needs a positive reading, which is checked below.
    const bool horimetro = saidaequipamento::Texto(maquinas.first().value(3)) == QLatin1String("1");
    if (horimetro) {
        if (!(leitura > TKxDecimal::FromInt(0)))
            Recusa(QStringLiteral("Informe o horimetro."));
        if (leitura < saidaequipamento::Decimal(maquinas.first().value(4)))
            Recusa(QStringLiteral("Horimetro atual maior que o informado, Verifique."));
    }
    // A location passed as 0 or below falls back to the product's default in the header's company.
    const qint64 local = localEstoque > 0 ? localEstoque : LocalEstoquePadrao(item.Produto);
    if (local <= 0)
        Recusa(QStringLiteral("Local de estoque não cadastrado para este produto !"));
    if (!(leitura > TKxDecimal::FromInt(0)))
        Recusa(QStringLiteral("Obrigatório informar o campo \"Quantidade de Controle de Saída\" !"));

    const auto unidade = kxsql::Select(m_cabecalho->Connection(),
                                       QStringLiteral("SELECT FK_UNIDADEVENDA FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                       {{QStringLiteral("P"), item.Produto}});
    // The line carries this exit's key, the item, the machine and the product. Its unit is the
    // product's sale unit, or null when the product has none.
    TKxDataSet* q = m_maquinas;
    q->Insert();
    q->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->SetAsLargeInt(Saida());
    q->FieldByName(QStringLiteral("FK_CONTRATOSERVICOITEM"))->SetAsLargeInt(contratoItem);
    q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(equipamento.trimmed());
    q->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(item.Produto);
    const QString un = unidade.isEmpty() ? QString() : saidaequipamento::Texto(unidade.first().value(0));
    if (un.isEmpty())
        q->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->Clear();
    else
        q->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->SetAsString(un);
    q->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);
    q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("S"));
    q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(QStringLiteral("S"));
    q->FieldByName(QStringLiteral("QTDECONTROLESAIDA"))->SetAsBCD(leitura);
    q->FieldByName(QStringLiteral("QTDECONTROLEACUMULADO"))->SetAsBCD(TKxDecimal::FromInt(0));
    q->Post();
    // Grava turns this entry into the machine's rented situation, its next change and, with a
    // meter, its hour-meter reading.
    m_novas.append({equipamento.trimmed(), item.Produto, leitura, horimetro});
    return q->FieldByName(QStringLiteral("PK_SAIDAEQUIPAMENTOITEM"))->AsLargeInt();
}

// Only a line of this exit can be removed. A line added this session is dropped from m_novas, the
// first entry with that code, since codes cannot repeat there. A stored line goes to m_liberadas
// so that Grava makes its machine available again.
void TSaidaEquipamento::ExcluiMaquina(qint64 linha)
{
    if (!EmEdicao())
        Recusa(QStringLiteral("A saída não está em edição."));
    if (!m_maquinas->Locate(QStringLiteral("PK_SAIDAEQUIPAMENTOITEM"), linha) ||
        m_maquinas->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->AsLargeInt() != Saida())
        Recusa(QStringLiteral("Ítem %1 não pertence a esta saída !").arg(linha));
    const QString equipamento = m_maquinas->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->AsString().trimmed();
    const bool nova = m_maquinas->UpdateStatus() == usInserted;
    m_maquinas->Delete();
    if (nova) {
        // Never stored: it changes nothing on the machine.
        for (int i = 0; i < m_novas.size(); ++i) {
            if (m_novas.at(i).Equipamento == equipamento) {
                m_novas.remove(i);
                break;
            }
        }
    } else {
        m_liberadas.append(equipamento);
    }
}

// An exit takes one line per accessory product per contract item. The quantity must be positive
// and not above the item's contracted quantity. That is checked line by line, not summed over
// exits.
qint64 TSaidaEquipamento::AdicionaAcessorio(qint64 contratoItem, const TKxDecimal& quantidade, qint64 localEstoque)
{
    if (!EmEdicao())
        Recusa(QStringLiteral("A saída não está em edição."));
    const TContratoItem item = ItemDoContrato(contratoItem);
    if (item.Produto.isEmpty())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Código do Produto\" !"));
    const qint64 saida = Saida();
    // Only cached lines of this exit count as duplicates, stored or not.
    for (m_acessorios->First(); !m_acessorios->Eof(); m_acessorios->Next()) {
        if (m_acessorios->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->AsLargeInt() == saida &&
            m_acessorios->FieldByName(QStringLiteral("FK_CONTRATOSERVICOITEM"))->AsLargeInt() == contratoItem &&
            m_acessorios->FieldByName(QStringLiteral("FK_ACESSORIO"))->AsString().trimmed() == item.Produto)
            Recusa(QStringLiteral("\"Acessório já lançado na Saída !"));
    }
    if (!(quantidade > TKxDecimal::FromInt(0)))
        Recusa(QStringLiteral("Obrigatório informar o campo \"Quantidade\" !"));
    if (quantidade > item.Qtde)
        Recusa(QStringLiteral("Qtde de saída não pode ser maior que a qtde do contrato."));
    const qint64 local = localEstoque > 0 ? localEstoque : LocalEstoquePadrao(item.Produto);
    if (local <= 0)
        Recusa(QStringLiteral("Local de estoque não cadastrado para este produto !!!"));
    const auto unidade = kxsql::Select(m_cabecalho->Connection(),
                                       QStringLiteral("SELECT FK_UNIDADEVENDA FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                       {{QStringLiteral("P"), item.Produto}});
    TKxDataSet* q = m_acessorios;
    q->Insert();
    q->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->SetAsLargeInt(saida);
    q->FieldByName(QStringLiteral("FK_CONTRATOSERVICOITEM"))->SetAsLargeInt(contratoItem);
    // The item's product goes into both the accessory and the product columns.
    q->FieldByName(QStringLiteral("FK_ACESSORIO"))->SetAsString(item.Produto);
    q->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(item.Produto);
    const QString un = unidade.isEmpty() ? QString() : saidaequipamento::Texto(unidade.first().value(0));
    if (un.isEmpty())
        q->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->Clear();
    else
        q->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->SetAsString(un);
    q->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);
    q->FieldByName(QStringLiteral("QTDESAIDA"))->SetAsBCD(quantidade);
    q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("S"));
    q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(QStringLiteral("S"));
    q->Post();
    return q->FieldByName(QStringLiteral("PK_SAIDAACESSORIOITEM"))->AsLargeInt();
}

// Accessory lines touch no machine state, so removing one is just a delete in the cache.
void TSaidaEquipamento::ExcluiAcessorio(qint64 linha)
{
    if (!EmEdicao())
        Recusa(QStringLiteral("A saída não está em edição."));
    if (!m_acessorios->Locate(QStringLiteral("PK_SAIDAACESSORIOITEM"), linha) ||
        m_acessorios->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->AsLargeInt() != Saida())
        Recusa(QStringLiteral("Ítem %1 não pertence a esta saída !").arg(linha));
    m_acessorios->Delete();
}

// The exit needs at least one line of its own in either set. Each inner loop stops at the first
// match. Then come the client, contract, date and driver. Because the client is checked first, a
// header with no contract fails with the client message.
void TSaidaEquipamento::Valida()
{
    const qint64 saida = Saida();
    bool temLinha = false;
    for (TKxDataSet* q : {m_maquinas, m_acessorios}) {
        for (q->First(); !q->Eof() && !temLinha; q->Next())
            temLinha = q->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->AsLargeInt() == saida;
    }
    if (!temLinha)
        Recusa(QStringLiteral("Informar o(s) ítem(s) de saída do equipamento ou acessório !"));
    auto campo = [this](const char* nome) { return m_cabecalho->FieldByName(QString::fromLatin1(nome)); };
    if (campo("FK_CLIFOR")->IsNull() || campo("FK_CLIFOR")->AsLargeInt() <= 0)
        Recusa(QStringLiteral("Cliente não localizado no contrato \"%1\". Verifique !")
                   .arg(campo("FK_CONTRATOSERVICO")->AsString()));
    if (campo("FK_CONTRATOSERVICO")->IsNull() || campo("FK_CONTRATOSERVICO")->AsLargeInt() <= 0)
        Recusa(QStringLiteral("Obrigatório informar o campo \"Contrato\" !"));
    if (campo("DATASAIDA")->IsNull())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Data Saída\" !"));
    if (campo("MOTORISTA")->IsNull() || campo("MOTORISTA")->AsString().trimmed().isEmpty())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Motorista\" !"));
}

// Freed machines are staged before new ones. So a stored machine removed and added again in the
// same session ends up rented.
void TSaidaEquipamento::EstageiaAlteracoes()
{
    for (const QString& equipamento : std::as_const(m_liberadas))
        m_equipamento->AlteraSituacao(equipamento, QString::fromLatin1(TClassEquipamento::SituacaoDisponivel));
    for (const TMaquinaNova& nova : std::as_const(m_novas)) {
        m_equipamento->AlteraSituacao(nova.Equipamento, QString::fromLatin1(TClassEquipamento::SituacaoLocado));
        m_equipamento->AtualizaProximaTroca(nova.Equipamento, nova.Produto, nova.Leitura);
        if (nova.Horimetro)
            m_equipamento->AtualizaHorimetro(nova.Equipamento, nova.Leitura);
    }
}

// Returns with nothing done when the header is not in edit and no set holds cached changes. Valida
// runs before the header is posted, and the header posts before the transaction opens. Stores run
// header, machines, accessories, then the staged machine changes.
void TSaidaEquipamento::Grava()
{
    if (!EmEdicao() && m_cabecalho->ChangeCount() == 0 && m_maquinas->ChangeCount() == 0 &&
        m_acessorios->ChangeCount() == 0)
        return;
    Valida();
    TKxConnection* conexao = m_cabecalho->Connection();
    if (EmEdicao())
        m_cabecalho->Post();
    TKxTransacao tx(conexao);
    try {
        m_cabecalho->ApplyChanges(false);
        m_maquinas->ApplyChanges(false);
        m_acessorios->ApplyChanges(false);
        // The machines change only with the lines that make them change.
        EstageiaAlteracoes();
        m_equipamento->AplicaAlteracoes();
        tx.Commit();
    } catch (const EKxError&) {
        // On failure the staged changes are dropped but m_novas and m_liberadas are kept, so a
        // later Grava stages them again from the start.
        tx.Rollback();
        m_equipamento->DescartaAlteracoes();
        throw;
    }
    m_equipamento->DescartaAlteracoes();
    m_novas.clear();
    m_liberadas.clear();
}

// Cancels the header edit first, then every cached change in the open sets, and clears the
// session. The data sets stay open.
void TSaidaEquipamento::Cancela()
{
    if (EmEdicao())
        m_cabecalho->Cancel();
    // A closed data set holds nothing to drop (the search page closes the exit).
    for (TKxDataSet* dados : {m_cabecalho, m_maquinas, m_acessorios})
        if (dados->Active())
            dados->CancelUpdates();
    LimpaSessao();
}

// Gives false when there is no exit or when the equipment object refuses the change. It gives true
// after the lines and the header are deleted and stored in one transaction.
bool TSaidaEquipamento::Exclui()
{
    const qint64 saida = Saida();
    if (saida <= 0)
        return false;
    TKxConnection* conexao = m_cabecalho->Connection();
    // The equipment object is handed the header for its checks and is released on each path below
    // that completes or fails.
    m_equipamento->SetValidQry(m_cabecalho);
    TKxTransacao tx(conexao);
    try {
        if (!m_equipamento->AutorizaAlteracaoSaida()) {
            tx.Rollback();
            return false;
        }
        // The machines become available in the delete's own transaction.
        m_equipamento->AplicaAlteracoes();
        // Delete moves the cursor to the next row, so Next is called only for rows of other exits.
        // Otherwise every second line would be skipped.
        for (TKxDataSet* q : {m_maquinas, m_acessorios}) {
            q->First();
            while (!q->Eof()) {
                if (q->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->AsLargeInt() == saida)
                    q->Delete();
                else
                    q->Next();
            }
            q->ApplyChanges(false);
        }
        // The header goes last, after the lines that point to it through FK_SAIDAEQUIPAMENTO.
        m_cabecalho->Delete();
        m_cabecalho->ApplyChanges(false);
        tx.Commit();
    } catch (const EKxError&) {
        tx.Rollback();
        m_equipamento->DescartaAlteracoes();
        m_equipamento->SetValidQry(nullptr);
        // The exit stays as stored, its lines with it.
        m_cabecalho->CancelUpdates();
        m_maquinas->CancelUpdates();
        m_acessorios->CancelUpdates();
        throw;
    }
    m_equipamento->DescartaAlteracoes();
    m_equipamento->SetValidQry(nullptr);
    LimpaSessao();
    return true;
}

// ---------------------------------------------------------------------------
// Remittance note

namespace saidaequipamento {

// Finds a column by its position in the names list. A name not in the list gives an invalid
// QVariant.
QVariant Campo(const kxsql::TRow& linha, const QStringList& nomes, const char* nome)
{
    const int i = int(nomes.indexOf(QString::fromLatin1(nome)));
    return i < 0 ? QVariant() : linha.value(i);
}

// Rows of a statement as name → value maps, names as written in the list.
QVector<QVariantMap> Linhas(const QString& sql, const QStringList& nomes, const QVariantMap& params)
{
    // The names must follow the column order of the SELECT, because values are taken by position.
    // Columns past the end of the list are dropped. The statement runs on the default connection.
    QVector<QVariantMap> out;
    for (const kxsql::TRow& linha : kxsql::Select(TKxConnection::GetDefault(), sql, params)) {
        QVariantMap m;
        for (int i = 0; i < nomes.size(); ++i)
            m.insert(nomes.at(i), linha.value(i));
        out.append(m);
    }
    return out;
}

// A missing key reads as a null value and so gives an empty string.
QString T(const QVariantMap& m, const char* nome)
{
    return Texto(m.value(QString::fromLatin1(nome)));
}

} // namespace saidaequipamento


// Builds, without storing, an outgoing note for a stored exit. The steps are: contract data, the
// client's "REMESSA" complement, a price for every machine, the accessories, then the note's
// header, message, delivery address and items. The caller owns the returned note.
std::unique_ptr<TNotaSaida> TSaidaEquipamento::MontaNotaRemessa(qint64 saida)
{
    using saidaequipamento::T;
    TKxConnection* conexao = TKxConnection::GetDefault();
    const QVector<QVariantMap> contratos = saidaequipamento::Linhas(
        QStringLiteral("SELECT CS.FK_CLIFOR, CS.FK_CONDPAGTO, CS.TIPOFRETESAIDA, CS.SEUPEDIDO, CS.NUMERO, "
                       "CS.ENDERECOENTREGA, CS.NUMEROENTREGA, CS.COMPLEMENTOENTREGA, CS.BAIRROENTREGA, CS.CEPENTREGA, "
                       "CS.PONTOREFERENCIA, S.DATASAIDA, S.HORASAIDA, S.FK_CONTRATOSERVICO FROM MANSAIDAEQUIPAMENTO S "
                       "JOIN FATCONTRATOSERVICO CS ON (CS.PK_CONTRATOSERVICO = S.FK_CONTRATOSERVICO) WHERE "
                       "S.PK_SAIDAEQUIPAMENTO = :S"),
        {QStringLiteral("FK_CLIFOR"), QStringLiteral("FK_CONDPAGTO"), QStringLiteral("TIPOFRETESAIDA"),
         QStringLiteral("SEUPEDIDO"), QStringLiteral("NUMERO"), QStringLiteral("ENDERECOENTREGA"),
         QStringLiteral("NUMEROENTREGA"), QStringLiteral("COMPLEMENTOENTREGA"), QStringLiteral("BAIRROENTREGA"),
         QStringLiteral("CEPENTREGA"), QStringLiteral("PONTOREFERENCIA"), QStringLiteral("DATASAIDA"),
         QStringLiteral("HORASAIDA"), QStringLiteral("FK_CONTRATOSERVICO")},
        {{QStringLiteral("S"), saida}});
    // With no contract row joined, the refusal names the contract key read on its own. The name is
    // empty when the exit itself is missing.
    if (contratos.isEmpty()) {
        const auto contrato = kxsql::Select(conexao,
                                            QStringLiteral("SELECT FK_CONTRATOSERVICO FROM MANSAIDAEQUIPAMENTO WHERE "
                                                           "PK_SAIDAEQUIPAMENTO = :S"),
                                            {{QStringLiteral("S"), saida}});
        Recusa(QStringLiteral("Não foram encontradas informações do contrato \"%1\" para geração do pedido !")
                   .arg(contrato.isEmpty() ? QString() : kxsql::Text(contrato.first().value(0))));
    }
    const QVariantMap& c = contratos.first();
    const qint64 cliente = kxsql::Key(c.value(QStringLiteral("FK_CLIFOR")));
    // The note's company is the session's, not the exit header's.
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;

    std::unique_ptr<TPedidoNotaComplemento> complemento =
        TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(empresa, cliente, QStringLiteral("REMESSA"));
    // With no complement row, every complement value reads as 0 or "", and the fields it would
    // fill are left as the note sets them.
    const bool temComplemento = complemento && complemento->Active() && !complemento->IsEmpty();
    auto compInt = [&](int coluna) -> qint64 {
        return temComplemento && !complemento->IsFieldNull(coluna) ? complemento->GetFieldAsLargeInt(coluna) : 0;
    };
    auto compTexto = [&](int coluna) -> QString {
        return temComplemento && !complemento->IsFieldNull(coluna) ? complemento->GetFieldAsString(coluna).trimmed()
                                                                  : QString();
    };
    const qint64 operacao = compInt(TPedidoNotaComplemento::fk_operNotaFinalidade);
    const QString macro = compTexto(TPedidoNotaComplemento::fk_macro);
    const qint64 operFisica = compInt(TPedidoNotaComplemento::fk_operFisica);

    // Every line priced before the note is made: a product without its
    // standard value stops the generation by name.
    const QVector<QVariantMap> maquinas = saidaequipamento::Linhas(
        QStringLiteral("SELECT SEI.FK_EQUIPAMENTO, SEI.FK_PRODUTO, P.DESCRICAO, P.FK_UNIDADEVENDA, P.PESOLIQUIDO, "
                       "P.PESOBRUTO, P.FK_CLASFISCAL FROM MANSAIDAEQUIPAMENTOITEM SEI JOIN FATCONTRATOSERVICOITEM CSI "
                       "ON (CSI.PK_CONTRATOSERVICOITEM = SEI.FK_CONTRATOSERVICOITEM) JOIN FATPRODUTO P ON "
                       "(P.PK_PRODUTO = CSI.FK_PRODUTO) WHERE SEI.FK_SAIDAEQUIPAMENTO = :S ORDER BY "
                       "SEI.PK_SAIDAEQUIPAMENTOITEM"),
        {QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("DESCRICAO"),
         QStringLiteral("FK_UNIDADEVENDA"), QStringLiteral("PESOLIQUIDO"), QStringLiteral("PESOBRUTO"),
         QStringLiteral("FK_CLASFISCAL")},
        {{QStringLiteral("S"), saida}});
    // The prices sit beside maquinas by index and are read back at the same index when the machine
    // items are added.
    QVector<TKxDecimal> valores;
    for (const QVariantMap& m : maquinas) {
        const QString produto = T(m, "FK_PRODUTO");
        const auto padrao = kxsql::Select(conexao,
                                          QStringLiteral("Select Max(ValorBasico) ValorBasico From ManEquipamento "
                                                         "Where PadraoValorBasico = '1' And FK_Produto = :P"),
                                          {{QStringLiteral("P"), produto}});
        // The highest ValorBasico among the product's machines marked standard, rescaled to 4
        // decimal places. No such machine gives a null value, which reads as 0 and stops the note.
        const TKxDecimal valor =
            saidaequipamento::Decimal(padrao.isEmpty() ? QVariant() : padrao.first().value(0)).Rescaled(4);
        if (valor.IsZero())
            throw EKxError(QStringLiteral("-Valor Padrão do produto: %1 não informado no cadastro de equipamento")
                               .arg(produto));
        valores.append(valor);
    }
    const QVector<QVariantMap> acessorios = saidaequipamento::Linhas(
        QStringLiteral("SELECT SAI.FK_PRODUTO, SAI.QTDESAIDA, CSI.PRUNITARIOREAL, P.DESCRICAO, P.FK_UNIDADEVENDA, "
                       "P.PESOLIQUIDO, P.PESOBRUTO, P.FK_CLASFISCAL FROM MANSAIDAACESSORIOITEM SAI JOIN "
                       "FATCONTRATOSERVICOITEM CSI ON (CSI.PK_CONTRATOSERVICOITEM = SAI.FK_CONTRATOSERVICOITEM) JOIN "
                       "FATPRODUTO P ON (P.PK_PRODUTO = CSI.FK_PRODUTO) WHERE SAI.FK_SAIDAEQUIPAMENTO = :S ORDER BY "
                       "SAI.PK_SAIDAACESSORIOITEM"),
        {QStringLiteral("FK_PRODUTO"), QStringLiteral("QTDESAIDA"), QStringLiteral("PRUNITARIOREAL"),
         QStringLiteral("DESCRICAO"), QStringLiteral("FK_UNIDADEVENDA"), QStringLiteral("PESOLIQUIDO"),
         QStringLiteral("PESOBRUTO"), QStringLiteral("FK_CLASFISCAL")},
        {{QStringLiteral("S"), saida}});

    auto nota = std::make_unique<TNotaSaida>();
    // Key -1 opens the note with no row, and Append then starts a new one.
    nota->LoadByPk(-1);
    nota->Append();
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, cliente);
    nota->SetFieldAsInteger(TPedidoNota::fk_empresa, empresa);
    if (const qint64 transp = compInt(TPedidoNotaComplemento::fk_transp); transp > 0)
        nota->SetFieldAsInteger(TNota::fk_transpNota, transp);
    if (const QString serie = compTexto(TPedidoNotaComplemento::fk_serieNota); !serie.isEmpty())
        nota->SetFieldAsString(TNota::fk_serieNota, serie);
    if (const QString desdobra = compTexto(TPedidoNotaComplemento::desdobramentoIpi); !desdobra.isEmpty())
        nota->SetFieldAsString(TPedidoNota::DesdobramentoIPI, desdobra);
    if (const qint64 cond = kxsql::Key(c.value(QStringLiteral("FK_CONDPAGTO"))); cond > 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, cond);
    nota->SetFieldAsString(TNota::viaTransport, QStringLiteral("1"));
    if (operacao > 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_operNota, operacao);
    // The client's first address marked both for billing and default, by key, becomes the delivery
    // address. With none, the field is left unset.
    const auto enderecos = kxsql::Select(conexao,
                                         QStringLiteral(" Select PK_EndCliFor From AllEndCliFor Where FK_CliFor = :C "
                                                        "and Faturamento = '1' and EndDefault = '1' Order By "
                                                        "PK_EndCliFor"),
                                         {{QStringLiteral("C"), cliente}});
    if (!enderecos.isEmpty())
        nota->SetFieldAsInteger(TNotaSaida::fk_endEntrega, kxsql::Key(enderecos.first().value(0)));
    const QVariant dataSaida = c.value(QStringLiteral("DATASAIDA"));
    // Emission date is the exit's date at midnight and emission time is the exit's stored time.
    // Generation date and time come from the connection's DATETIME.
    if (!dataSaida.isNull())
        nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(dataSaida.toDate(), QTime(0, 0)));
    nota->SetFieldAsString(TNota::horaEmissao, T(c, "HORASAIDA"));
    const QDateTime agora = conexao->DATETIME();
    nota->SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(agora.date(), QTime(0, 0)));
    nota->SetFieldAsString(TPedidoNota::horaGeracao, agora.time().toString(QStringLiteral("HH:mm:ss")));
    const QString frete = T(c, "TIPOFRETESAIDA");
    if (!frete.isEmpty())
        nota->SetFieldAsString(TPedidoNota::tipoFrete, frete);
    // The key is read after Append, so the address row below is tied to the new note.
    const qint64 chaveNota = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);

    TPedidoNotaMensagem* mensagens = nota->GetMensagens();
    mensagens->Append();
    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("1"));
    // Example: contract "123", exit 45 and order "AB" give "N. Contrato : 123", "N. Saida
    // Equipamento : 45" and "Seu Pedido :AB" on three lines.
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem,
                                QStringLiteral("N. Contrato : ") + T(c, "NUMERO") +
                                    QStringLiteral("\r\nN. Saida Equipamento : ") + QString::number(saida) +
                                    QStringLiteral("\r\nSeu Pedido :") + T(c, "SEUPEDIDO"));
    mensagens->Post();

    TNotaEndPrestServico* endereco = nota->GetNotaEndPrestServico();
    endereco->Append();
    endereco->SetFieldAsInteger(TNotaEndPrestServico::pk_pedidoNota, chaveNota);
    endereco->SetFieldAsString(TNotaEndPrestServico::endereco, T(c, "ENDERECOENTREGA"));
    endereco->SetFieldAsString(TNotaEndPrestServico::numero, T(c, "NUMEROENTREGA"));
    endereco->SetFieldAsString(TNotaEndPrestServico::complemento, T(c, "COMPLEMENTOENTREGA"));
    endereco->SetFieldAsString(TNotaEndPrestServico::bairro, T(c, "BAIRROENTREGA"));
    endereco->SetFieldAsString(TNotaEndPrestServico::cep, T(c, "CEPENTREGA"));
    endereco->SetFieldAsString(TNotaEndPrestServico::pontoReferencia, T(c, "PONTOREFERENCIA"));
    endereco->Post();

    TItemNotaSaida* itens = nota->GetItems();
    // Each item takes consumo "0", the complement's operation, macro and physical operation when
    // they are set, the same text as long and short description, and the product's weights as item
    // totals.
    auto item = [&](const QVariantMap& m, const TKxDecimal& valor, const TKxDecimal& quantidade, const QString& desc) {
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::consumo, QStringLiteral("0"));
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, T(m, "FK_PRODUTO"));
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, valor);
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
        if (operacao > 0)
            itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, operacao);
        if (!macro.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_macro, macro);
        if (operFisica > 0)
            itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, operFisica);
        itens->SetFieldAsString(TItemPedidoNota::descricao, desc);
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, desc);
        if (const QString un = T(m, "FK_UNIDADEVENDA"); !un.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, un);
        itens->SetFieldDecimal(TItemPedidoNota::pesoLiquidoTotal,
                               saidaequipamento::Decimal(m.value(QStringLiteral("PESOLIQUIDO"))));
        itens->SetFieldDecimal(TItemPedidoNota::pesoBrutoTotal,
                               saidaequipamento::Decimal(m.value(QStringLiteral("PESOBRUTO"))));
        if (const qint64 clas = kxsql::Key(m.value(QStringLiteral("FK_CLASFISCAL"))); clas > 0)
            itens->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, clas);
        itens->Post();
    };
    // A machine item always has quantity 1 and its standard price, described as "code
    // description" with two spaces.
    for (int i = 0; i < maquinas.size(); ++i)
        item(maquinas.at(i), valores.at(i), TKxDecimal::FromInt(1),
             T(maquinas.at(i), "FK_EQUIPAMENTO") + QStringLiteral("  ") + T(maquinas.at(i), "DESCRICAO"));
    // An accessory item uses the contract's real unit price and the quantity that went out,
    // described as "code    description" with four spaces.
    for (const QVariantMap& m : acessorios)
        item(m, saidaequipamento::Decimal(m.value(QStringLiteral("PRUNITARIOREAL"))),
             saidaequipamento::Decimal(m.value(QStringLiteral("QTDESAIDA"))),
             T(m, "FK_PRODUTO") + QStringLiteral("    ") + T(m, "DESCRICAO"));
    // Handed to the outgoing-note screen for completion, not stored here.
    nota->setProperty("Parametro", 2);
    return nota;
}

// True only when the note has a positive key and a PEDIDONOTA row with that key exists. It tells
// the caller whether the note screen stored the note.
bool TSaidaEquipamento::NotaGravada(TNotaSaida* nota)
{
    if (!nota || !nota->Active() || nota->IsEmpty())
        return false;
    const qint64 chave = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    return chave > 0 && !kxsql::Select(TKxConnection::GetDefault(),
                                       QStringLiteral("SELECT 1 FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :P"),
                                       {{QStringLiteral("P"), chave}})
                             .isEmpty();
}

// ---------------------------------------------------------------------------
// Delivery term "T.E.T."

namespace saidaequipamento {

// One printed line of the term, with every column already as text.
struct TLinhaTermo {
    QString Quantidade;
    QString Descricao;
    QString Codigo;
    QString Leitura;
};

// Runs a read of the term; a failure is shown and the term goes on without it.
QVector<QVariantMap> LeTermo(const QString& erro, const QString& sql, const QStringList& nomes,
                             const QVariantMap& params)
{
    // A failed read gives no rows, so the term prints without that section. The caller cannot tell
    // a failure from an empty result.
    try {
        return Linhas(sql, nomes, params);
    } catch (const EKxError& e) {
        Mensagem(erro + QStringLiteral("\r\n>> ") + e.Message());
        return {};
    }
}

} // namespace saidaequipamento

// Prints this exit's term, or with todas the lines of every exit of its contract. It gives false
// when the exit is missing, no line is found, or a page cannot start. After the last page only
// this exit's machine lines are marked printed, even with todas.
bool TSaidaEquipamento::ImprimeTET(TKxPrinterText& impressora, qint64 saida, bool todas)
{
    using saidaequipamento::T;
    TKxConnection* conexao = TKxConnection::GetDefault();
    const auto cabecalhos = saidaequipamento::Linhas(
        QStringLiteral("SELECT S.FK_CONTRATOSERVICO, S.DATASAIDA, S.FK_PEDIDO, S.FK_CLIFOR, C.NOME FROM "
                       "MANSAIDAEQUIPAMENTO S LEFT JOIN ALLCLIFOR C ON (C.PK_CLIFOR = S.FK_CLIFOR) WHERE "
                       "S.PK_SAIDAEQUIPAMENTO = :S"),
        {QStringLiteral("FK_CONTRATOSERVICO"), QStringLiteral("DATASAIDA"), QStringLiteral("FK_PEDIDO"),
         QStringLiteral("FK_CLIFOR"), QStringLiteral("NOME")},
        {{QStringLiteral("S"), saida}});
    if (cabecalhos.isEmpty())
        return false;
    const QVariantMap& cab = cabecalhos.first();
    const qint64 contrato = kxsql::Key(cab.value(QStringLiteral("FK_CONTRATOSERVICO")));
    // Both parameters are bound whatever filter is chosen, and each statement uses the one it
    // names.
    const QString filtro = todas ? QStringLiteral("SAIDA.FK_CONTRATOSERVICO = :C")
                                 : QStringLiteral("SAIDA.PK_SAIDAEQUIPAMENTO = :S");
    const QVariantMap params{{QStringLiteral("C"), contrato}, {QStringLiteral("S"), saida}};

    const auto maquinas = saidaequipamento::LeTermo(
        QStringLiteral("Erro na pesquisa da entrada de equipamentos para impressão do relatório !"),
        QStringLiteral("SELECT SEI.FK_EQUIPAMENTO, SEI.QTDECONTROLESAIDA, E.DESCRICAO DESCRICAOEQPTO, CSI.COBRAR, "
                       "SAIDA.OBS FROM MANSAIDAEQUIPAMENTOITEM SEI JOIN MANSAIDAEQUIPAMENTO SAIDA ON "
                       "(SAIDA.PK_SAIDAEQUIPAMENTO = SEI.FK_SAIDAEQUIPAMENTO) LEFT JOIN MANEQUIPAMENTO E ON "
                       "(E.PK_EQUIPAMENTO = SEI.FK_EQUIPAMENTO) LEFT JOIN FATCONTRATOSERVICOITEM CSI ON "
                       "(CSI.PK_CONTRATOSERVICOITEM = SEI.FK_CONTRATOSERVICOITEM) WHERE ") +
            filtro + QStringLiteral(" ORDER BY SEI.PK_SAIDAEQUIPAMENTOITEM"),
        {QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("QTDECONTROLESAIDA"), QStringLiteral("DESCRICAOEQPTO"),
         QStringLiteral("COBRAR"), QStringLiteral("OBS")},
        params);
    const auto acessorios = saidaequipamento::LeTermo(
        QStringLiteral("Erro na pesquisa da saida de acessórios para impressão do relatório !"),
        QStringLiteral("SELECT SAI.FK_ACESSORIO, SAI.QTDESAIDA, P.DESCRICAO DESCRICAOACESSORIO, SAIDA.OBS FROM "
                       "MANSAIDAACESSORIOITEM SAI JOIN MANSAIDAEQUIPAMENTO SAIDA ON (SAIDA.PK_SAIDAEQUIPAMENTO = "
                       "SAI.FK_SAIDAEQUIPAMENTO) LEFT JOIN FATPRODUTO P ON (P.PK_PRODUTO = SAI.FK_ACESSORIO) WHERE ") +
            filtro + QStringLiteral(" ORDER BY SAI.PK_SAIDAACESSORIOITEM"),
        {QStringLiteral("FK_ACESSORIO"), QStringLiteral("QTDESAIDA"), QStringLiteral("DESCRICAOACESSORIO"),
         QStringLiteral("OBS")},
        params);
    if (maquinas.isEmpty() && acessorios.isEmpty())
        return false;
    // The contract is inner-joined with its municipality and its contact, so a contract lacking
    // either yields no delivery row and the fallback below is used.
    const auto entregas = saidaequipamento::LeTermo(
        QStringLiteral("Erro na busca das informações do local de entrega do equipamento para impressão do "
                       "relatório !"),
        QStringLiteral("SELECT CS.ENDERECOENTREGA, CS.NUMEROENTREGA, CS.COMPLEMENTOENTREGA, CS.BAIRROENTREGA, "
                       "CS.CEPENTREGA, CS.FK_UF UFENTREGA, M.MUNICIPIO MUNICIPIOENTREGA, CS.LOCALENTREGA, CS.NUMERO "
                       "NUMEROCONTRATO, CS.PAGINAGUIA, CS.LINHAGUIA, CS.COLUNAGUIA, CS.PONTOREFERENCIA, CONTCF.NOME "
                       "NOMECONTATO, CONTCF.FONE FONECONTATO FROM FATCONTRATOSERVICO CS JOIN ALLMUNICIPIO M ON "
                       "(M.PK_MUNICIPIO = CS.FK_MUNICIPIO) JOIN ALLCONTATOCLIFOR CONTCF ON (CONTCF.PK_CONTATOCLIFOR = "
                       "CS.FK_CONTATOCLIFOR) WHERE CS.PK_CONTRATOSERVICO = :C"),
        {QStringLiteral("ENDERECOENTREGA"), QStringLiteral("NUMEROENTREGA"), QStringLiteral("COMPLEMENTOENTREGA"),
         QStringLiteral("BAIRROENTREGA"), QStringLiteral("CEPENTREGA"), QStringLiteral("UFENTREGA"),
         QStringLiteral("MUNICIPIOENTREGA"), QStringLiteral("LOCALENTREGA"), QStringLiteral("NUMEROCONTRATO"),
         QStringLiteral("PAGINAGUIA"), QStringLiteral("LINHAGUIA"), QStringLiteral("COLUNAGUIA"),
         QStringLiteral("PONTOREFERENCIA"), QStringLiteral("NOMECONTATO"), QStringLiteral("FONECONTATO")},
        {{QStringLiteral("C"), contrato}});
    const QVariantMap entrega = entregas.isEmpty() ? QVariantMap() : entregas.first();
    // The contract number also when the delivery data are missing.
    QString numeroContrato = T(entrega, "NUMEROCONTRATO");
    if (entregas.isEmpty()) {
        const auto numero = kxsql::Select(conexao,
                                          QStringLiteral("SELECT NUMERO FROM FATCONTRATOSERVICO WHERE "
                                                         "PK_CONTRATOSERVICO = :C"),
                                          {{QStringLiteral("C"), contrato}});
        numeroContrato = numero.isEmpty() ? QString() : saidaequipamento::Texto(numero.first().value(0));
    }

    QVector<saidaequipamento::TLinhaTermo> linhas;
    for (const QVariantMap& m : maquinas) {
        // The reading prints only when the contract item is marked COBRAR "1". A machine always
        // prints quantity "1".
        const bool cobrar = T(m, "COBRAR") == QLatin1String("1");
        linhas.append({QStringLiteral("1"), T(m, "DESCRICAOEQPTO"), T(m, "FK_EQUIPAMENTO"),
                       cobrar ? saidaequipamento::Quantidade(
                                    saidaequipamento::Decimal(m.value(QStringLiteral("QTDECONTROLESAIDA"))))
                              : QString()});
    }
    // Accessories follow the machines and print with no reading.
    for (const QVariantMap& m : acessorios)
        linhas.append({saidaequipamento::Quantidade(saidaequipamento::Decimal(m.value(QStringLiteral("QTDESAIDA")))),
                       T(m, "DESCRICAOACESSORIO"), T(m, "FK_ACESSORIO"), QString()});
    // The check above leaves at least one list with rows, so last() is safe. The remark comes from
    // the last accessory when there is one, otherwise from the last machine.
    const QString obs = acessorios.isEmpty() ? T(maquinas.last(), "OBS") : T(acessorios.last(), "OBS");

    QString numeroNota;
    // The note number prints only when the exit has an order. An order with no note prints "0",
    // and no order prints nothing.
    if (const qint64 pedido = kxsql::Key(cab.value(QStringLiteral("FK_PEDIDO"))); pedido > 0) {
        const auto notas = kxsql::Select(
            conexao,
            QStringLiteral("Select nf.NumeroNota From FatPedido P  Join FatPedidoNota PN On (P.pk_pedido = "
                           "PN.FK_pedido) Join FatNotaFiscal NF on (nf.PK_NotaFiscal = PN.FK_NotaFiscal) Where "
                           "P.PK_pedido = :P"),
            {{QStringLiteral("P"), pedido}});
        numeroNota = notas.isEmpty() ? QStringLiteral("0") : saidaequipamento::Texto(notas.first().value(0));
    }

    const TEstilosTexto nada;
    // Example: 45 lines at 20 per page give (45 + 19) / 20 = 3 pages, the last one holding 5
    // lines.
    const int porPagina = UltimaLinhaItem - PrimeiraLinhaItem + 1;
    const int paginas = int((linhas.size() + porPagina - 1) / porPagina);
    impressora.SetLinhas(71);
    for (int pagina = 0; pagina < paginas; ++pagina) {
        try {
            // If a page cannot start, the message is shown and false returned before the lines are
            // marked printed. Earlier pages may already have gone out.
            impressora.NovaPagina();
        } catch (const EKxError& erro) {
            Mensagem(QStringLiteral("Falha na impressão !\r\nVerifique se o compartilhamento da impressora está ok\r\ne "
                                    "se está conectada corretamente.\r\n>> ") +
                     erro.Message());
            return false;
        }
        // These first two writes carry only styles, with no text.
        impressora.Escreve(0, 0, QString(), TEstilosTexto{etInicializacao});
        impressora.Escreve(0, 0, QString(), TEstilosTexto{etLinhas6, etFonteNormal});
        impressora.Escreve(8, 4, QStringLiteral("Termo de entrega tecnica"), nada);
        impressora.Escreve(8, 42, QString::number(saida), nada);
        impressora.Escreve(8, 71, numeroContrato, nada);
        impressora.Escreve(8, 88, cab.value(QStringLiteral("DATASAIDA")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                           nada);
        impressora.Escreve(10, 11, T(cab, "FK_CLIFOR") + QStringLiteral(" - ") + T(cab, "NOME"), nada);
        impressora.Escreve(10, 75,
                           QStringLiteral("Pag:") + T(entrega, "PAGINAGUIA") + QStringLiteral(" Lin: ") +
                               T(entrega, "LINHAGUIA") + QStringLiteral(" Col: ") + T(entrega, "COLUNAGUIA"),
                           nada);
        impressora.Escreve(11, 12, T(entrega, "LOCALENTREGA"), nada);
        impressora.Escreve(11, 63, T(entrega, "NOMECONTATO"), nada);
        // Phone and postal code go through KxFormatMaskText with the masks as written.
        impressora.Escreve(11, 82, KxFormatMaskText(QStringLiteral("(99) 9999-9999;0;"), T(entrega, "FONECONTATO")),
                           nada);
        impressora.Escreve(12, 13,
                           T(entrega, "ENDERECOENTREGA") + QStringLiteral(",") + T(entrega, "NUMEROENTREGA") +
                               QLatin1Char(' ') + T(entrega, "COMPLEMENTOENTREGA") + QLatin1Char(' ') +
                               T(entrega, "BAIRROENTREGA"),
                           nada);
        impressora.Escreve(13, 15, T(entrega, "PONTOREFERENCIA"), nada);
        impressora.Escreve(13, 48, T(entrega, "MUNICIPIOENTREGA"), nada);
        impressora.Escreve(13, 65, T(entrega, "UFENTREGA"), nada);
        impressora.Escreve(13, 88, KxFormatMaskText(QStringLiteral("!#####\\-###;0;"), T(entrega, "CEPENTREGA")),
                           nada);
        // This page's slice of the lines, so each line prints once.
        const int primeiro = pagina * porPagina;
        const int ultimo = std::min(int(linhas.size()), primeiro + porPagina);
        for (int i = primeiro; i < ultimo; ++i) {
            const int linha = PrimeiraLinhaItem + (i - primeiro);
            const saidaequipamento::TLinhaTermo& l = linhas.at(i);
            // Numbering runs on from page to page, since it comes from the line's place in the
            // whole list.
            impressora.Escreve(linha, 3, QString::number(i + 1), nada);
            impressora.Escreve(linha, 7, l.Quantidade, nada);
            impressora.Escreve(linha, 11, l.Descricao, nada);
            impressora.Escreve(linha, 78, l.Codigo, nada);
            impressora.Escreve(linha, 87, l.Leitura, nada);
        }
        // The footer texts go on the last page.
        if (pagina == paginas - 1) {
            if (!numeroNota.isEmpty())
                impressora.Escreve(45, 72, numeroNota, nada);
            impressora.Escreve(58, 60, obs, nada);
        }
        impressora.Imprime();
    }
    // Marks as printed every machine line of this exit, once all pages have gone to the printer.
    kxsql::Exec(conexao, QStringLiteral("UPDATE MANSAIDAEQUIPAMENTOITEM SET IMPRESSO = 1 WHERE FK_SAIDAEQUIPAMENTO = :S"),
                {{QStringLiteral("S"), saida}});
    return true;
}
