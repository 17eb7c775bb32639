#include "pedidosaidahandle.h"

#include "itemprogramacaentregadao.h"
#include "pedidosaidaprogramacao.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "itemnota.h"
#include "itempedidosaida.h"
#include "itemprogentreganotalink.h"
#include "itemprogramacaoentrega.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace pedidosaidaprogramacao {

// The delivery date the order's schedule already holds: its first row's
// planned date, over the rows of every item (the item being posted cannot
// move, so the rows are read without the item's range). Invalid when none.
QDate PrimeiraDataDoPedido(TItemProgramacaoEntrega* programacao, const QVariant& itemAtual)
{
    if (!programacao->Active())
        return {};
    TKxDataSet* dados = programacao->GetInternalDataSet();
    const int coluna = dados->FieldByName(QStringLiteral("DATAPREVENTREGA"))->Index();
    QDate data;
    dados->CancelRange();
    try {
        for (int linha = 0; linha < dados->RecordCount() && !data.isValid(); ++linha) {
            const QVariant valor = dados->ValueAt(linha, coluna);
            if (!valor.isNull())
                data = valor.toDate();
        }
    } catch (...) {
        dados->SetRange({itemAtual}, {itemAtual});
        throw;
    }
    dados->SetRange({itemAtual}, {itemAtual});
    return data;
}

// Whether the object and its children hold no change of their own: neither
// a row being edited nor one changed, added or removed and not yet saved.
bool SemAlteracoes(TBusiness& raiz)
{
    QVector<TBusiness*> pendentes{&raiz};
    while (!pendentes.isEmpty()) {
        TBusiness* objeto = pendentes.takeLast();
        if (objeto->Active() && (objeto->IsEditing() || objeto->GetInternalDataSet()->ChangeCount() > 0))
            return false;
        TBusinessDSInfoList* tabelas = objeto->DSInfos();
        for (int i = 0; i < tabelas->Count(); ++i) {
            const TKxDataSet* dados = tabelas->Item(i)->DataSet();
            if (dados->Active() && dados->ChangeCount() > 0)
                return false;
        }
        for (QObject* filho : objeto->children())
            if (auto* business = qobject_cast<TBusiness*>(filho); business && business->IsChild())
                pendentes << business;
    }
    return true;
}

// The signature's statement: each query a sales order object runs for its
// tables, as "SELECT T1.* FROM ...", turned into the versions of the same
// rows, with the order's key as its only parameter, once per table. Built
// from an order opened without rows; empty when one of its queries has
// another form or the server cannot answer the statement.
struct TSqlAssinatura {
    QString Texto;
    int Parametros = 0;
};

QVector<QPair<int, qint64>> Versoes(const TSqlAssinatura& sql, qint64 pedido)
{
    QVector<QPair<int, qint64>> versoes;
    TKxConnection* conexao = GetDefaultConnection();
    conexao->RunInTransaction(
        [&](TFbTransaction& transacao) {
            TFbDatabase& banco = conexao->Database();
            std::unique_ptr<TFbStatement> comando = banco.TakeStatement(sql.Texto, transacao);
            for (int i = 0; i < sql.Parametros; ++i)
                comando->SetParam(i, pedido);
            comando->Execute();
            while (comando->Fetch())
                versoes.append({comando->Value(0).toInt(), comando->Value(1).toLongLong()});
            banco.KeepStatement(std::move(comando));
        },
        !conexao->InTransaction());
    return versoes;
}

// One table's query of the signature: its position, its text ("SELECT
// position, version FROM ...") and, when it has the common form of a child
// table (its rows joined to the parent's by one key, the rest of the query
// naming only the parent and above), the parts that let it share the walk
// to the parent with its siblings.
struct TParteAssinatura {
    int Posicao = 0;
    QString Texto;
    QString Tabela;
    QString Chave;      // the child's column the parent's is matched with
    QString Caminho;    // the join to the parent and all after it
};

