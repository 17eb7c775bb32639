/*
 * Drives one rental service order through three data sets: the order, its items and its preventive
 * checklist. All three are opened by the same key and edited in cache until Grava sends them in
 * one transaction. Field events fill the contract, client, delivery place, unit, stock place and
 * price, and item checks refuse through Recusa, which keeps the field to focus and throws. From a
 * stored order it also loads the checklist, explodes a product tree into items, builds a service
 * note from the billed items and raises a material requisition. In the other direction,
 * GeraItensOS copies served requisition items into an order.
 */
#include "manoslocacao.h"

#include "dmman.h"
#include "itemnotasaida.h"
#include "itempedidonota.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "movestoquedao.h"
#include "notasaida.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementohandle.h"
#include "precovenda.h"
#include "rm.h"
#include "rmitem.h"
#include "rmitemcusto.h"
#include "rmitemprogentrega.h"
#include "runtimesession.h"
#include "saidaequipamento.h"

#include <QDateTime>
#include <QSet>

#include <optional>

namespace manoslocacao {

// A field counts as empty when it is missing, null, blank or the empty date mask "  /  /    ".
bool Vazio(const TKxField* campo)
{
    return !campo || campo->IsNull() || campo->AsString().trimmed().isEmpty() ||
           campo->AsString() == QLatin1String("  /  /    ");
}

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

// An inactive data set never counts as editing.
bool Editando(const TKxDataSet* q)
{
    return q->Active() && (q->State() == dsEdit || q->State() == dsInsert);
}

TKxConnection* Conexao()
{
    return TKxConnection::GetDefault();
}

// Does the data set hold a row of that product?
bool TemProduto(TKxDataSet* q, const QString& produto)
{
    if (!q->Active())
        return false;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed() == produto)
            return true;
    }
    return false;
}

} // namespace manoslocacao


TManOSLocacao::TManOSLocacao(QObject* owner)
    : QObject(owner)
    , m_os(DmMan()->Cria(TdmMan::TConsulta::qManOS, this))
    , m_itens(DmMan()->Cria(TdmMan::TConsulta::qManOSItem, this))
    , m_prev(DmMan()->Cria(TdmMan::TConsulta::qManOSItemPrev, this))
    , m_classe(TEntidadeCustom::Create<TClassManOS>())
    , m_equipamento(TEntidadeCustom::Create<TClassEquipamento>())
{
    // The order class is pointed at the order data set from the start; Edita and Grava point it
    // again before validating.
    m_classe->SetValidQry(m_os);
}

TManOSLocacao::~TManOSLocacao() = default;

// Keeps the field the refusal is about before throwing. The message gets a leading '-' like the
// other errors raised here.
void TManOSLocacao::Recusa(const QString& mensagem, const QString& campo)
{
    m_campoRecusa = campo;
    throw EKxError(QLatin1Char('-') + mensagem);
}

