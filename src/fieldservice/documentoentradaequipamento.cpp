/*
 * Turns an equipment return (MANENTRADAEQUIPAMENTO) into documents. GeraPedidoEntrada writes an
 * incoming sales order from the return's machine and accessory lines and the contract's commercial
 * data. GeraNotaEntrada builds an incoming note from the same lines and the client's REMESSA
 * complement. Both read the return through the helpers at the top, which turn statement rows into
 * name-to-value maps and reduce nulls to empty text or zero. Machines are priced by the standard
 * value of their product in the equipment register, and accessories by their contract item.
 */
#include "documentoentradaequipamento.h"

#include "businessguards.h"
#include "classgerapedido.h"
#include "classgerapedidoitem.h"
#include "configmanutencao.h"
#include "entradaequipamento.h"
#include "itemnotaentrada.h"
#include "itempedidonota.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "notaentrada.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotamensagem.h"
#include "runtimesession.h"

#include <QDateTime>
#include <QVariantMap>

namespace documentoentrada {

QString Texto(const QVariant& valor)
{
    // A null value stays a null QString; any other value is turned into text and trimmed.
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

TKxDecimal Decimal(const QVariant& valor)
{
    // Null, or text that does not parse, counts as zero instead of failing. A decimal already held
    // in the variant is returned as it is.
    if (valor.isNull())
        return TKxDecimal::FromInt(0);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    if (!TKxDecimal::TryParse(kxsql::Text(valor), &d))
        return TKxDecimal::FromInt(0);
    return d;
}

[[noreturn]] void Recusa(const QString& mensagem)
{
    // The leading "-" marks the message as a refusal. GeraPedidoEntrada strips it again before
    // adding its own prefix.
    throw EKxError(QLatin1Char('-') + mensagem);
}

// Rows of a statement as name → value maps, the names as the list gives them.
QVector<QVariantMap> Linhas(const QString& sql, const QStringList& nomes, const QVariantMap& params)
{
    QVector<QVariantMap> out;
    // Columns are matched by position: the i-th name labels the i-th selected column, so each name
    // list must follow its SELECT order. Missing values come back as invalid variants.
    for (const kxsql::TRow& linha : kxsql::Select(TKxConnection::GetDefault(), sql, params)) {
        QVariantMap m;
        for (int i = 0; i < nomes.size(); ++i)
            m.insert(nomes.at(i), linha.value(i));
        out.append(m);
    }
    return out;
}

QString T(const QVariantMap& m, const char* nome)
{
    return Texto(m.value(QString::fromLatin1(nome)));
}

TKxDecimal D(const QVariantMap& m, const char* nome)
{
    return Decimal(m.value(QString::fromLatin1(nome)));
}

qint64 K(const QVariantMap& m, const char* nome)
{
    return kxsql::Key(m.value(QString::fromLatin1(nome)));
}

QVariantMap Cabecalho(qint64 entrada)
{
    const auto linhas = Linhas(
        QStringLiteral("SELECT PK_ENTRADAEQUIPAMENTO, FK_CONTRATOSERVICO, FK_CLIFOR, DATAENTRADA, HORAENTRADA, "
                       "FK_PEDIDO FROM MANENTRADAEQUIPAMENTO WHERE PK_ENTRADAEQUIPAMENTO = :E"),
        {QStringLiteral("PK_ENTRADAEQUIPAMENTO"), QStringLiteral("FK_CONTRATOSERVICO"), QStringLiteral("FK_CLIFOR"),
         QStringLiteral("DATAENTRADA"), QStringLiteral("HORAENTRADA"), QStringLiteral("FK_PEDIDO")},
        {{QStringLiteral("E"), entrada}});
    // A missing return is a refusal, so callers always receive a map that holds every name.
    if (linhas.isEmpty())
        Recusa(QStringLiteral("Entrada de equipamento %1 não encontrada !").arg(entrada));
    return linhas.first();
}

[[noreturn]] void SemContrato(qint64 contrato)
{
    Recusa(QStringLiteral("Não foram encontradas informações do contrato \"%1\" para geração do pedido !")
               .arg(contrato));
}

// The return's machine lines with the contract item of the exit line each
// closes (null columns when the exit line or its item is missing).
QVector<QVariantMap> Maquinas(qint64 entrada)
{
    // There are two product joins. P, reached through the contract item, supplies weights and
    // fiscal class. PR, the line's own product, supplies description and sale unit.
    return Linhas(
        QStringLiteral("SELECT EEI.FK_EQUIPAMENTO, EEI.FK_PRODUTO, EEI.FK_LOCALESTOQUE, CSI.PK_CONTRATOSERVICOITEM, "
                       "CSI.TIPOITEM, CSI.QTDE, P.PESOLIQUIDO, P.PESOBRUTO, P.FK_CLASFISCAL, PR.DESCRICAO, "
                       "PR.FK_UNIDADEVENDA FROM MANENTRADAEQUIPAMENTOITEM EEI LEFT JOIN MANSAIDAEQUIPAMENTOITEM SEI ON "
                       "(SEI.PK_SAIDAEQUIPAMENTOITEM = EEI.FK_SAIDAEQUIPAMENTOITEM) LEFT JOIN FATCONTRATOSERVICOITEM CSI "
                       "ON (CSI.PK_CONTRATOSERVICOITEM = SEI.FK_CONTRATOSERVICOITEM) LEFT JOIN FATPRODUTO P ON "
                       "(P.PK_PRODUTO = CSI.FK_PRODUTO) LEFT JOIN FATPRODUTO PR ON (PR.PK_PRODUTO = EEI.FK_PRODUTO) "
                       "WHERE EEI.FK_ENTRADAEQUIPAMENTO = :E ORDER BY EEI.PK_ENTRADAEQUIPAMENTOITEM"),
        {QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("FK_LOCALESTOQUE"),
         QStringLiteral("PK_CONTRATOSERVICOITEM"), QStringLiteral("TIPOITEM"), QStringLiteral("QTDE"),
         QStringLiteral("PESOLIQUIDO"), QStringLiteral("PESOBRUTO"), QStringLiteral("FK_CLASFISCAL"),
         QStringLiteral("DESCRICAO"), QStringLiteral("FK_UNIDADEVENDA")},
        {{QStringLiteral("E"), entrada}});
}

QVector<QVariantMap> Acessorios(qint64 entrada)
{
    // Accessories carry the quantity and the prices of their contract item, while machines are
    // priced later by their standard value.
    return Linhas(
        QStringLiteral("SELECT EAI.FK_PRODUTO, EAI.FK_LOCALESTOQUE, EAI.QTDEENTRADA, CSI.PK_CONTRATOSERVICOITEM, "
                       "CSI.TIPOITEM, CSI.PRECOUNITARIO, CSI.PRUNITARIOREAL, CSI.TOTALITEM, P.PESOLIQUIDO, P.PESOBRUTO, "
                       "P.FK_CLASFISCAL, PR.DESCRICAO, PR.FK_UNIDADEVENDA FROM MANENTRADAACESSORIOITEM EAI LEFT JOIN "
                       "MANSAIDAACESSORIOITEM SAI ON (SAI.PK_SAIDAACESSORIOITEM = EAI.FK_SAIDAACESSORIOITEM) LEFT JOIN "
                       "FATCONTRATOSERVICOITEM CSI ON (CSI.PK_CONTRATOSERVICOITEM = SAI.FK_CONTRATOSERVICOITEM) LEFT "
                       "JOIN FATPRODUTO P ON (P.PK_PRODUTO = CSI.FK_PRODUTO) LEFT JOIN FATPRODUTO PR ON "
                       "(PR.PK_PRODUTO = EAI.FK_PRODUTO) WHERE EAI.FK_ENTRADAEQUIPAMENTO = :E ORDER BY "
                       "EAI.PK_ENTRADAACESSORIOITEM"),
        {QStringLiteral("FK_PRODUTO"), QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("QTDEENTRADA"),
         QStringLiteral("PK_CONTRATOSERVICOITEM"), QStringLiteral("TIPOITEM"), QStringLiteral("PRECOUNITARIO"),
         QStringLiteral("PRUNITARIOREAL"), QStringLiteral("TOTALITEM"), QStringLiteral("PESOLIQUIDO"),
         QStringLiteral("PESOBRUTO"), QStringLiteral("FK_CLASFISCAL"), QStringLiteral("DESCRICAO"),
         QStringLiteral("FK_UNIDADEVENDA")},
        {{QStringLiteral("E"), entrada}});
}

} // namespace documentoentrada


TKxDecimal TDocumentoEntradaEquipamento::ValorPadraoProduto(const QString& produto)
{
    // Takes the maximum over the equipment flagged as the product's standard. No matching row and
    // a null maximum both end up as zero.
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("Select Max(ValorBasico) ValorBasico From ManEquipamento Where "
                                                     "PadraoValorBasico = '1' And FK_Produto = :P"),
                                      {{QStringLiteral("P"), produto}});
    const TKxDecimal valor =
        documentoentrada::Decimal(linhas.isEmpty() ? QVariant() : linhas.first().value(0)).Rescaled(4);
    // A zero after rescaling, including the case of no flagged equipment, is refused and the
    // message names the product.
    if (valor.IsZero())
        throw EKxError(QStringLiteral("-Valor Padrão do produto: %1 não informado no cadastro de equipamento")
                           .arg(produto));
    return valor;
}

