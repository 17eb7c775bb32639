// The direct stock postings of internal control documents (and of the
// revaluation, through InsereMovimento): rows go into FATMOVESTOQUE one by
// one, in the caller's transaction, instead of through a movement object.
#include "estoque.h"

#include "movestoquehandle.h"

#include "config.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QTime>
#include <QVector>

namespace EstoqueControleInternoImpl {

// Ends each message, so a message built from several checks reads one check per line.
const QString CrLf = QStringLiteral("\r\n");

// What has to be checked at a place: the product itself, or one of its
// components with the quantity the line takes of it.
struct TProdInfo {
    QString Produto;
    TKxDecimal Quantidade;
    // True for rows taken from the product tree; ValidaLinhas pairs these with "C" lines and the
    // product row with every other kind of line.
    bool Componente = false;
};

// One place line of a physical operation, as the postings read it.
struct TLinhaLocal {
    // Trimmed and uppercased when read; "E" is an entry and "S" an exit.
    QString TipoLancamento;
    int Local = 0;
    // "P" uses the product's default place, "C" moves the components, anything else moves the
    // product at Local.
    QString TipoBaixa;
};

// A direct component of a product tree, per unit of the product.
struct TComponente {
    QString Produto;
    // Quantity of the component per single unit of the parent product.
    TKxDecimal Quantidade;
    QString Unidade;
};

// One movement to insert.
struct TMovimentoPlanejado {
    int Local = 0;
    QString Produto;
    QString Unidade;
    TKxDecimal Entrada;
    TKxDecimal Saida;
    QString TipoLancamento;
    TKxDecimal Valor;
    // Empty for the product itself; set to the parent for component movements and turned into NULL
    // when the row is inserted.
    QString ProdutoPai;
};

TKxDecimal DecimalDe(const QVariant& valor)
{
    // A null or invalid value reads as zero with no decimals.
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal(0, 0);
    // Decimals are taken as they are; any other value is parsed from its text, and text that does
    // not parse throws an error quoting it.
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal lido;
    if (!TKxDecimal::TryParse(valor.toString(), &lido))
        throw EKxError(QStringLiteral("Valor numérico inválido: ") + valor.toString());
    return lido;
}

int EmpresaDaSessao()
{
    // The company key of the current session's company.
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

int OperacaoTransferenciaAutomatica()
{
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    // Returns 0 when the commercial preferences are absent, inactive or empty; callers treat 0 as
    // having no automatic transfer operation.
    if (!pref || !pref->Active() || pref->IsEmpty())
        return 0;
    return pref->GetFieldAsInteger(TPrefComercial::Fk_OpFisicaTransfAuto);
}

QVector<TLinhaLocal> LinhasDaOperacao(int operacao)
{
    QVector<TLinhaLocal> linhas;
    const QVector<kxsql::TRow> lidas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT TIPOLANCAMENTO, FK_LOCALESTOQUE, TIPOBAIXA FROM FATOPERFISICAADJ "
                       "WHERE FK_OPERFISICA = :OPERACAO ORDER BY PK_OPERFISICAADJ"),
        {{QStringLiteral("OPERACAO"), operacao}});
    // Codes are trimmed and uppercased so the comparisons with "E", "S", "C" and "P" do not depend
    // on padding or case.
    for (const kxsql::TRow& linha : lidas)
        linhas.append({kxsql::Text(linha[0]).trimmed().toUpper(), int(kxsql::Key(linha[1])),
                       kxsql::Text(linha[2]).trimmed().toUpper()});
    return linhas;
}

QVector<TComponente> ComponentesDe(const QString& produto)
{
    QVector<TComponente> componentes;
    const QVector<kxsql::TRow> lidas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT A.FK_PRODUTOFILHO, A.QUANTIDADE, F.FK_UNIDADEESTOQUE FROM FATARVOREPROD A "
                       "INNER JOIN FATPRODUTO F ON F.PK_PRODUTO = A.FK_PRODUTOFILHO "
                       "WHERE A.FK_PRODUTO = :PRODUTO ORDER BY A.ORDEM, A.PK_ARVOREPRODUTO"),
        {{QStringLiteral("PRODUTO"), produto}});
    for (const kxsql::TRow& linha : lidas)
        componentes.append({kxsql::Text(linha[0]).trimmed(), DecimalDe(linha[1]), kxsql::Text(linha[2]).trimmed()});
    return componentes;
}