QString TManOSLocacao::Texto(const char* campo) const
{
    // An inactive set, or an empty one not inserting, gives empty text, so field reads before Abre
    // or Novo never fail.
    if (!m_os->Active() || (m_os->IsEmpty() && m_os->State() != dsInsert))
        return QString();
    TKxField* f = m_os->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

TKxDecimal TManOSLocacao::Decimal(TKxDataSet* q, const char* campo) const
{
    TKxField* f = q->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsBCD() : TKxDecimal::FromInt(0);
}

qint64 TManOSLocacao::Chave() const
{
    // Gives 0 when no order is current. A new row being inserted gives whatever PK_OS holds at
    // that moment.
    if (!m_os->Active() || (m_os->IsEmpty() && m_os->State() != dsInsert))
        return 0;
    return m_os->FieldByName(QStringLiteral("PK_OS"))->AsLargeInt();
}

bool TManOSLocacao::EmEdicao() const
{
    return manoslocacao::Editando(m_os);
}

bool TManOSLocacao::Fechada() const
{
    // An order counts as closed when its closing date is filled, not blank and not the empty date
    // mask.
    return m_os->Active() && !m_os->IsEmpty() && !manoslocacao::Vazio(m_os->FindField(QStringLiteral("DATAFECHAMENTO")));
}

void TManOSLocacao::Abre(qint64 os)
{
    // All three sets reopen with the same key. Novo and Exclui reopen them with key -1.
    for (TKxDataSet* q : {m_os, m_itens, m_prev}) {
        q->Close();
        q->SetParamByName(QStringLiteral("PK_OS"), os);
        q->Open();
    }
}

void TManOSLocacao::Novo()
{
    // A new order starts as preventive ('P'), external ('E') with questionnaire 1. GrupoAlterado
    // may change its kind once the group becomes internal.
    Abre(-1);
    m_os->Append();
    m_os->FieldByName(QStringLiteral("TIPOOS"))->SetAsString(QStringLiteral("P"));
    m_os->FieldByName(QStringLiteral("OSINTERNAEXTERNA"))->SetAsString(QStringLiteral("E"));
    m_os->FieldByName(QStringLiteral("FK_QUESTIONARIO"))->SetAsLargeInt(1);
}

void TManOSLocacao::Edita()
{
    // Already editing does nothing. Otherwise the order class has to allow the change before the
    // set enters edit.
    if (EmEdicao())
        return;
    m_classe->SetValidQry(m_os);
    m_classe->ValidaAlteracao();
    m_os->Edit();
}

void TManOSLocacao::Cancela()
{
    // Detail sets first, then the order. Both the current edit and the cached changes are dropped,
    // and so are the machine class's pending changes.
    for (TKxDataSet* q : {m_itens, m_prev, m_os}) {
        if (manoslocacao::Editando(q))
            q->Cancel();
        if (q->Active())
            q->CancelUpdates();
    }
    m_equipamento->DescartaAlteracoes();
}

void TManOSLocacao::GrupoAlterado()
{
    // Only while inserting: an internal order ('I') turns kind 'C'.
    if (m_os->State() == dsInsert && Texto("OSINTERNAEXTERNA") == QLatin1String("I"))
        m_os->FieldByName(QStringLiteral("TIPOOS"))->SetAsString(QStringLiteral("C"));
}

void TManOSLocacao::BuscaUltimaSaidaEquipamento()
{
    const QString equipamento = Texto("FK_EQUIPAMENTO");
    // Needs a machine and an order in edit.
    if (equipamento.isEmpty() || !EmEdicao())
        return;
    // Reads the machine's exit items under contracts of kind 'C' in status 5 or 3, oldest first,
    // so the last row is the newest exit.
    const auto linhas = kxsql::Select(
        manoslocacao::Conexao(),
        QStringLiteral("Select CS.FK_Clifor,CS.PK_ContratoServico,LocalEntrega,TIPOCONTRATOSERVICO,"
                       "FK_STATUSCONTRATOSERVICO, sei.PK_SAIDAEQUIPAMENTOITEM  From ManSaidaEquipamentoItem SEI Join "
                       "ManSaidaEquipamento SE On (SE.PK_SaidaEquipamento = SEI.FK_SaidaEquipamento) Join "
                       "FatContratoServico CS On  (CS.PK_ContratoServico = SE.FK_ContratoServico) Where "
                       "FK_Equipamento = :E And TipoContratoServico = 'C' And FK_StatusContratoServico in (5,3) "
                       "Order By sei.PK_SAIDAEQUIPAMENTOITEM"),
        {{QStringLiteral("E"), equipamento}});
    TKxField* contrato = m_os->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"));
    TKxField* cliente = m_os->FieldByName(QStringLiteral("FK_CLIFOR"));
    TKxField* local = m_os->FieldByName(QStringLiteral("LOCALSERVICO"));
    // With no such exit, contract, client and delivery place are cleared rather than left from an
    // earlier machine.
    if (linhas.isEmpty()) {
        contrato->Clear();
        cliente->Clear();
        local->Clear();
        return;
    }
    const kxsql::TRow& ultima = linhas.last();
    cliente->SetAsLargeInt(kxsql::Key(ultima.value(0)));
    contrato->SetAsLargeInt(kxsql::Key(ultima.value(1)));
    local->SetAsString(kxsql::Text(ultima.value(2)).trimmed().left(50));
}

bool TManOSLocacao::ContratoAlterado()
{
    // Answers true only when the delivery place was written. A missing or non-positive contract
    // clears the client while editing and answers false.
    const qint64 contrato = Texto("FK_CONTRATOSERVICO").toLongLong();
    TKxField* cliente = m_os->FieldByName(QStringLiteral("FK_CLIFOR"));
    if (contrato <= 0) {
        if (EmEdicao())
            cliente->Clear();
        return false;
    }
    try {
        const auto dono = kxsql::Select(manoslocacao::Conexao(),
                                        QStringLiteral("SELECT FK_CLIFOR FROM FATCONTRATOSERVICO WHERE "
                                                       "PK_CONTRATOSERVICO = :C"),
                                        {{QStringLiteral("C"), contrato}});
        if (EmEdicao() && !dono.isEmpty())
            cliente->SetAsLargeInt(kxsql::Key(dono.first().value(0)));
        // The client bound here is the field's current value, just set from the contract's owner
        // while editing.
        const auto local = kxsql::Select(manoslocacao::Conexao(), TdmMan::Sql(TdmMan::TConsulta::qLocalServicoConfContrato),
                                         {{QStringLiteral("FK_CLIFOR"), kxsql::Key(cliente->Value())},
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

// ---------------------------------------------------------------------------
// Save

bool TManOSLocacao::AtualizaHorimetro()
{
    // Only a closing order is checked. The answer tells Grava whether to write the reading to the
    // machine.
    if (manoslocacao::Vazio(m_os->FindField(QStringLiteral("DATAFECHAMENTO"))))
        return false;
    const auto maquina = kxsql::Select(manoslocacao::Conexao(),
                                       QStringLiteral("SELECT CONTROLAHORIMETRO, HORIMETROATUAL FROM MANEQUIPAMENTO e "
                                                      " WHERE e.PK_EQUIPAMENTO = :E"),
                                       {{QStringLiteral("E"), Texto("FK_EQUIPAMENTO")}});
    // Only machines whose CONTROLAHORIMETRO is '1' take part.
    if (maquina.isEmpty() || kxsql::Text(maquina.first().value(0)).trimmed() != QLatin1String("1"))
        return false;
    const TKxDecimal leitura = Decimal(m_os, "QTDECONTROLE");
    // The reading must be positive and not below the machine's current one. With current 500, an
    // entry of 480 is refused and 500 is accepted.
    if (leitura.Sign() <= 0)
        Recusa(QStringLiteral("Informe o horimetro."), QStringLiteral("QTDECONTROLE"));
    if (leitura < manoslocacao::Decimal(maquina.first().value(1)))
        Recusa(QStringLiteral("Horimetro atual maior que o informado, Verifique."), QStringLiteral("QTDECONTROLE"));
    return true;
}

void TManOSLocacao::PostaPendentes()
{
    // A pending item is validated before it is posted; a pending checklist row is posted as it
    // stands.
    if (manoslocacao::Editando(m_itens)) {
        ValidaItem();
        m_itens->Post();
    }
    if (manoslocacao::Editando(m_prev))
        m_prev->Post();
}

// Each checklist row marked 'T' moves the machine's preventive item of that product to the order's
// reading plus its interval, with a null interval taken as 0. Reading 1300 with interval 250 gives
// 1550. Rows are matched by machine and product.
void TManOSLocacao::AtualizaProximaTrocaOS()
{
    const QString equipamento = Texto("FK_EQUIPAMENTO");
    const TKxDecimal leitura = Decimal(m_os, "QTDECONTROLE");
    for (m_prev->First(); !m_prev->Eof(); m_prev->Next()) {
        if (m_prev->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed() != QLatin1String("T"))
            continue;
        kxsql::Exec(manoslocacao::Conexao(),
                    QStringLiteral("UPDATE MANEQUIPAMENTOITEMPREV SET QTDEPROXIMATROCA = :L + "
                                   "COALESCE(QTDEPREVENTIVA, 0) WHERE FK_EQUIPAMENTO = :E AND FK_PRODUTO = :P"),
                    {{QStringLiteral("L"), QVariant::fromValue(leitura)},
                     {QStringLiteral("E"), equipamento},
                     {QStringLiteral("P"), m_prev->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed()}});
    }
}

void TManOSLocacao::Grava(const std::function<void()>& depoisOrdem)
{
    m_campoRecusa.clear();
    // Pending item and checklist edits are posted first, so their refusals come before the order
    // is touched.
    PostaPendentes();
    const bool fechando = !manoslocacao::Vazio(m_os->FindField(QStringLiteral("DATAFECHAMENTO")));
    // The meter is checked now and written with the order, never before it.
    const bool horimetro = AtualizaHorimetro();
    if (Texto("DESCRICAODEFEITO").isEmpty())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Descrição do Defeito\""), QStringLiteral("DESCRICAODEFEITO"));
    // The group name is set from the order's group before validation.
    m_classe->GrupoOS = Texto("OSINTERNAEXTERNA") == QLatin1String("I") ? QStringLiteral("INTERNA")
                                                                          : QStringLiteral("EXTERNA");
    m_classe->SetValidQry(m_os);
    m_classe->ClearErrors();
    // A failed validation marks no field; the order class's own text is the message.
    if (!m_classe->ValidateRecord()) {
        m_campoRecusa.clear();
        throw EKxError(QLatin1Char('-') + m_classe->ErrorText());
    }
    // The order is posted to the cache before the transaction opens.
    if (EmEdicao())
        m_os->Post();
    const QString equipamento = Texto("FK_EQUIPAMENTO");
    // Inside a caller's transaction (a requisition being served) the order
    // goes with it; otherwise it has one of its own.
    std::optional<TKxTransacao> tx;
    if (!manoslocacao::Conexao()->InTransaction())
        tx.emplace(manoslocacao::Conexao());
    try {
        // The order goes first, then items and checklist, then the callback, all in the same
        // transaction.
        m_os->ApplyChanges(false);
        m_itens->ApplyChanges(false);
        m_prev->ApplyChanges(false);
        if (depoisOrdem)
            depoisOrdem();
        if (horimetro)
            m_equipamento->AtualizaHorimetro(equipamento, Decimal(m_os, "QTDECONTROLE"));
        // Closing an internal preventive order sets the machine to the available situation.
        if (fechando && Texto("OSINTERNAEXTERNA") == QLatin1String("I") && Texto("TIPOOS") == QLatin1String("P"))
            m_equipamento->AlteraSituacao(equipamento, QString::fromLatin1(TClassEquipamento::SituacaoDisponivel));
        m_classe->AplicaAlteracoes();
        m_equipamento->AplicaAlteracoes();
        // The checklist moves the machine's next changes when the order closes
        // with its reading.
        if (fechando)
            AtualizaProximaTrocaOS();
        if (tx)
            tx->Commit();
    } catch (const EKxError&) {
        if (tx)
            tx->Rollback();
        m_equipamento->DescartaAlteracoes();
        throw;
    }
    // The machine's pending changes are dropped after success too, so the next save starts clean.
    m_equipamento->DescartaAlteracoes();
}

void TManOSLocacao::Exclui()
{
    const qint64 os = Chave();
    // A key of 0 or less means no stored order, so nothing happens.
    if (os <= 0)
        return;
    m_classe->SetValidQry(m_os);
    m_classe->ValidaExclusao(os);
    const QVariantMap p{{QStringLiteral("OS"), os}};
    TKxTransacao tx(manoslocacao::Conexao());
    try {
        // Dependent rows go first: the requisition links of the order's items, its note links, its
        // items and its checklist. The order itself follows.
        kxsql::Exec(manoslocacao::Conexao(),
                    QStringLiteral("DELETE FROM LINKRMITEMOSITEM WHERE FK_OSITEM IN (SELECT PK_OSITEM FROM MANOSITEM "
                                   "WHERE FK_OS = :OS)"),
                    p);
        kxsql::Exec(manoslocacao::Conexao(), QStringLiteral("DELETE FROM OSNOTALINK WHERE FK_OS = :OS"), p);
        kxsql::Exec(manoslocacao::Conexao(), QStringLiteral("DELETE FROM MANOSITEM WHERE FK_OS = :OS"), p);
        kxsql::Exec(manoslocacao::Conexao(), QStringLiteral("DELETE FROM MANOSITEMPREV WHERE FK_OS = :OS"), p);
        m_os->Delete();
        m_os->ApplyChanges(false);
        tx.Commit();
    } catch (const EKxError&) {
        // On failure everything rolls back and the order's cached delete is undone; on success the
        // sets reopen with key -1.
        tx.Rollback();
        m_os->CancelUpdates();
        throw;
    }
    Abre(-1);
}

// ---------------------------------------------------------------------------
// Preventive checklist

void TManOSLocacao::CarregaPreventiva()
{
    const QString equipamento = Texto("FK_EQUIPAMENTO");
    if (equipamento.isEmpty())
        return;
    // A pending checklist row is posted first, so the product scan sees it.
    if (manoslocacao::Editando(m_prev))
        m_prev->Post();
    const qint64 os = Chave();
    const auto itens = kxsql::Select(manoslocacao::Conexao(),
                                     QStringLiteral("SELECT PK_EQUIPAMENTOITEMPREV, FK_PRODUTO, ORDEM FROM "
                                                    "MANEQUIPAMENTOITEMPREV WHERE FK_EQUIPAMENTO = :E ORDER BY ORDEM"),
                                     {{QStringLiteral("E"), equipamento}});
    // Adds one checklist row per preventive item of the machine, in ORDEM order. Products already
    // on the checklist are skipped, so a second call adds nothing new.
    for (const kxsql::TRow& item : itens) {
        const QString produto = kxsql::Text(item.value(1)).trimmed();
        if (manoslocacao::TemProduto(m_prev, produto))
            continue;
        m_prev->Append();
        m_prev->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(os);
        m_prev->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(produto);
        m_prev->FieldByName(QStringLiteral("FK_EQUIPAMENTOITEMPREV"))->SetAsLargeInt(kxsql::Key(item.value(0)));
        if (!item.value(2).isNull())
            m_prev->FieldByName(QStringLiteral("ORDEM"))->SetValue(item.value(2));
        m_prev->Post();
    }
}

// ---------------------------------------------------------------------------
// Items

qint64 TManOSLocacao::TabelaPreco()
{
    // An order of kind 'A' prices by the client's table, and any other kind by its contract's
    // table. A missing row gives 0.
    if (Texto("TIPOOS") == QLatin1String("A")) {
        const auto cliente = kxsql::Select(manoslocacao::Conexao(),
                                           QStringLiteral("SELECT FK_TABPRECO FROM ALLCLIFOR WHERE PK_CLIFOR = :C"),
                                           {{QStringLiteral("C"), Texto("FK_CLIFOR").toLongLong()}});
        return cliente.isEmpty() ? 0 : kxsql::Key(cliente.first().value(0));
    }
    const auto contrato = kxsql::Select(manoslocacao::Conexao(),
                                        QStringLiteral("SELECT FK_TABPRECO FROM FATCONTRATOSERVICO WHERE "
                                                       "PK_CONTRATOSERVICO = :C"),
                                        {{QStringLiteral("C"), Texto("FK_CONTRATOSERVICO").toLongLong()}});
    return contrato.isEmpty() ? 0 : kxsql::Key(contrato.first().value(0));
}

void TManOSLocacao::NovoItem()
{
    // Items can be added only while the order is in edit.
    if (!manoslocacao::Editando(m_os))
        Recusa(QStringLiteral("Ordem de Serviço não está em edição."));
    // The item being edited is posted without ValidaItem before a new one is appended.
    if (manoslocacao::Editando(m_itens))
        m_itens->Post();
    m_itens->Append();
    m_itens->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(Chave());
    // New items start with FATURAR '0', so GeraNotaServico skips them until they are flagged.
    m_itens->FieldByName(QStringLiteral("FATURAR"))->SetAsString(QStringLiteral("0"));
}

void TManOSLocacao::ProdutoDoItem()
{
    m_campoRecusa.clear();
    if (!manoslocacao::Editando(m_itens))
        return;
    const QString produto = m_itens->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
    if (produto.isEmpty())
        return;
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    const auto locais = kxsql::Select(
        manoslocacao::Conexao(),
        QStringLiteral("SELECT A.PK_LOCALESTOQUE, A.DESCRICAO, A.FK_EMPRESAS,B.FK_PRODUTO, B.ESTOQUEDEFAULT  FROM "
                       "FATLOCALESTOQUE  A, FATPRODLOCALEST B WHERE B.FK_PRODUTO = :P AND A.PK_LOCALESTOQUE = "
                       "B.FK_LOCALESTOQUE AND A.FK_EMPRESAS = :E ORDER BY B.ESTOQUEDEFAULT DESC"),
        {{QStringLiteral("P"), produto}, {QStringLiteral("E"), empresa}});
    // Requires a stock place of the product in the session company. Because of the ESTOQUEDEFAULT
    // DESC ordering, the first row is the one with the highest mark.
    if (locais.isEmpty())
        Recusa(QStringLiteral("Local de estoque não cadastrado para este produto !!!"), QStringLiteral("FK_PRODUTO"));
    const qint64 local = kxsql::Key(locais.first().value(0));
    const auto unidade = kxsql::Select(manoslocacao::Conexao(),
                                       QStringLiteral("SELECT FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                       {{QStringLiteral("P"), produto}});
    TKxField* un = m_itens->FieldByName(QStringLiteral("FK_UNIDADEFISICA"));
    // A product with no stock unit clears the item's unit.
    if (unidade.isEmpty() || unidade.first().value(0).isNull())
        un->Clear();
    else
        un->SetAsString(kxsql::Text(unidade.first().value(0)).trimmed());
    if (local >= 1)
        m_itens->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);

    // A quantity of zero or less is priced as 1.
    TKxDecimal quantidade = Decimal(m_itens, "QUANTIDADE");
    if (quantidade.Sign() <= 0)
        quantidade = TKxDecimal::FromInt(1);
    const int cliente = int(Texto("FK_CLIFOR").toLongLong());
    const QDate hoje = manoslocacao::Conexao()->DATETIME().date();
    TKxDecimal preco = CalculaPrecoVenda(manoslocacao::Conexao(), cliente, produto, int(TabelaPreco()), hoje, quantidade, 0);
    // When the price is not positive and the order has no contract, the company preference's table
    // is tried. An order with a contract keeps the price it got.
    if (preco.Sign() <= 0 && Texto("FK_CONTRATOSERVICO").toLongLong() <= 0) {
        const auto preferencia = kxsql::Select(manoslocacao::Conexao(),
                                               QStringLiteral("SELECT FK_TABPRECO FROM FATPREFERENCIA WHERE "
                                                              "PK_PREFERENCIA = :E"),
                                               {{QStringLiteral("E"), empresa}});
        const qint64 tabela = preferencia.isEmpty() ? 0 : kxsql::Key(preferencia.first().value(0));
        preco = CalculaPrecoVenda(manoslocacao::Conexao(), cliente, produto, int(tabela), hoje, quantidade, 0);
    }
    m_itens->FieldByName(QStringLiteral("PRUNITARIOREAL"))->SetAsBCD(preco.Rescaled(4));
    PrecoDoItem();
}

void TManOSLocacao::QuantidadeDoItem()
{
    m_campoRecusa.clear();
    if (!manoslocacao::Editando(m_itens))
        return;
    // Product and quantity are validated one at a time, each refusing with its own field, before
    // the total is recomputed.
    ValidaItem(QStringLiteral("FK_PRODUTO"));
    ValidaItem(QStringLiteral("QUANTIDADE"));
    PrecoDoItem();
}

void TManOSLocacao::PrecoDoItem()
{
    if (!manoslocacao::Editando(m_itens))
        return;
    // Example: quantity 3 at 12.5 gives a total of 37.5, kept to four places.
    const TKxDecimal total = Decimal(m_itens, "QUANTIDADE") * Decimal(m_itens, "PRUNITARIOREAL");
    m_itens->FieldByName(QStringLiteral("TOTALITEM"))->SetAsBCD(total.Rescaled(4));
}

void TManOSLocacao::ValidaItem(const QString& campo)
{
    m_campoRecusa.clear();
    // An empty field name checks all five fields in order and refuses at the first failure. A
    // given name checks only that field, ignoring case.
    auto verifica = [&](const char* nome) { return campo.isEmpty() || campo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0; };
    auto texto = [&](const char* nome) {
        TKxField* f = m_itens->FieldByName(QString::fromLatin1(nome));
        return f->IsNull() ? QString() : f->AsString().trimmed();
    };
    if (verifica("FK_PRODUTO") && texto("FK_PRODUTO").isEmpty())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Código do Produto\" !"), QStringLiteral("FK_PRODUTO"));
    if (verifica("QUANTIDADE") && Decimal(m_itens, "QUANTIDADE").Sign() <= 0)
        Recusa(QStringLiteral("Obrigatório informar o campo \"Quantidade\" !"), QStringLiteral("QUANTIDADE"));
    if (verifica("PRUNITARIOREAL") && Decimal(m_itens, "PRUNITARIOREAL").Sign() <= 0)
        Recusa(QStringLiteral("Obrigatório informar o campo \"Preço Unitário\" !"), QStringLiteral("PRUNITARIOREAL"));
    if (verifica("FK_UNIDADEFISICA") && texto("FK_UNIDADEFISICA").isEmpty())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Unidade Física\" !"), QStringLiteral("FK_UNIDADEFISICA"));
    // The stock place has to be a positive key.
    if (verifica("FK_LOCALESTOQUE") && texto("FK_LOCALESTOQUE").toLongLong() <= 0)
        Recusa(QStringLiteral("Obrigatório informar o campo \"Local Estoque\" !"), QStringLiteral("FK_LOCALESTOQUE"));
}