TParteAssinatura ParteAssinatura(int posicao, const QString& resto)
{
    // "CHILD T1 RIGHT JOIN PARENT T2 ON ( T2.COLUMN= T1.COLUMN) ... AND T1.KEY IS NOT NULL"
    static const QRegularExpression filha(
        QStringLiteral("^\\s*(\\w+)\\s+T1\\s+"
                       "(RIGHT\\s+JOIN\\s+\\w+\\s+T2\\s+ON\\s*\\(\\s*T2\\.\\w+\\s*=\\s*)T1\\.(\\w+)"
                       "(\\s*\\).*)\\s+AND\\s+T1\\.\\w+\\s+IS\\s+NOT\\s+NULL\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression t1(QStringLiteral("\\bT1\\."), QRegularExpression::CaseInsensitiveOption);
    TParteAssinatura parte;
    parte.Posicao = posicao;
    parte.Texto = QStringLiteral("SELECT %1, T1.RDB$RECORD_VERSION FROM ").arg(posicao) + resto;
    const QRegularExpressionMatch m = filha.match(resto);
    if (m.hasMatch() && !m.captured(4).contains(t1)) {
        parte.Tabela = m.captured(1);
        parte.Chave = m.captured(3);
        parte.Caminho = m.captured(2) + QStringLiteral("T1.CHAVE") + m.captured(4);
    }
    return parte;
}

// Child tables of the same parent, reached the same way, share one walk to
// their parent's rows: a union of the children, each row with its table's
// position, matched once per parent row. The same rows, the same versions.
QString UneIrmas(const QVector<TParteAssinatura>& partes)
{
    QStringList saida;
    QVector<bool> usada(partes.size(), false);
    for (int i = 0; i < partes.size(); ++i) {
        if (usada[i])
            continue;
        const TParteAssinatura& parte = partes[i];
        QVector<int> irmas{i};
        if (!parte.Caminho.isEmpty())
            for (int j = i + 1; j < partes.size(); ++j)
                if (!usada[j] && partes[j].Caminho == parte.Caminho)
                    irmas << j;
        if (irmas.size() == 1) {
            saida << parte.Texto;
            continue;
        }
        QStringList uniao;
        for (const int j : std::as_const(irmas)) {
            usada[j] = true;
            uniao << QStringLiteral("SELECT %1 AS TABELA, %2 AS CHAVE, RDB$RECORD_VERSION AS VERSAO FROM %3")
                         .arg(partes[j].Posicao)
                         .arg(partes[j].Chave, partes[j].Tabela);
        }
        saida << QStringLiteral("SELECT T1.TABELA, T1.VERSAO FROM (") + uniao.join(QStringLiteral(" UNION ALL "))
                + QStringLiteral(") T1 ") + parte.Caminho + QStringLiteral(" AND T1.TABELA IS NOT NULL");
    }
    return saida.join(QStringLiteral(" UNION ALL "));
}

// The statement from its text; empty when the server cannot answer it.
TSqlAssinatura Prepara(const QString& texto)
{
    QStringList nomes;
    TSqlAssinatura sql;
    sql.Texto = FbReplaceNamedParams(texto, &nomes);
    sql.Parametros = int(nomes.size());
    if (nomes.count(QStringLiteral("PKVALUE")) != nomes.size())
        return {};
    try {
        Versoes(sql, -1);
    } catch (const EKxError&) {
        return {};
    }
    return sql;
}

TSqlAssinatura SqlAssinatura()
{
    static const QRegularExpression cabeca(QStringLiteral("^\\s*SELECT\\s+T1\\.\\*\\s+FROM\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    TPedidoSaida modelo;
    modelo.LoadNew();
    QVector<TParteAssinatura> partes;
    QVector<TBusiness*> pendentes{&modelo};
    while (!pendentes.isEmpty()) {
        TBusiness* objeto = pendentes.takeLast();
        TBusinessDSInfoList* tabelas = objeto->DSInfos();
        for (int i = 0; i < tabelas->Count(); ++i) {
            const TKxDataSet* dados = tabelas->Item(i)->DataSet();
            const QString sql = dados->CommandText();
            const QRegularExpressionMatch inicio = cabeca.match(sql);
            if (!inicio.hasMatch() || dados->ParamNames() != QStringList{QStringLiteral("PKVALUE")})
                return {};
            partes << ParteAssinatura(int(partes.size()), sql.mid(inicio.capturedEnd()));
        }
        for (QObject* filho : objeto->children())
            if (auto* business = qobject_cast<TBusiness*>(filho); business && business->IsChild())
                pendentes << business;
    }
    // Should the server refuse the shared walks (keys of unlike types), each
    // table walks on its own.
    TSqlAssinatura sql = Prepara(UneIrmas(partes));
    if (sql.Texto.isEmpty()) {
        QStringList textos;
        for (const TParteAssinatura& parte : std::as_const(partes))
            textos << parte.Texto;
        sql = Prepara(textos.join(QStringLiteral(" UNION ALL ")));
    }
    return sql;
}

} // namespace pedidosaidaprogramacao

QString assinaturapedido::Le(qint64 pedido)
{
    // The statement depends only on how the order object is declared.
    static const pedidosaidaprogramacao::TSqlAssinatura sql = pedidosaidaprogramacao::SqlAssinatura();
    if (sql.Texto.isEmpty())
        return QString();
    QVector<QPair<int, qint64>> versoes = pedidosaidaprogramacao::Versoes(sql, pedido);
    // The first table is the header's: no row there, no order.
    if (std::none_of(versoes.cbegin(), versoes.cend(), [](const QPair<int, qint64>& v) { return v.first == 0; }))
        return QString();
    std::sort(versoes.begin(), versoes.end());
    QString assinatura;
    for (const auto& [tabela, versao] : std::as_const(versoes))
        assinatura += QString::number(tabela) + QLatin1Char(':') + QString::number(versao) + QLatin1Char(',');
    return assinatura;
}

void TPedidoSaidaHandle::AjustaProgramacaoEntrega(TItemPedidoSaida& item)
{
    TItemProgramacaoEntrega* programacao = item.GetProgramacaoEntrega();
    if (!programacao->Active())
        programacao->Open();
    if (!programacao->IsEmpty())
        return;
    QDate data = pedidosaidaprogramacao::PrimeiraDataDoPedido(programacao, item.PKValue());
    if (!data.isValid()) {
        const int dias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsInteger(
            TPrefComercial::DiasEntrega);
        data = GetDefaultConnection()->DATE().addDays(dias);
    }
    programacao->Append();
    programacao->SetFieldDecimal(
        TItemProgramacaoEntrega::quantidade, item.GetFieldAsDecimal(TItemPedidoNota::quantidade));
    programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega, QDateTime(data, QTime()));
    programacao->Post();
}

void TPedidoSaidaHandle::AtualizarProgramacaoDoPedido(TPedidoNota& nota)
{
    TProgramacaoPedidos pedidos;
    pedidos.AtualizaProgramacao(nota);
}

TProgramacaoPedidos::TProgramacaoPedidos() = default;

TProgramacaoPedidos::~TProgramacaoPedidos() = default;

void TProgramacaoPedidos::Empresta(TPedidoSaida& pedido, const QString& assinatura)
{
    if (pedido.Active() && !pedido.IsEmpty())
        m_emprestados[pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)] = {&pedido, assinatura};
}

TPedidoSaida& TProgramacaoPedidos::Pedido(qint64 chave)
{
    const auto emUso = m_emUso.find(chave);
    if (emUso != m_emUso.end())
        return *emUso->second;
    TPedidoSaida* pedido = nullptr;
    const auto emprestado = m_emprestados.find(chave);
    if (emprestado != m_emprestados.end()) {
        const TEmprestado oferecido = emprestado->second;
        m_emprestados.erase(emprestado);
        // Asked in the save's transaction: the same versions, the same rows
        // as reading the order whole again would give.
        if (!oferecido.Assinatura.isEmpty() && pedidosaidaprogramacao::SemAlteracoes(*oferecido.Pedido)
            && assinaturapedido::Le(chave) == oferecido.Assinatura)
            pedido = oferecido.Pedido;
    }
    if (!pedido) {
        auto lido = std::make_unique<TPedidoSaida>();
        lido->LoadByPk(chave);
        pedido = lido.get();
        m_lidos[chave] = std::move(lido);
    }
    m_emUso[chave] = pedido;
    return *pedido;
}

void TProgramacaoPedidos::Libera(qint64 chave)
{
    m_emUso.erase(chave);
    m_lidos.erase(chave);
    m_emprestados.erase(chave);
}

void TProgramacaoPedidos::ItemFaturado(qint64 itemNota, qint64 pedido, qint64 itemPedido)
{
    m_itensFaturados.insert(itemNota, qMakePair(pedido, itemPedido));
}

namespace pedidosaidaprogramacao {
const QString Classe = QStringLiteral("TPedidoSaidaHandle");
const QString Metodo = QStringLiteral("AtualizarProgramacaoDoPedido");

EKxError ItemNaoEncontrado(qint64 chaveItem, qint64 chavePedido)
{
    return EKxError(QStringLiteral("-Item %1 do Pedido %2 não encontrado %3.%4")
                        .arg(chaveItem)
                        .arg(chavePedido)
                        .arg(Classe, Metodo));
}
} // namespace pedidosaidaprogramacao

void TProgramacaoPedidos::Entrega(TPedidoSaida& pedido, TItemPedidoSaida& itensPedido, qint64 chavePedido,
                                  qint64 chaveItem, qint64 linha, const TKxDecimal& quantidade,
                                  std::vector<qint64>& escritos)
{
    namespace pp = pedidosaidaprogramacao;
    if (std::find(escritos.begin(), escritos.end(), chavePedido) == escritos.end())
        escritos.push_back(chavePedido);
    TItemProgramacaoEntrega* programacao = itensPedido.GetProgramacaoEntrega();
    if (!programacao->LocatePK(linha))
        throw EKxError(QStringLiteral("-Programação %1 do Item %2 do Pedido "
                                      "%3 não encontrado %4.%5")
                           .arg(linha)
                           .arg(chaveItem)
                           .arg(chavePedido)
                           .arg(pp::Classe, pp::Metodo));
    pedido.DisableValidation();
    try {
        programacao->AdicionaQuantEntregue(quantidade);
        if (itensPedido.IsEditing())
            itensPedido.Post();
        if (pedido.IsEditing())
            pedido.Post();
    } catch (...) {
        pedido.EnableValidation();
        throw;
    }
    pedido.EnableValidation();
}

void TProgramacaoPedidos::GravaPedidos(const std::vector<qint64>& escritos)
{
    for (const qint64 chave : escritos) {
        TPedidoSaida& pedido = Pedido(chave);
        pedido.DisableValidation();
        try {
            pedido.ApplyUpdates(0);
        } catch (...) {
            pedido.EnableValidation();
            throw;
        }
        pedido.EnableValidation();
    }
}

void TProgramacaoPedidos::AtualizaProgramacao(TPedidoNota& nota)
{
    auto* itens = qobject_cast<TItemNota*>(nota.GetItems());
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    // Each order is written once, however many of the note's items bill it.
    std::vector<qint64> escritos;
    itens->PushBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TItemProgEntregaNotaLink* links = itens->GetItemProgEntregaNotaLink();
            if (!links->Active() || links->IsEmpty())
                continue;
            const auto faturado =
                m_itensFaturados.constFind(itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
            for (links->First(); !links->Eof(); links->Next()) {
                const qint64 linha = links->GetFieldAsLargeInt(TItemProgEntregaNotaLink::fk_itemProgramacaoEntrega);
                qint64 chavePedido = 0;
                qint64 chaveItem = 0;
                TItemPedidoSaida* itensPedido = nullptr;
                // The row the link was made from is among the rows of the
                // order item the note item bills; any other is asked for.
                if (faturado != m_itensFaturados.constEnd()) {
                    chavePedido = faturado->first;
                    chaveItem = faturado->second;
                    itensPedido = qobject_cast<TItemPedidoSaida*>(Pedido(chavePedido).GetItems());
                    if (!itensPedido || !itensPedido->LocatePK(chaveItem)
                        || !itensPedido->GetProgramacaoEntrega()->LocatePK(linha))
                        itensPedido = nullptr;
                }
                if (!itensPedido) {
                    TItemProgramacaEntregaDAO::GetItemPedidoDaProgramacao(linha, chavePedido, chaveItem);
                    itensPedido = qobject_cast<TItemPedidoSaida*>(Pedido(chavePedido).GetItems());
                    if (!itensPedido || !itensPedido->LocatePK(chaveItem))
                        throw pedidosaidaprogramacao::ItemNaoEncontrado(chaveItem, chavePedido);
                }
                Entrega(Pedido(chavePedido), *itensPedido, chavePedido, chaveItem, linha,
                        links->GetFieldAsDecimal(TItemProgEntregaNotaLink::quantEntregue), escritos);
            }
        }
        GravaPedidos(escritos);
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
}

void TProgramacaoPedidos::AtualizaProgramacao(const std::vector<TEntregaProgramacao>& entregas)
{
    std::vector<qint64> escritos;
    for (const TEntregaProgramacao& entrega : entregas) {
        TPedidoSaida& pedido = Pedido(entrega.Pedido);
        auto* itensPedido = qobject_cast<TItemPedidoSaida*>(pedido.GetItems());
        if (!itensPedido || !itensPedido->LocatePK(entrega.ItemPedido))
            throw pedidosaidaprogramacao::ItemNaoEncontrado(entrega.ItemPedido, entrega.Pedido);
        Entrega(pedido, *itensPedido, entrega.Pedido, entrega.ItemPedido, entrega.Programacao, entrega.Quantidade,
                escritos);
    }
    GravaPedidos(escritos);
}

void TPedidoSaidaHandle::FinalizaProgramacao(TItemPedidoSaida& item)
{
    qint64 chavePedido = item.GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNota);
    if (chavePedido <= 0)
        TItemProgramacaEntregaDAO::GetPedidoDoItem(
            item.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), chavePedido);
    const QVector<kxsql::TRow> status = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM "
                       "PEDIDOSAIDA WHERE PK_PEDIDONOTA = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), chavePedido}});
    const qint64 codigo = status.isEmpty() ? 0 : kxsql::Key(status[0][0]);
    if (codigo != StatusFaturadoParcial && codigo != StatusLiberado) {
        Mensagem(QStringLiteral("O Status do Pedido não perminte esta operação."));
        return;
    }
    TItemProgramacaoEntrega* programacao = item.GetProgramacaoEntrega();
    if (!programacao->Active() || programacao->IsEmpty())
        return;
    // The order is no longer open: only this process may touch its schedule.
    programacao->DisableValidation();
    try {
        programacao->Edit();
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantEntregue,
            programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade));
        programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataFinalizado, GetDefaultConnection()->DATETIME());
        programacao->SetFieldAsBoolean(TItemProgramacaoEntrega::finalizado, true);
        programacao->Post();
        programacao->ApplyUpdates(0);
    } catch (...) {
        programacao->EnableValidation();
        throw;
    }
    programacao->EnableValidation();
    FinalizaPedidoSeProgramacaoConcluida(chavePedido);
}

void TPedidoSaidaHandle::FinalizaPedidoSeProgramacaoConcluida(qint64 pedido)
{
    const QVector<kxsql::TRow> contagem = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN IPE.FINALIZADO = '1' THEN "
                       "1 ELSE 0 END) "
                       "FROM ITEMPROGRAMACAOENTREGA IPE "
                       "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA "
                       "= IPE.FK_ITEMPEDIDONOTA) "
                       "WHERE IPN.FK_PEDIDONOTA = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), pedido}});
    const qint64 linhas = contagem.isEmpty() ? 0 : kxsql::Key(contagem[0][0]);
    const qint64 finalizadas = contagem.isEmpty() ? 0 : kxsql::Key(contagem[0][1]);
    // An order without schedule rows has nothing that finished.
    if (linhas <= 0 || finalizadas < linhas)
        return;
    TPedidoSaida objeto;
    if (!objeto.LoadByPk(pedido))
        return;
    objeto.DisableValidation();
    try {
        FinalizarPedido(objeto);
        if (objeto.IsEditing())
            objeto.Post();
        objeto.ApplyUpdates(0);
    } catch (...) {
        objeto.EnableValidation();
        throw;
    }
    objeto.EnableValidation();
}