// The product with the quantity, then each direct component with its share.
QVector<TProdInfo> RegistrosDe(const QString& produto, const TKxDecimal& quantidade)
{
    QVector<TProdInfo> registros{{produto, quantidade, false}};
    for (const TComponente& componente : ComponentesDe(produto))
        registros.append({componente.Produto, RoundQuantity(componente.Quantidade * quantidade), true});
    return registros;
}

// The check behind ValidaBaixa, over any list of place lines: a transfer
// checks the two places it moves between, not the operation's.
bool ValidaLinhas(const QString& produto, const QVector<TLinhaLocal>& linhas, const QVector<TProdInfo>& registros,
                  QString& mensagem, const QString& modo)
{
    mensagem.clear();
    // Mode "D" checks against the available balance; any other mode uses the product's stock
    // balance.
    const bool disponivel = modo.trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    // Balances are taken as of the database server's date.
    const QDate hoje = GetDefaultConnection()->DATE();
    int empresa = -1;
    for (const TLinhaLocal& linha : linhas) {
        const bool padrao = linha.TipoBaixa == QLatin1String("P");
        int local = linha.Local;
        if (padrao) {
            // The session company is read at most once, and only when a "P" line appears.
            if (empresa < 0)
                empresa = EmpresaDaSessao();
            local = TEstoque::LocalEstoquePadrao(produto, empresa);
        }
        // A "C" line moves the components; "N" and "P" lines move the product itself.
        const bool componentes = linha.TipoBaixa == QLatin1String("C");
        for (const TProdInfo& registro : registros) {
            // Skips rows of the other kind, so a "C" line checks only components and other lines
            // only the product.
            if (registro.Componente != componentes)
                continue;
            // When the place is not registered for the product the message is set and the balance
            // check is skipped for that row.
            if (!TEstoque::ProdutoNoLocal(registro.Produto, local)) {
                mensagem = (padrao ? QStringLiteral("Operação física faz referência ao local de estoque padrão ")
                                   : QStringLiteral("A Operação física faz referência ao local de estoque "))
                           + QString::number(local)
                           + QStringLiteral(", mas este local não está cadastrado no produto ")
                           + registro.Produto + QLatin1Char('.') + CrLf;
                continue;
            }
            // Only exit lines are checked for quantity, and only for products that do not allow
            // negative stock.
            if (linha.TipoLancamento != QLatin1String("S") || TEstoque::PermiteEstoqueNegativo(registro.Produto))
                continue;
            const TKxDecimal saldo = disponivel ? TEstoque::SaldoDisponivel(registro.Produto, local, hoje)
                                                : TEstoque::SaldoProduto(registro.Produto, local, hoje);
            // Each failing row replaces the message, so the text names the last failure found; any
            // failure still makes the result false.
            if (saldo < registro.Quantidade)
                mensagem = QStringLiteral("O produto ")
                           + (registro.Componente ? QStringLiteral("da árvore ") : QString()) + registro.Produto
                           + QStringLiteral(" não possui quantidade estoque suficiente (")
                           + FormatQuantity(saldo.ToDouble()).trimmed() + QStringLiteral(") para realizar a baixa. ")
                           + CrLf;
        }
    }
    // True only when no row left a message.
    return mensagem.isEmpty();
}

// A source key given as SQL text: "NULL" (or nothing) is none, anything else
// must be a whole number, so that no text reaches the statement.
QVariant ChaveDeTexto(const QString& texto, const QString& coluna)
{
    const QString valor = texto.trimmed();
    // Empty text or "NULL" in any case gives a null QVariant, which binds as an SQL null.
    if (valor.isEmpty() || valor.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    bool ok = false;
    // " 42 " gives 42; text such as "4a" throws an error naming the column and the value.
    const qint64 chave = valor.toLongLong(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("Chave inválida em ") + coluna + QStringLiteral(" do movimento de estoque: ")
                       + valor);
    return chave;
}

} // namespace EstoqueControleInternoImpl

bool TEstoque::ValidaBaixa(const QString& produto, int operacao, const TKxDecimal& quantidade, QString& mensagem,
                           const QString& modo)
{
    using EstoqueControleInternoImpl::LinhasDaOperacao;
    using EstoqueControleInternoImpl::RegistrosDe;
    using EstoqueControleInternoImpl::ValidaLinhas;
    // The same trimmed product key is used to resolve places and to build the product and
    // component rows checked against them.
    return ValidaLinhas(produto.trimmed(), LinhasDaOperacao(operacao), RegistrosDe(produto.trimmed(), quantidade),
                        mensagem, modo);
}