void TManOSLocacao::GravaItem()
{
    if (!manoslocacao::Editando(m_itens))
        return;
    ValidaItem();
    PrecoDoItem();
    m_itens->Post();
}

QVector<TManOSLocacao::TLinhaArvore> TManOSLocacao::ExplodeArvore(const QString& produto)
{
    QVector<TLinhaArvore> lista;
    QStringList caminho{produto.trimmed()};
    // Walks the product tree depth-first. Rows are numbered in visit order. Each quantity is the
    // child's quantity per parent times the parent's cumulative quantity, kept to four places.
    // Example: A needs 2 B and B needs 3 C gives B 2, then C 6.
    std::function<void(const QString&, const TKxDecimal&)> explode = [&](const QString& pai, const TKxDecimal& mult) {
        std::unique_ptr<TKxDataSet> filhos = TMovEstoqueDAO::ArvoreProduto(pai);
        for (filhos->First(); !filhos->Eof(); filhos->Next()) {
            const QString filho = filhos->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed();
            // A tree that leads back to one of its own parents would never end.
            if (filho.isEmpty() || caminho.contains(filho))
                continue;
            TLinhaArvore linha;
            linha.Seq = int(lista.size()) + 1;
            linha.Produto = filho;
            linha.Quantidade = (filhos->FieldByName(QStringLiteral("QUANTIDADE"))->AsBCD() * mult).Rescaled(4);
            lista.append(linha);
            caminho.append(filho);
            explode(filho, linha.Quantidade);
            // Removing the child after its subtree lets the same product appear in another branch.
            caminho.removeLast();
        }
    };
    explode(produto.trimmed(), TKxDecimal::FromInt(1));
    return lista;
}