qint64 TDocumentoEntradaEquipamento::GeraPedidoEntrada(qint64 entrada)
{
    using documentoentrada::D;
    using documentoentrada::K;
    using documentoentrada::Recusa;
    using documentoentrada::T;
    TKxConnection* conexao = TKxConnection::GetDefault();
    // One transaction covers the whole order. The outer catch rolls it back and rethrows every
    // EKxError with the "Erro na criação" prefix.
    TKxTransacao tx(conexao);
    try {
        const QVariantMap cab = documentoentrada::Cabecalho(entrada);
        // A return already linked to an existing order is refused before any configuration is
        // read.
        if (TEntradaEquipamento::PedidoExiste(K(cab, "FK_PEDIDO")))
            Recusa(QStringLiteral("Pedido de entrada \"%1\" já gerado para esta entrada !").arg(K(cab, "FK_PEDIDO")));

        // The service defaults, read afresh; nothing is written when one is wrong.
        QString formula;
        // The fiscal formula is checked only when the option is on. When it is off, formula stays
        // empty and every item gets an empty Macro.
        if (TConfigManutencao::Ligado(QStringLiteral("permitirFormulaFiscalServ"))) {
            formula = TConfigManutencao::Valor(QStringLiteral("lblFormulaFiscalServico")).trimmed();
            if (formula.isEmpty())
                Recusa(QStringLiteral("Nas configurações do sistema esta informado Fórmula fiscal padrão,\rmas não "
                                      "informou a fórmula"));
            formula = RemoveMaskChars(formula);
            const auto existe = kxsql::Select(conexao,
                                              QStringLiteral("Select Count(*) Qtde From FatMacro Where PK_Macro = :M"),
                                              {{QStringLiteral("M"), formula}});
            // Count(*) returns exactly one row, so first() always has a value; a count of zero
            // means no FatMacro with that key.
            if (kxsql::Key(existe.first().value(0)) == 0)
                Recusa(QStringLiteral(" Produto somador de notas :") + formula +
                       QStringLiteral(" informado nas preferências comerciais nao existe,") +
                       QStringLiteral("\rverifique o cadastro de Fórmula Fiscal."));
        }
        qint64 operacao = 0;
        if (TConfigManutencao::Ligado(QStringLiteral("CKBPermitirOperacaoNotaServico"))) {
            const QString texto = TConfigManutencao::Valor(QStringLiteral("lblOperacaoNotaServico")).trimmed();
            bool ok = false;
            // The text must parse to a non-zero whole number, so "", "abc" and "0" are all
            // refused. When the option is off, operation stays 0.
            operacao = texto.toLongLong(&ok);
            if (!ok || operacao == 0)
                Recusa(QStringLiteral("Nas preferênicas comerciais esta informado operação de nota padrão,\rmas não "
                                      "informou a operaçao"));
            const auto existe = kxsql::Select(
                conexao, QStringLiteral("Select Count(*) Qtde From FatOperNota Where PK_OperNota = :O"),
                {{QStringLiteral("O"), operacao}});
            if (kxsql::Key(existe.first().value(0)) == 0)
                Recusa(QStringLiteral(" Operação de nota  :") + QString::number(operacao) +
                       QStringLiteral(" informado nas configurações do sistema nao existe,") +
                       QStringLiteral("\rverifique o cadastro de Operação de nota."));
        }

        const qint64 contrato = K(cab, "FK_CONTRATOSERVICO");
        const QVector<QVariantMap> maquinas = documentoentrada::Maquinas(entrada);
        const QVector<QVariantMap> acessorios = documentoentrada::Acessorios(entrada);
        // An empty return is refused before the contract is read.
        if (maquinas.isEmpty() && acessorios.isEmpty())
            Recusa(QStringLiteral("Informar o(s) ítem(s) de Entrada do equipamento !"));
        // Every line must reach a contract item through its exit line. A single line without one
        // refuses the whole order, and the message names the contract.
        for (const QVector<QVariantMap>* linhas : {&maquinas, &acessorios})
            for (const QVariantMap& m : *linhas)
                if (K(m, "PK_CONTRATOSERVICOITEM") <= 0)
                    documentoentrada::SemContrato(contrato);
        // Every machine is priced before GeraPedido is called, so a product without a standard
        // value refuses early.
        QVector<TKxDecimal> padrao;
        for (const QVariantMap& m : maquinas)
            padrao.append(ValorPadraoProduto(T(m, "FK_PRODUTO")));
        const auto contratos = documentoentrada::Linhas(
            QStringLiteral("Select CS.TipoFreteEntrada, CS.FK_Indice, CS.FK_CliFor, CS.FK_Condpagto, CS.FK_TabPreco, "
                           "CS.FK_EndCobranca, CS.FK_EndEntrega, CS.PK_ContratoServico, CS.FK_ContatoClifor, "
                           "CS.VLrFixoMoeda, CS.Numero, CS.SeuPedido From FatContratoServico CS Where "
                           "CS.PK_ContratoServico = :C"),
            {QStringLiteral("TIPOFRETEENTRADA"), QStringLiteral("FK_INDICE"), QStringLiteral("FK_CLIFOR"),
             QStringLiteral("FK_CONDPAGTO"), QStringLiteral("FK_TABPRECO"), QStringLiteral("FK_ENDCOBRANCA"),
             QStringLiteral("FK_ENDENTREGA"), QStringLiteral("PK_CONTRATOSERVICO"), QStringLiteral("FK_CONTATOCLIFOR"),
             QStringLiteral("VLRFIXOMOEDA"), QStringLiteral("NUMERO"), QStringLiteral("SEUPEDIDO")},
            {{QStringLiteral("C"), contrato}});
        // SemContrato also serves when the contract row itself is missing.
        if (contratos.isEmpty())
            documentoentrada::SemContrato(contrato);
        const QVariantMap& c = contratos.first();
        const qint64 empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;

        auto geraPedido = TEntidadeCustom::Create<TClassGeraPedido>();
        auto geraItem = TEntidadeCustom::Create<TClassGeraPedidoItem>();
        TDadosPedido d;
        d.TipoPedido = QStringLiteral("E");
        d.StatusPedido = 5;
        d.PedidoNota = QStringLiteral("P");
        d.Hora = T(cab, "HORAENTRADA");
        d.TipoFrete = T(c, "TIPOFRETEENTRADA");
        d.ViaTransporte = QStringLiteral("1");
        d.Indice = T(c, "FK_INDICE");
        // The observations carry the contract number (ObsNota1) and the return key (ObsNota3).
        d.ObsNota1 = T(c, "NUMERO");
        d.ObsNota2 = QString();
        d.ObsNota3 = QString::number(entrada);
        d.Empresa = empresa;
        d.ContaCorrente = geraPedido->ContaCorrenteReceber(empresa);
        d.OperNota = operacao;
        d.CliFor = K(c, "FK_CLIFOR");
        d.CondPagto = K(c, "FK_CONDPAGTO");
        d.TabPreco = K(c, "FK_TABPRECO");
        d.EndCobranca = K(c, "FK_ENDCOBRANCA");
        d.EndEntrega = K(c, "FK_ENDENTREGA");
        d.ContratoServico = contrato;
        d.ContatoCliFor = K(c, "FK_CONTATOCLIFOR");
        // Emission and reservation both take the return date at midnight; the hour comes
        // separately from HORAENTRADA.
        const QDate data = cab.value(QStringLiteral("DATAENTRADA")).toDate();
        d.Emissao = QDateTime(data, QTime(0, 0));
        d.DataReserva = QDateTime(data, QTime(0, 0));
        d.VlrFixoMoeda = D(c, "VLRFIXOMOEDA");
        d.ValorFrete = TKxDecimal::FromInt(0);
        d.SeuPedido = T(c, "SEUPEDIDO");
        d.DesdobrIpi = QString();
        d.Comprador = 0;
        // GeraPedido returns the new order's key, which links the return to the order further
        // down.
        const qint64 pedido = geraPedido->GeraPedido(d);

        // numero counts across both loops, machines first and then accessories: two machines and
        // one accessory get items 1, 2 and 3.
        int numero = 0;
        auto item = [&](const QVariantMap& m, const QString& codigo, const TKxDecimal& quantidade,
                        const TKxDecimal& preco, const TKxDecimal& precoReal, const TKxDecimal& total) {
            TDadosPedidoItem i;
            i.Macro = formula;
            // The description is the code, four spaces, then the product description.
            i.Descricao = codigo + QStringLiteral("    ") + T(m, "DESCRICAO");
            i.DescricaoRed = i.Descricao;
            i.Produto = T(m, "FK_PRODUTO");
            i.UnidadeFisica = T(m, "FK_UNIDADEVENDA");
            i.TipoItem = T(m, "TIPOITEM");
            i.Consumo = QStringLiteral("0");
            i.ClasFiscal = K(m, "FK_CLASFISCAL");
            i.OperNota = operacao;
            i.LocalEstoque = K(m, "FK_LOCALESTOQUE");
            i.NumeroItem = ++numero;
            i.Quantidade = quantidade;
            i.PrecoUnitario = preco;
            i.PrUnitarioReal = precoReal;
            i.TotalItem = total;
            i.PesoLiquido = D(m, "PESOLIQUIDO");
            i.PesoBruto = D(m, "PESOBRUTO");
            geraItem->GeraItemPedido(i);
        };
        // One machine a line: its total is the standard value once.
        for (int i = 0; i < maquinas.size(); ++i)
            item(maquinas.at(i), T(maquinas.at(i), "FK_EQUIPAMENTO"), TKxDecimal::FromInt(1), padrao.at(i),
                 padrao.at(i), padrao.at(i));
        // Accessories keep the quantity that came back and the contract item's unit price, real
        // price and total.
        for (const QVariantMap& m : acessorios)
            item(m, T(m, "FK_PRODUTO"), D(m, "QTDEENTRADA"), D(m, "PRECOUNITARIO"), D(m, "PRUNITARIOREAL"),
                 D(m, "TOTALITEM"));
        // The inner try wraps storage errors with "Erro na gravação do pedido". The outer catch
        // then adds its own prefix, so the final message carries both.
        try {
            geraPedido->GravaPedido();
            // The link back to the return is written inside the same transaction, so the order and
            // the link are kept or dropped together.
            kxsql::Exec(conexao,
                        QStringLiteral("UPDATE MANENTRADAEQUIPAMENTO SET FK_EMPRESAS = :EMP, FK_PEDIDO = :P WHERE "
                                       "PK_ENTRADAEQUIPAMENTO = :E"),
                        {{QStringLiteral("EMP"), empresa}, {QStringLiteral("P"), pedido}, {QStringLiteral("E"), entrada}});
        } catch (const EKxError& erro) {
            throw EKxError(QStringLiteral("Erro na gravação do pedido !\r\n>> ") + erro.Message());
        }
        tx.Commit();
        return pedido;
    } catch (const EKxError& erro) {
        tx.Rollback();
        QString texto = erro.Message();
        // One leading '-' is stripped, and a new one is put before the whole text, so the result
        // is again a refusal.
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        throw EKxError(QStringLiteral("-Erro na criação do Pedido de Entrada !\r\n>> ") + texto);
    }
}