void TEstoque::GeraMovimentoControleInterno(int linhaControleInterno)
{
    // Block-scope declarations: they hide whatever other units of the library
    // declare under the same names.
    using EstoqueControleInternoImpl::ComponentesDe;
    using EstoqueControleInternoImpl::DecimalDe;
    using EstoqueControleInternoImpl::EmpresaDaSessao;
    using EstoqueControleInternoImpl::LinhasDaOperacao;
    using EstoqueControleInternoImpl::OperacaoTransferenciaAutomatica;
    using EstoqueControleInternoImpl::RegistrosDe;
    using EstoqueControleInternoImpl::TComponente;
    using EstoqueControleInternoImpl::TLinhaLocal;
    using EstoqueControleInternoImpl::TMovimentoPlanejado;
    using EstoqueControleInternoImpl::ValidaLinhas;
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> lidas = kxsql::Select(
        conexao,
        QStringLiteral("SELECT A.FK_PRODUTO, A.FK_OPERFISICA, A.QTDEENTREGUE, A.UNITARIO, A.DOCUMENTO, "
                       "E.PK_CONTROLEINTERNOEST, E.DATA, E.TIPO, P.FK_UNIDADEESTOQUE "
                       "FROM FATCONTROLEINTERNOADJ A "
                       "INNER JOIN FATCONTROLEINTERNOEST E ON E.PK_CONTROLEINTERNOEST = A.FK_CONTROLEINTERNOEST "
                       "LEFT JOIN FATPRODUTO P ON P.PK_PRODUTO = A.FK_PRODUTO "
                       "WHERE A.PK_CONTROLEINTERNOADJ = :LINHA"),
        {{QStringLiteral("LINHA"), linhaControleInterno}});
    // A missing line aborts before anything has been deleted.
    if (lidas.isEmpty())
        throw EKxError(QStringLiteral("-Item de controle interno ") + QString::number(linhaControleInterno)
                       + QStringLiteral(" não encontrado."));
    const kxsql::TRow& linha = lidas.first();
    const QString produto = kxsql::Text(linha[0]).trimmed();
    const int operacao = int(kxsql::Key(linha[1]));
    const TKxDecimal quantidade = DecimalDe(linha[2]);
    const TKxDecimal valorUnitario = DecimalDe(linha[3]);
    const QString documento = kxsql::Text(linha[4]);
    const qint64 cabecalho = kxsql::Key(linha[5]);
    // The header date at midnight becomes the movement date.
    const QDateTime data(linha[6].toDate(), QTime(0, 0));
    const QString tipo = kxsql::Text(linha[7]).trimmed();
    const QString unidade = kxsql::Text(linha[8]).trimmed();
    const QString linhaTexto = QString::number(linhaControleInterno);

    QString descricao;
    // Type "1" is described as rotating inventory or as balance setup, depending on the general
    // setting; any other type as an internal control document.
    if (tipo != QLatin1String("1"))
        descricao = QStringLiteral("Controle Interno de Estoque n.") + QString::number(cabecalho);
    else if (GetConfigGeral()->GetValue(QStringLiteral("InventarioRotativo")).toString().trimmed()
             == QLatin1String("1"))
        descricao = QStringLiteral("Inventário Rotativo n.") + QString::number(cabecalho);
    else
        descricao = QStringLiteral("Implantação de Saldo n.") + QString::number(cabecalho);

    // A line that serves a requisition naming both places is a transfer between them.
    int origem = 0;
    int destino = 0;
    // Only the earliest link of the line, by link key, is considered.
    const QVector<kxsql::TRow> requisicao = kxsql::Select(
        conexao,
        QStringLiteral("SELECT FIRST 1 R.PK_RM, R.FK_LOCALESTOQUEORIGEM, R.FK_LOCALESTOQUEDESTINO "
                       "FROM RMITEMLINKCTLITEM L "
                       "INNER JOIN RMITEM I ON I.PK_RMITEM = L.FK_RMITEM "
                       "INNER JOIN RM R ON R.PK_RM = I.FK_RM "
                       "WHERE L.FK_CTLITEM = :LINHA ORDER BY L.PK_RMITEMLINKCTLITEM"),
        {{QStringLiteral("LINHA"), linhaControleInterno}});
    // Both places must be positive; the description then names the requisition key, even when no
    // automatic transfer operation is configured.
    if (!requisicao.isEmpty() && kxsql::Key(requisicao[0][1]) > 0 && kxsql::Key(requisicao[0][2]) > 0) {
        origem = int(kxsql::Key(requisicao[0][1]));
        destino = int(kxsql::Key(requisicao[0][2]));
        descricao = QStringLiteral("Transferência de Estoque n.") + QString::number(kxsql::Key(requisicao[0][0]));
    }
    // Without a configured automatic transfer operation the line posts through its own operation's
    // place lines, though the description still names the transfer.
    const bool transferencia = origem > 0 && destino > 0 && OperacaoTransferenciaAutomatica() > 0;

    // What the line will post, planned before anything is deleted.
    const TKxDecimal zero(0, 0);
    QVector<TLinhaLocal> linhas;
    QVector<TMovimentoPlanejado> movimentos;
    if (transferencia) {
        // Synthetic place lines: an exit at the origin and an entry at the destination, both
        // moving the product itself, so validation checks exactly these two places.
        linhas = {{QStringLiteral("S"), origem, QStringLiteral("N")},
                  {QStringLiteral("E"), destino, QStringLiteral("N")}};
        // Transfer movements carry a zero unit value.
        movimentos.append({origem, produto, unidade, zero, quantidade, QStringLiteral("S"), zero, QString()});
        movimentos.append({destino, produto, unidade, quantidade, zero, QStringLiteral("E"), zero, QString()});
    } else {
        linhas = LinhasDaOperacao(operacao);
        int empresa = -1;
        for (const TLinhaLocal& local : linhas) {
            const bool entra = local.TipoLancamento == QLatin1String("E");
            const TKxDecimal entrada = entra ? quantidade : zero;
            const TKxDecimal saida = entra ? zero : quantidade;
            if (local.TipoBaixa == QLatin1String("C")) {
                // Each component moves in its own stock unit, as the movement object posts it.
                for (const TComponente& componente : ComponentesDe(produto)) {
                    // A component's quantity is the line quantity times its per-unit quantity at
                    // six places, e.g. 3 × 0.125 = 0.375000; it carries the product's unit value
                    // and the product as parent.
                    movimentos.append({local.Local, componente.Produto, componente.Unidade,
                                       (entrada * componente.Quantidade).Rescaled(6),
                                       (saida * componente.Quantidade).Rescaled(6), local.TipoLancamento,
                                       valorUnitario, produto});
                }
                // A "C" line posts only the components, never the product itself.
                continue;
            }
            int lugar = local.Local;
            if (local.TipoBaixa == QLatin1String("P")) {
                if (empresa < 0)
                    empresa = EmpresaDaSessao();
                // A "P" line posts at the product's default place for the session company.
                lugar = LocalEstoquePadrao(produto, empresa);
            }
            movimentos.append(
                {lugar, produto, unidade, entrada, saida, local.TipoLancamento, valorUnitario, QString()});
        }
    }

    // The line's earlier average-cost and stock rows are removed, so posting a line again replaces
    // its movements instead of adding to them.
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATPRECOMEDIO WHERE FK_CONTROLEINTERNOADJ = :LINHA"),
                {{QStringLiteral("LINHA"), linhaControleInterno}});
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATMOVESTOQUE WHERE FK_CONTROLEINTERNOADJ = :LINHA"),
                {{QStringLiteral("LINHA"), linhaControleInterno}});

    // Checked after the line's own earlier movements are gone: posting a line
    // again must not count its first posting against it.
    QString mensagem;
    if (!ValidaLinhas(produto, linhas, RegistrosDe(produto, quantidade), mensagem,
                      transferencia ? QStringLiteral("F") : QStringLiteral("D")))
        throw EKxError(mensagem);

    const QString nulo = QStringLiteral("NULL");
    // One insert per planned movement; the statement text each call returns is not used here.
    for (const TMovimentoPlanejado& movimento : movimentos) {
        QString sql;
        // Only the internal control line is given as a source key; the other sources pass "NULL",
        // which ChaveDeTexto turns into SQL nulls.
        InsereMovimento(movimento.Local, movimento.Produto, movimento.Unidade, linhaTexto, nulo, nulo, nulo, nulo,
                        data, movimento.Entrada, movimento.Saida, movimento.TipoLancamento, movimento.Valor,
                        documento, descricao, movimento.ProdutoPai.isEmpty() ? nulo : movimento.ProdutoPai, nulo,
                        sql);
    }
}