bool TManOSLocacao::IncluiItensArvore(const QString& produto)
{
    const QVector<TLinhaArvore> lista = ExplodeArvore(produto);
    // A product without children adds nothing and answers false.
    if (lista.isEmpty())
        return false;
    // The item being edited is discarded before the tree's items are added.
    if (manoslocacao::Editando(m_itens))
        m_itens->Cancel();
    for (const TLinhaArvore& linha : lista) {
        // Products already on the order are skipped, including ones added earlier in this loop.
        if (manoslocacao::TemProduto(m_itens, linha.Produto))
            continue;
        // Each item goes through the same steps as on screen: the product fills unit, stock place
        // and price, and the quantity is validated and totalled. NovoItem refuses when the order
        // is not in edit.
        NovoItem();
        m_itens->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(linha.Produto);
        ProdutoDoItem();
        m_itens->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsBCD(linha.Quantidade);
        QuantidadeDoItem();
        m_itens->Post();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Note

bool TManOSLocacao::NotaAtiva(qint64 os)
{
    // True when the order is linked to a note whose status is neither 4 nor 10. A null status
    // counts as 0, so such a note still counts as active.
    return !kxsql::Select(manoslocacao::Conexao(),
                          QStringLiteral("SELECT FIRST 1 L.FK_PEDIDONOTA FROM OSNOTALINK L JOIN NOTASAIDA NS ON "
                                         "(NS.PK_PEDIDONOTA = L.FK_PEDIDONOTA) WHERE L.FK_OS = :OS AND "
                                         "COALESCE(NS.FK_NOTASAIDASTATUS, 0) NOT IN (4, 10)"),
                          {{QStringLiteral("OS"), os}})
                .isEmpty();
}

std::unique_ptr<TNotaSaida> TManOSLocacao::GeraNotaServico()
{
    m_campoRecusa.clear();
    // Only a closed order can be billed.
    if (!Fechada())
        Recusa(QStringLiteral("Para Gerar Nota feche a O.S."));
    const qint64 os = Chave();
    // Each note bills every flagged item: a second one would bill them twice.
    if (NotaAtiva(os))
        Recusa(QStringLiteral("Já existe nota gerada para esta O.S.; para gerar outra cancele a anterior."));
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    const qint64 cliente = Texto("FK_CLIFOR").toLongLong();
    std::unique_ptr<TPedidoNotaComplemento> complemento =
        TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(empresa, cliente, QStringLiteral("SERVICO"));
    const bool temComplemento = complemento && complemento->Active() && !complemento->IsEmpty();
    // Missing complement values read as 0 or empty text, and such values leave the note's field
    // unset.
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

    auto nota = std::make_unique<TNotaSaida>();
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
    nota->SetFieldAsString(TNota::viaTransport, QStringLiteral("1"));
    if (operacao > 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_operNota, operacao);
    // The emission date is the closing date at midnight; the hour comes from the closing hour.
    nota->SetFieldAsDateTime(TNota::dataEmissao,
                             QDateTime(m_os->FieldByName(QStringLiteral("DATAFECHAMENTO"))->AsDate(), QTime(0, 0)));
    nota->SetFieldAsString(TNota::horaEmissao, Texto("HORAFECHAMENTO"));
    // The party's default billing address with the lowest key becomes the delivery address;
    // without one the field stays unset.
    const auto endereco = kxsql::Select(manoslocacao::Conexao(),
                                        QStringLiteral(" Select PK_EndCliFor From AllEndCliFor Where FK_CliFor = :C "
                                                       "and Faturamento = '1' and EndDefault = '1' Order By "
                                                       "PK_EndCliFor"),
                                        {{QStringLiteral("C"), cliente}});
    if (!endereco.isEmpty())
        nota->SetFieldAsInteger(TNotaSaida::fk_endEntrega, kxsql::Key(endereco.first().value(0)));
    const QDateTime agora = manoslocacao::Conexao()->DATETIME();
    nota->SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(agora.date(), QTime(0, 0)));
    nota->SetFieldAsString(TPedidoNota::horaGeracao, agora.time().toString(QStringLiteral("HH:mm:ss")));
    nota->SetFieldAsString(TPedidoNota::tipoFrete, QStringLiteral("1"));
    if (const qint64 cond = compInt(TPedidoNotaComplemento::fk_condPagto); cond > 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, cond);

    TItemNotaSaida* itens = nota->GetItems();
    // Only items with FATURAR '1' are billed.
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
        if (m_itens->FieldByName(QStringLiteral("FATURAR"))->AsString().trimmed() != QLatin1String("1"))
            continue;
        const QString produto = m_itens->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
        const auto p = kxsql::Select(manoslocacao::Conexao(),
                                     QStringLiteral("SELECT DESCRICAO, FK_CLASFISCAL FROM FATPRODUTO WHERE "
                                                    "PK_PRODUTO = :P"),
                                     {{QStringLiteral("P"), produto}});
        const QString descricao = p.isEmpty() ? QString() : kxsql::Text(p.first().value(0)).trimmed();
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::consumo, QStringLiteral("0"));
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, produto);
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Decimal(m_itens, "PRUNITARIOREAL"));
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, Decimal(m_itens, "QUANTIDADE"));
        if (operacao > 0)
            itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, operacao);
        if (!macro.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_macro, macro);
        if (operFisica > 0)
            itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, operFisica);
        itens->SetFieldAsString(TItemPedidoNota::descricao, descricao);
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, descricao.left(120));
        if (const QString un = m_itens->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->AsString().trimmed();
            !un.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, un);
        itens->SetFieldDecimal(TItemPedidoNota::pesoBrutoTotal, TKxDecimal::FromInt(0));
        itens->SetFieldDecimal(TItemPedidoNota::pesoLiquidoTotal, TKxDecimal::FromInt(0));
        // The fiscal class is set only when the product has a positive one.
        if (const qint64 clas = p.isEmpty() ? 0 : kxsql::Key(p.first().value(1)); clas > 0)
            itens->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, clas);
        itens->Post();
    }
    // Handed to the outgoing-note screen for completion, not stored here.
    nota->setProperty("Parametro", 2);
    // The note is built in memory and not applied; the caller owns it.
    return nota;
}

