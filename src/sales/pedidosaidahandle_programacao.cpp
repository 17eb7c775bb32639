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
#include "wfsql.h"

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

TSqlAssinatura SqlAssinatura()
{
    static const QRegularExpression cabeca(QStringLiteral("^\\s*SELECT\\s+T1\\.\\*\\s+FROM\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    TPedidoSaida modelo;
    modelo.LoadNew();
    QStringList partes;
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
            partes << QStringLiteral("SELECT %1, T1.RDB$RECORD_VERSION FROM ").arg(partes.size())
                    + sql.mid(inicio.capturedEnd());
        }
        for (QObject* filho : objeto->children())
            if (auto* business = qobject_cast<TBusiness*>(filho); business && business->IsChild())
                pendentes << business;
    }
    QStringList nomes;
    TSqlAssinatura sql;
    sql.Texto = FbReplaceNamedParams(partes.join(QStringLiteral(" UNION ALL ")), &nomes);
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

void TProgramacaoPedidos::AtualizaProgramacao(TPedidoNota& nota)
{
    auto* itens = qobject_cast<TItemNota*>(nota.GetItems());
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    const QString classe = QStringLiteral("TPedidoSaidaHandle");
    const QString metodo = QStringLiteral("AtualizarProgramacaoDoPedido");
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
                        throw EKxError(QStringLiteral("-Item %1 do Pedido %2 não encontrado %3.%4")
                                           .arg(chaveItem)
                                           .arg(chavePedido)
                                           .arg(classe, metodo));
                }
                TPedidoSaida& pedido = Pedido(chavePedido);
                if (std::find(escritos.begin(), escritos.end(), chavePedido) == escritos.end())
                    escritos.push_back(chavePedido);
                TItemProgramacaoEntrega* programacao = itensPedido->GetProgramacaoEntrega();
                if (!programacao->LocatePK(linha))
                    throw EKxError(QStringLiteral("-Programação %1 do Item %2 do Pedido "
                                                  "%3 não encontrado %4.%5")
                                       .arg(linha)
                                       .arg(chaveItem)
                                       .arg(chavePedido)
                                       .arg(classe, metodo));
                pedido.DisableValidation();
                try {
                    programacao->AdicionaQuantEntregue(
                        links->GetFieldAsDecimal(TItemProgEntregaNotaLink::quantEntregue));
                    if (itensPedido->IsEditing())
                        itensPedido->Post();
                    if (pedido.IsEditing())
                        pedido.Post();
                } catch (...) {
                    pedido.EnableValidation();
                    throw;
                }
                pedido.EnableValidation();
            }
        }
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
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
}

void TPedidoSaidaHandle::FinalizaProgramacao(TItemPedidoSaida& item)
{
    qint64 chavePedido = item.GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNota);
    if (chavePedido <= 0)
        TItemProgramacaEntregaDAO::GetPedidoDoItem(
            item.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), chavePedido);
    const QVector<wfsql::TRow> status = wfsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM "
                       "PEDIDOSAIDA WHERE PK_PEDIDONOTA = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), chavePedido}});
    const qint64 codigo = status.isEmpty() ? 0 : wfsql::Key(status[0][0]);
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
    const QVector<wfsql::TRow> contagem = wfsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN IPE.FINALIZADO = '1' THEN "
                       "1 ELSE 0 END) "
                       "FROM ITEMPROGRAMACAOENTREGA IPE "
                       "INNER JOIN ITEMPEDIDONOTA IPN ON (IPN.PK_ITEMPEDIDONOTA "
                       "= IPE.FK_ITEMPEDIDONOTA) "
                       "WHERE IPN.FK_PEDIDONOTA = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), pedido}});
    const qint64 linhas = contagem.isEmpty() ? 0 : wfsql::Key(contagem[0][0]);
    const qint64 finalizadas = contagem.isEmpty() ? 0 : wfsql::Key(contagem[0][1]);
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