qint64 TEstoque::InsereMovimento(int local, const QString& produto, const QString& unidade,
                                 const QString& controleInternoAdj, const QString& notaFiscal,
                                 const QString& recebimentoFisicoItem, const QString& inventarioAdj,
                                 const QString& pedidoItem, const QDateTime& data, const TKxDecimal& quantEntrada,
                                 const TKxDecimal& quantSaida, const QString& tipoLancamento,
                                 const TKxDecimal& vlrUnitario, const QString& documento, const QString& descricao,
                                 const QString& produtoPai, const QString& osItem, QString& sql)
{
    using EstoqueControleInternoImpl::ChaveDeTexto;
    // Checked before a key is taken: a refused call uses none up.
    QVariantMap params{
        {QStringLiteral("LOCAL"), local},
        {QStringLiteral("PRODUTO"), produto.trimmed()},
        {QStringLiteral("UNIDADE"), unidade.trimmed()},
        {QStringLiteral("CONTROLEINTERNOADJ"),
         ChaveDeTexto(controleInternoAdj, QStringLiteral("Fk_ControleInternoAdj"))},
        {QStringLiteral("NOTAFISCAL"), ChaveDeTexto(notaFiscal, QStringLiteral("Fk_NotaFiscal"))},
        {QStringLiteral("RECEBIMENTO"),
         ChaveDeTexto(recebimentoFisicoItem, QStringLiteral("Fk_RecebimentoFisicoItem"))},
        {QStringLiteral("INVENTARIO"), ChaveDeTexto(inventarioAdj, QStringLiteral("Fk_InventarioAdj"))},
        {QStringLiteral("PEDIDOITEM"), ChaveDeTexto(pedidoItem, QStringLiteral("Fk_PedidoItem"))},
        {QStringLiteral("DATA"), data},
        {QStringLiteral("ENTRADA"), QVariant::fromValue(quantEntrada)},
        {QStringLiteral("SAIDA"), QVariant::fromValue(quantSaida)},
        {QStringLiteral("TIPO"), tipoLancamento.trimmed()},
        {QStringLiteral("VALOR"), QVariant::fromValue(vlrUnitario)},
        {QStringLiteral("DOCUMENTO"), documento},
        {QStringLiteral("DESCRICAO"), descricao},
        {QStringLiteral("PRODUTOPAI"),
         produtoPai.trimmed().isEmpty() || produtoPai.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0
             ? QVariant()
             : QVariant(produtoPai.trimmed())},
        {QStringLiteral("OSITEM"), ChaveDeTexto(osItem, QStringLiteral("FK_OSItem"))},
    };
    TKxConnection* conexao = GetDefaultConnection();
    // A new key for the movement table is taken only after every source key has been validated
    // above.
    const qint64 chave = conexao->NextID(QStringLiteral("FATMOVESTOQUE"), true);
    // The key is ours and written as a number: whoever reads the statement
    // back finds it as the first value.
    sql = QStringLiteral("Insert Into FatMovEstoque (PK_MovEstoque, Fk_LocalEstoque, Fk_Produto, Fk_UnidadeFisica, "
                         "Fk_ControleInternoAdj, Fk_NotaFiscal, Fk_RecebimentoFisicoItem, Fk_InventarioAdj, "
                         "Fk_PedidoItem, Data, QuantEntrada, QuantSaida, TipoLancamento, VlrUnitProduto, Documento, "
                         "Descricao, Fk_ProdutoPai,FK_OSItem ) Values (")
          + QString::number(chave)
          + QStringLiteral(", :LOCAL, :PRODUTO, :UNIDADE, :CONTROLEINTERNOADJ, :NOTAFISCAL, :RECEBIMENTO, "
                           ":INVENTARIO, :PEDIDOITEM, :DATA, :ENTRADA, :SAIDA, :TIPO, :VALOR, :DOCUMENTO, "
                           ":DESCRICAO, :PRODUTOPAI, :OSITEM)");
    // Every value except the key is bound as a parameter.
    kxsql::Exec(conexao, sql, params);
    // After the row is in, the product's minimum stock is checked at the place it moved.
    VerificaEstoqueMinimo(produto.trimmed(), local);
    // Returns the key written into the new row, the same number placed first in the statement.
    return chave;
}