bool TManOSLocacao::LigaNota(TNotaSaida* nota)
{
    // Links only when TSaidaEquipamento::NotaGravada accepts the note, answering false otherwise.
    // The link's key comes from a sequence.
    if (!TSaidaEquipamento::NotaGravada(nota))
        return false;
    kxsql::Exec(manoslocacao::Conexao(),
                QStringLiteral("INSERT INTO OSNOTALINK (PK_OSNOTALINK, FK_OS, FK_PEDIDONOTA) VALUES (NEXT VALUE FOR "
                               "OSNOTALINK, :OS, :N)"),
                {{QStringLiteral("OS"), Chave()}, {QStringLiteral("N"), nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)}});
    return true;
}

// ---------------------------------------------------------------------------
// Requisition

qint64 TManOSLocacao::FinalidadeRequisicao()
{
    // Takes the purpose with the lowest key and refuses when none exists.
    const auto linhas = kxsql::Select(manoslocacao::Conexao(), QStringLiteral("Select First 1 PK_RMFINALIDADE from RmFinalidade "
                                                                "Order By PK_RMFINALIDADE"));
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Não existe uma finalidade cadastrada."));
    return kxsql::Key(linhas.first().value(0));
}

bool TManOSLocacao::GeraRequisicaoMaterial(qint64 centroCusto, qint64 finalidade)
{
    m_campoRecusa.clear();
    // A cost centre is required before anything is built.
    if (centroCusto <= 0)
        Recusa(QStringLiteral("Para gerar Requisição de Material é obrigatório informar o Centro de Custo."));
    const qint64 os = Chave();
    // The links name stored items only.
    if (os <= 0 || EmEdicao() || manoslocacao::Editando(m_itens) || m_itens->ChangeCount() > 0)
        Recusa(QStringLiteral("Grave a Ordem de Serviço antes de gerar a Requisição."));
    // The cost centre goes either on the header or on each item's cost row, never both.
    const bool porItem = TRmItem::CentroCustoPorItem();
    const qint64 proposito = finalidade > 0 ? finalidade : FinalidadeRequisicao();
    // The requisition date and the planned delivery use the local clock, not the connection's.
    const QDateTime agora = QDateTime::currentDateTime();

    TRm rm;
    rm.LoadByPk(-1);
    rm.Append();
    rm.SetFieldAsInteger(TRm::fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
    rm.SetFieldAsDateTime(TRm::data, agora);
    rm.SetFieldAsString(TRm::solicitante, RunTimeSession()->GetERPInfo()->NomeCooperador.left(60));
    rm.SetFieldAsInteger(TRm::fk_RmStatus, TRm::StatusAberta);
    // A closed order gives the requisition its closing date as approval date.
    if (Fechada())
        rm.SetFieldAsDateTime(TRm::dataaprovacao,
                              QDateTime(m_os->FieldByName(QStringLiteral("DATAFECHAMENTO"))->AsDate(), QTime(0, 0)));
    if (!porItem)
        rm.SetFieldAsInteger(TRm::fk_centrocusto, centroCusto);
    rm.SetFieldAsInteger(TRm::fk_rmfinalidade, proposito);
    rm.SetFieldAsInteger(TRm::fk_Os, os);

    QVector<QPair<qint64, qint64>> ligacoes; // order item, requisition item
    TRmItem* itens = rm.Itens();
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
        const qint64 osItem = m_itens->FieldByName(QStringLiteral("PK_OSITEM"))->AsLargeInt();
        // An item already linked to a requisition whose status is not 7 is skipped, with a null
        // status counted as 0. A repeated call therefore adds only new items.
        const bool requisitado =
            !kxsql::Select(manoslocacao::Conexao(),
                           QStringLiteral("SELECT FIRST 1 1 FROM LINKRMITEMOSITEM L JOIN RMITEM I ON (I.PK_RMITEM = "
                                          "L.FK_RMITEM) JOIN RM R ON (R.PK_RM = I.FK_RM) WHERE L.FK_OSITEM = :I AND "
                                          "COALESCE(R.FK_RMSTATUS, 0) <> 7"),
                           {{QStringLiteral("I"), osItem}})
                 .isEmpty();
        if (requisitado)
            continue;
        const TKxDecimal quantidade = Decimal(m_itens, "QUANTIDADE");
        itens->Append();
        itens->SetFieldAsString(TRmItem::fk_produto, m_itens->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed());
        itens->SetFieldAsString(TRmItem::fk_unidadefisica,
                                m_itens->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->AsString().trimmed());
        itens->SetFieldDecimal(TRmItem::quantidade, quantidade);
        itens->SetFieldAsInteger(TRmItem::fk_RmItemStatus, 1);
        TRmItemProgEntrega* entrega = itens->Entrega();
        entrega->Append();
        entrega->SetFieldAsDateTime(TRmItemProgEntrega::DataPrevEntregue, agora);
        entrega->SetFieldDecimal(TRmItemProgEntrega::Quantidade, quantidade);
        entrega->Post();
        if (porItem) {
            TRmItemCusto* custo = itens->Custo();
            custo->Append();
            custo->SetFieldAsInteger(TRmItemCusto::fk_CentroCusto, centroCusto);
            // The cost row takes its quantity back from the requisition item.
            custo->SetFieldDecimal(TRmItemCusto::Quantidade, itens->GetFieldAsDecimal(TRmItem::quantidade));
            custo->Post();
        }
        itens->Post();
        ligacoes.append({osItem, itens->GetFieldAsLargeInt(TRmItem::pk_rmitem)});
    }
    // With no new item the header is cancelled and the answer is false.
    if (ligacoes.isEmpty()) {
        rm.Cancel();
        return false;
    }
    rm.Post();
    // The transaction opens after the header is posted to the cache. The requisition and its links
    // are committed together.
    TKxTransacao tx(manoslocacao::Conexao());
    rm.ApplyUpdates(0);
    for (const auto& ligacao : std::as_const(ligacoes))
        kxsql::Exec(manoslocacao::Conexao(),
                    QStringLiteral("INSERT INTO LINKRMITEMOSITEM (PK_LINKRMITEMOSITEM, FK_OSITEM, FK_RMITEM) VALUES "
                                   "(NEXT VALUE FOR LINKRMITEMOSITEM, :O, :R)"),
                    {{QStringLiteral("O"), ligacao.first}, {QStringLiteral("R"), ligacao.second}});
    tx.Commit();
    return true;
}