// Everything that can refuse (no contract, no standard value) runs before the note is created.
// Only the final block writes to the database.
std::unique_ptr<TNotaEntrada> TDocumentoEntradaEquipamento::GeraNotaEntrada(qint64 entrada)
{
    using documentoentrada::D;
    using documentoentrada::K;
    using documentoentrada::T;
    TKxConnection* conexao = TKxConnection::GetDefault();
    const QVariantMap cab = documentoentrada::Cabecalho(entrada);
    const qint64 contrato = K(cab, "FK_CONTRATOSERVICO");
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    // The REMESSA complement for the company and client supplies operation, macro, physical
    // operation, carrier, series and IPI split. Without a complement, each value comes out as 0 or
    // empty and is skipped below.
    std::unique_ptr<TPedidoNotaComplemento> complemento = TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(
        empresa, K(cab, "FK_CLIFOR"), QStringLiteral("REMESSA"));
    const bool temComplemento = complemento && complemento->Active() && !complemento->IsEmpty();
    auto compInt = [&](int coluna) -> qint64 {
        // Without a complement, or for a null column, the result is 0 or empty text, which the
        // setters below treat as not given.
        return temComplemento && !complemento->IsFieldNull(coluna) ? complemento->GetFieldAsLargeInt(coluna) : 0;
    };
    auto compTexto = [&](int coluna) -> QString {
        return temComplemento && !complemento->IsFieldNull(coluna) ? complemento->GetFieldAsString(coluna).trimmed()
                                                                  : QString();
    };
    const qint64 operacao = compInt(TPedidoNotaComplemento::fk_operNotaFinalidade);
    const QString macro = compTexto(TPedidoNotaComplemento::fk_macro);
    const qint64 operFisica = compInt(TPedidoNotaComplemento::fk_operFisica);

    const auto contratos = documentoentrada::Linhas(
        QStringLiteral("SELECT CS.TIPOFRETEENTRADA, CS.FK_CLIFOR, CS.FK_CONDPAGTO, CS.NUMERO, CS.SEUPEDIDO FROM "
                       "FATCONTRATOSERVICO CS WHERE CS.PK_CONTRATOSERVICO = :C"),
        {QStringLiteral("TIPOFRETEENTRADA"), QStringLiteral("FK_CLIFOR"), QStringLiteral("FK_CONDPAGTO"),
         QStringLiteral("NUMERO"), QStringLiteral("SEUPEDIDO")},
        {{QStringLiteral("C"), contrato}});
    if (contratos.isEmpty())
        documentoentrada::SemContrato(contrato);
    const QVariantMap& c = contratos.first();

    // A line whose exit line has no contract item gives no item.
    QVector<QVariantMap> maquinas;
    // Unlike the order, the note drops lines without a contract item instead of refusing them.
    for (const QVariantMap& m : documentoentrada::Maquinas(entrada))
        if (K(m, "PK_CONTRATOSERVICOITEM") > 0)
            maquinas.append(m);
    QVector<QVariantMap> acessorios;
    for (const QVariantMap& m : documentoentrada::Acessorios(entrada))
        if (K(m, "PK_CONTRATOSERVICOITEM") > 0)
            acessorios.append(m);
    // Every machine priced before the note is made.
    QVector<TKxDecimal> padrao;
    for (const QVariantMap& m : maquinas)
        padrao.append(ValorPadraoProduto(T(m, "FK_PRODUTO")));

    auto nota = std::make_unique<TNotaEntrada>();
    TBusinessSemValidacao montagem(nota.get());
    nota->LoadByPk(-1);
    nota->Append();
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, K(c, "FK_CLIFOR"));
    nota->SetFieldAsInteger(TPedidoNota::fk_empresa, empresa);
    if (const qint64 transp = compInt(TPedidoNotaComplemento::fk_transp); transp > 0)
        nota->SetFieldAsInteger(TNota::fk_transpNota, transp);
    if (const QString serie = compTexto(TPedidoNotaComplemento::fk_serieNota); !serie.isEmpty())
        nota->SetFieldAsString(TNota::fk_serieNota, serie);
    if (const QString desdobra = compTexto(TPedidoNotaComplemento::desdobramentoIpi); !desdobra.isEmpty())
        nota->SetFieldAsString(TPedidoNota::DesdobramentoIPI, desdobra);
    if (const qint64 cond = K(c, "FK_CONDPAGTO"); cond > 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, cond);
    // The client's default billing address, as an order made from the return would take.
    const auto enderecos = kxsql::Select(conexao,
                                         QStringLiteral(" Select PK_EndCliFor From AllEndCliFor Where FK_CliFor = :C "
                                                        "and Faturamento = '1' and EndDefault = '1' Order By "
                                                        "PK_EndCliFor"),
                                         {{QStringLiteral("C"), K(c, "FK_CLIFOR")}});
    // The first matching address by key is used; when there is none, the field stays unset.
    if (!enderecos.isEmpty())
        nota->SetFieldAsInteger(TPedidoNota::fk_endComercial, kxsql::Key(enderecos.first().value(0)));

    TPedidoNotaMensagem* mensagens = nota->GetMensagens();
    mensagens->Append();
    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("1"));
    // The message joins the contract number, the return key and the client's order with \r\n, for
    // example "N. Contrato : 123\r\nN. Entrada Equipamento : 45\r\nSeu Pedido : X".
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem,
                                QStringLiteral("N. Contrato : ") + T(c, "NUMERO") +
                                    QStringLiteral("\r\nN. Entrada Equipamento : ") + QString::number(entrada) +
                                    QStringLiteral("\r\nSeu Pedido : ") + T(c, "SEUPEDIDO"));
    mensagens->Post();

    nota->SetFieldAsString(TNota::viaTransport, QStringLiteral("1"));
    if (operacao > 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_operNota, operacao);
    const QVariant dataEntrada = cab.value(QStringLiteral("DATAENTRADA"));
    // A return without a date leaves the emission and entry dates unset, while the hour is written
    // anyway.
    if (!dataEntrada.isNull()) {
        nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(dataEntrada.toDate(), QTime(0, 0)));
        nota->SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(dataEntrada.toDate(), QTime(0, 0)));
    }
    nota->SetFieldAsString(TNota::horaEmissao, T(cab, "HORAENTRADA"));
    const QDateTime agora = conexao->DATETIME();
    // The generation date and time come from the connection's clock, the time as HH:mm:ss.
    nota->SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(agora.date(), QTime(0, 0)));
    nota->SetFieldAsString(TPedidoNota::horaGeracao, agora.time().toString(QStringLiteral("HH:mm:ss")));
    if (const QString frete = T(c, "TIPOFRETEENTRADA"); !frete.isEmpty())
        nota->SetFieldAsString(TPedidoNota::tipoFrete, frete);

    TItemNotaEntrada* itens = nota->GetItems();
    // Each call appends and posts one item. Operation, macro, physical operation, unit and fiscal
    // class are set only when given.
    auto item = [&](const QVariantMap& m, const QString& codigo, const TKxDecimal& valor, const TKxDecimal& quantidade) {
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
        // The note uses two spaces between code and description, where the order's description
        // uses four.
        const QString descricao = codigo + QStringLiteral("  ") + T(m, "DESCRICAO");
        itens->SetFieldAsString(TItemPedidoNota::descricao, descricao);
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, descricao);
        if (const QString un = T(m, "FK_UNIDADEVENDA"); !un.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, un);
        itens->SetFieldDecimal(TItemPedidoNota::pesoLiquidoTotal, D(m, "PESOLIQUIDO"));
        itens->SetFieldDecimal(TItemPedidoNota::pesoBrutoTotal, D(m, "PESOBRUTO"));
        if (const qint64 clas = K(m, "FK_CLASFISCAL"); clas > 0)
            itens->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, clas);
        itens->Post();
    };
    // Each machine is one unit at its standard value; each accessory takes its quantity back at
    // the contract item's real unit price.
    for (int i = 0; i < maquinas.size(); ++i)
        item(maquinas.at(i), T(maquinas.at(i), "FK_EQUIPAMENTO"), padrao.at(i), TKxDecimal::FromInt(1));
    for (const QVariantMap& m : acessorios)
        item(m, T(m, "FK_PRODUTO"), D(m, "PRUNITARIOREAL"), D(m, "QTDEENTRADA"));

    // Stored by its own transaction as it stands: number, series and the
    // rest are completed in the incoming-note screen, whose save checks them.
    TKxTransacao tx(conexao);
    {
        TBusinessSemValidacao semValidacao(nota.get());
        nota->Post();
        // The note is posted and then applied with ApplyUpdates(0) before the transaction commits.
        nota->ApplyUpdates(0);
    }
    tx.Commit();
    nota->setProperty("Parametro", 4);
    return nota;
}