void TManOSLocacao::GeraItensOS(qint64 rm)
{
    TRm requisicao;
    // A missing requisition, or one without an order, is ignored.
    if (!requisicao.LoadByPk(rm) || requisicao.IsEmpty())
        return;
    const qint64 chave = requisicao.GetFieldAsLargeInt(TRm::fk_Os);
    if (chave <= 0)
        return;
    // A separate instance, so the caller's open order and its data sets stay untouched.
    TManOSLocacao os;
    os.Abre(chave);
    if (os.Chave() <= 0)
        return;
    os.Edita();
    QSet<QString> produtos;
    TKxDataSet* itens = os.Itens();
    for (itens->First(); !itens->Eof(); itens->Next())
        produtos.insert(itens->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed().toUpper());
    QVector<QPair<qint64, qint64>> ligacoes; // order item, requisition item
    TRmItem* rmItens = requisicao.Itens();
    for (rmItens->First(); !rmItens->Eof(); rmItens->Next()) {
        const TKxDecimal atendida = rmItens->GetFieldAsDecimal(TRmItem::quantAtendida);
        const QString produto = rmItens->GetFieldAsString(TRmItem::fk_produto).trimmed();
        // Items served zero or less are skipped. So are products already on the order or copied
        // earlier in this loop, compared uppercase.
        if (atendida.Sign() <= 0 || produtos.contains(produto.toUpper()))
            continue;
        produtos.insert(produto.toUpper());
        // Each copied item goes through the same steps as on screen, with the served quantity kept
        // to four places.
        os.NovoItem();
        itens->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(produto);
        os.ProdutoDoItem();
        itens->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsBCD(atendida.Rescaled(4));
        os.QuantidadeDoItem();
        itens->Post();
        // The pair keeps the order item key read right after Post, for the link written once the
        // order is saved.
        ligacoes.append({itens->FieldByName(QStringLiteral("PK_OSITEM"))->AsLargeInt(),
                         rmItens->GetFieldAsLargeInt(TRmItem::pk_rmitem)});
    }
    // With nothing copied the edit is cancelled and nothing is saved.
    if (ligacoes.isEmpty()) {
        os.Cancela();
        return;
    }
    os.Grava();
    // The links are written after Grava, one per copied item.
    for (const auto& ligacao : std::as_const(ligacoes))
        kxsql::Exec(manoslocacao::Conexao(),
                    QStringLiteral("INSERT INTO LINKRMITEMOSITEM (PK_LINKRMITEMOSITEM, FK_OSITEM, FK_RMITEM) VALUES "
                                   "(NEXT VALUE FOR LINKRMITEMOSITEM, :O, :R)"),
                    {{QStringLiteral("O"), ligacao.first}, {QStringLiteral("R"), ligacao.second}});
}

QString TManOSLocacao::SqlRequisicoesDaOS()
{
    // Lists the requisitions reached through the links of the order's items, each once, by key.
    return QStringLiteral("SELECT DISTINCT R.PK_RM, R.SOLICITANTE, R.DATA FROM MANOSITEM OI JOIN LINKRMITEMOSITEM L ON "
                          "(L.FK_OSITEM = OI.PK_OSITEM) JOIN RMITEM I ON (I.PK_RMITEM = L.FK_RMITEM) JOIN RM R ON "
                          "(R.PK_RM = I.FK_RM) WHERE OI.FK_OS = :PK_OS ORDER BY R.PK_RM");
}

QString TManOSLocacao::SqlLocaisServico()
{
    // The contracts valid on the date: begun on or before it, and ending on
    // or after it or open-ended.
    return QStringLiteral(
        "SELECT PK_CONTRATOSERVICO, FK_EMPRESAS, FK_CLIFOR,\r\n       LOCALENTREGA, DATAINICIOVALIDADE, "
        "DATAFINALVALIDADE\r\nFROM FATCONTRATOSERVICO\r\nWHERE (DATAINICIOVALIDADE <= :PDATAINICIOVALIDADE AND "
        "(DATAFINALVALIDADE >= :PDATAFINALVALIDADE OR DATAFINALVALIDADE IS NULL))\r\n       AND FK_CLIFOR "
        "=:FK_CLIFOR\r\nGROUP BY PK_CONTRATOSERVICO, FK_EMPRESAS, FK_CLIFOR,\r\n         LOCALENTREGA, "
        "DATAINICIOVALIDADE, DATAFINALVALIDADE\r\nORDER BY PK_CONTRATOSERVICO");
}

QString TManOSLocacao::SqlEnderecos()
{
    // Lists every address of the party with its usage flags.
    return QStringLiteral("SELECT PK_ENDCLIFOR,\r\n       ENDDEFAULT,\r\n       COMERCIAL,\r\n       FATURAMENTO,\r\n"
                          "       ENTREGA,\r\n       COBRANCA,\r\n       ENDERECO,\r\n       COMPLEMENTO,\r\n       "
                          "BAIRRO,\r\n       CEP,\r\n       FK_UF\r\n FROM ALLENDCLIFOR\r\nWHERE FK_CLIFOR = :FK_CLIFOR");
}
