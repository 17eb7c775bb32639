// The orders and the notes of an equipment exchange: what came back and what
// went out in its place, each valued with the contract item of the line that
// came back.
#include "trocaequipamento.h"

#include "businessguards.h"
#include "classgerapedido.h"
#include "classgerapedidoitem.h"
#include "configmanutencao.h"
#include "itemnotaentrada.h"
#include "itemnotasaida.h"
#include "itempedidonota.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "notaendprestservico.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotamensagem.h"
#include "runtimesession.h"

#include <QDateTime>
#include <QVariantMap>

namespace trocadocumentos {

// A null value gives an empty string; anything else is converted by kxsql::Text and trimmed, so
// padded codes from the database compare and print without their blanks.
QString Texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

// Never fails: null and unparsable text both give 0, and a value that already holds a TKxDecimal
// is returned as it is without a text round trip.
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

// Every refusal in this file goes through here. The message gets a leading '-', which SemTraco
// strips again when GeraPedidos or GeraNotasTroca wrap a caught error in their own message.
[[noreturn]] void Nega(const QString& mensagem)
{
    throw EKxError(QLatin1Char('-') + mensagem);
}

// Only one leading dash is removed: "-Erro" gives "Erro", "--Erro" gives "-Erro", and text without
// a dash is returned unchanged.
QString SemTraco(const QString& texto)
{
    return texto.startsWith(QLatin1Char('-')) ? texto.mid(1) : texto;
}

// Runs the query on the default connection and names each column by its position. The names must
// follow the SELECT's column order. Columns beyond the list are dropped, and a name with no column
// is simply absent from the map, so reading it gives a null value.
QVector<QVariantMap> Linhas(const QString& sql, const QStringList& nomes, const QVariantMap& params)
{
    QVector<QVariantMap> out;
    for (const kxsql::TRow& linha : kxsql::Select(TKxConnection::GetDefault(), sql, params)) {
        QVariantMap m;
        for (int i = 0; i < nomes.size() && i < linha.size(); ++i)
            m.insert(nomes.at(i), linha.value(i));
        out.append(m);
    }
    return out;
}

// The named column as trimmed text; empty when the column is null or absent.
QString T(const QVariantMap& m, const char* nome)
{
    return Texto(m.value(QString::fromLatin1(nome)));
}

// The named column as a decimal; 0 when it is null, absent or unparsable.
TKxDecimal D(const QVariantMap& m, const char* nome)
{
    return Decimal(m.value(QString::fromLatin1(nome)));
}

// The named column read through kxsql::Key, as used for every key and foreign key here.
qint64 K(const QVariantMap& m, const char* nome)
{
    return kxsql::Key(m.value(QString::fromLatin1(nome)));
}

// The columns of the contract item a line is valued with.
const QStringList kItem{QStringLiteral("PK_CONTRATOSERVICOITEM"), QStringLiteral("PRECOUNITARIO"),
                        QStringLiteral("PRUNITARIOREAL"), QStringLiteral("TOTALITEM"), QStringLiteral("PESOLIQUIDO"),
                        QStringLiteral("PESOBRUTO"), QStringLiteral("TIPOITEM"), QStringLiteral("FK_CLASFISCAL")};
// Must list the same columns in the same order as kItem, because Linhas names columns by position
// and Nomes appends kItem after each query's own names.
const char* const kItemSql = "CSI.PK_CONTRATOSERVICOITEM, CSI.PRECOUNITARIO, CSI.PRUNITARIOREAL, CSI.TOTALITEM, "
                             "PI.PESOLIQUIDO, PI.PESOBRUTO, CSI.TIPOITEM, PI.FK_CLASFISCAL";

// Example: the five machine names plus the eight item names give thirteen names for the thirteen
// selected columns.
QStringList Nomes(const QStringList& proprios)
{
    return proprios + kItem;
}

// Everything an exchange's documents read, from the stored records.
struct TTroca {
    // ENTRADA, CONTRATO, DATAENTRADA, HORAENTRADA, PEDIDOENTRADA, SAIDA and PEDIDOSAIDA; the two
    // order columns are null until GeraPedidos links the orders.
    QVariantMap Cabecalho;
    QVariantMap Contrato;
    QVector<QVariantMap> MaquinasEntrada;
    QVector<QVariantMap> AcessoriosEntrada;
    QVector<QVariantMap> MaquinasSaida;
    QVector<QVariantMap> AcessoriosSaida;
};

// Reads everything from the database in its current state, not from an open TTrocaEquipamento. It
// refuses, by raising, when the return does not exist, is not linked to an exit, has no contract,
// has no return line, or has any line whose contract item is not found.
TTroca Le(qint64 entrada)
{
    TTroca t;
    const auto cabecalhos = Linhas(
        QStringLiteral("SELECT E.PK_ENTRADAEQUIPAMENTO, E.FK_CONTRATOSERVICO, E.DATAENTRADA, E.HORAENTRADA, "
                       "E.FK_PEDIDO, E.FK_SAIDAEQUIPAMENTOTROCA, S.FK_PEDIDO FROM MANENTRADAEQUIPAMENTO E LEFT JOIN "
                       "MANSAIDAEQUIPAMENTO S ON (S.PK_SAIDAEQUIPAMENTO = E.FK_SAIDAEQUIPAMENTOTROCA) WHERE "
                       "E.PK_ENTRADAEQUIPAMENTO = :E AND E.FK_SAIDAEQUIPAMENTOTROCA > 0"),
        {QStringLiteral("ENTRADA"), QStringLiteral("CONTRATO"), QStringLiteral("DATAENTRADA"),
         QStringLiteral("HORAENTRADA"), QStringLiteral("PEDIDOENTRADA"), QStringLiteral("SAIDA"),
         QStringLiteral("PEDIDOSAIDA")},
        {{QStringLiteral("E"), entrada}});
    // The WHERE clause also requires FK_SAIDAEQUIPAMENTOTROCA > 0, so a return that is not an
    // exchange is reported as not found.
    if (cabecalhos.isEmpty())
        Nega(QStringLiteral("Troca de equipamento %1 não encontrada !").arg(entrada));
    t.Cabecalho = cabecalhos.first();
    // The contract is taken from the return header. It drives the orders' and notes' client,
    // payment terms, freight and addresses.
    const qint64 contrato = K(t.Cabecalho, "CONTRATO");
    const auto contratos = Linhas(
        QStringLiteral("Select CS.TipoFreteEntrada,CS.TipoFreteSaida,CS.FK_Indice,CS.FK_Empresas, CS.FK_CliFor,"
                       "CS.FK_Condpagto,CS.FK_TabPreco,CS.FK_EndCobranca,CS.FK_EndEntrega, CS.PK_ContratoServico,"
                       "CS.FK_ContatoClifor,CS.VLrFixoMoeda,CS.ValorFreteEntrada, CS.ValorFreteSaida,CS.Numero,"
                       "CS.SeuPedido,CS.NumeroEntrega,CS.ComplementoEntrega, CS.BairroEntrega,CS.fk_Municipio,"
                       "CS.CepEntrega,CS.fk_Uf,Cs.PontoReferencia, CS.EnderecoEntrega From FatContratoServico CS Where "
                       "CS.PK_ContratoServico = :C"),
        {QStringLiteral("TIPOFRETEENTRADA"), QStringLiteral("TIPOFRETESAIDA"), QStringLiteral("FK_INDICE"),
         QStringLiteral("FK_EMPRESAS"), QStringLiteral("FK_CLIFOR"), QStringLiteral("FK_CONDPAGTO"),
         QStringLiteral("FK_TABPRECO"), QStringLiteral("FK_ENDCOBRANCA"), QStringLiteral("FK_ENDENTREGA"),
         QStringLiteral("PK_CONTRATOSERVICO"), QStringLiteral("FK_CONTATOCLIFOR"), QStringLiteral("VLRFIXOMOEDA"),
         QStringLiteral("VALORFRETEENTRADA"), QStringLiteral("VALORFRETESAIDA"), QStringLiteral("NUMERO"),
         QStringLiteral("SEUPEDIDO"), QStringLiteral("NUMEROENTREGA"), QStringLiteral("COMPLEMENTOENTREGA"),
         QStringLiteral("BAIRROENTREGA"), QStringLiteral("FK_MUNICIPIO"), QStringLiteral("CEPENTREGA"),
         QStringLiteral("FK_UF"), QStringLiteral("PONTOREFERENCIA"), QStringLiteral("ENDERECOENTREGA")},
        {{QStringLiteral("C"), contrato}});
    if (contratos.isEmpty())
        Nega(QStringLiteral("Não foram encontradas informações do contrato \"%1\" para geração do pedido !")
                   .arg(contrato));
    t.Contrato = contratos.first();
    const QVariantMap pe{{QStringLiteral("E"), entrada}};
    // Both exit line sets are read through the exit key linked in the return header.
    const QVariantMap ps{{QStringLiteral("S"), K(t.Cabecalho, "SAIDA")}};
    const QString item = QString::fromLatin1(kItemSql);
    // A returned machine reaches its contract item through its exit line (SEI), which also gives
    // the unit and stock place the order and note lines use.
    t.MaquinasEntrada = Linhas(
        QStringLiteral("SELECT EEI.FK_EQUIPAMENTO, EEI.FK_PRODUTO, P.DESCRICAORED, SEI.FK_UNIDADEFISICA, "
                       "SEI.FK_LOCALESTOQUE, ") +
            item +
            QStringLiteral(" FROM MANENTRADAEQUIPAMENTOITEM EEI LEFT JOIN MANSAIDAEQUIPAMENTOITEM SEI ON "
                           "(SEI.PK_SAIDAEQUIPAMENTOITEM = EEI.FK_SAIDAEQUIPAMENTOITEM) LEFT JOIN FATPRODUTO P ON "
                           "(P.PK_PRODUTO = EEI.FK_PRODUTO) LEFT JOIN FATCONTRATOSERVICOITEM CSI ON "
                           "(CSI.PK_CONTRATOSERVICOITEM = SEI.FK_CONTRATOSERVICOITEM) LEFT JOIN FATPRODUTO PI ON "
                           "(PI.PK_PRODUTO = CSI.FK_PRODUTO) WHERE EEI.FK_ENTRADAEQUIPAMENTO = :E ORDER BY "
                           "EEI.PK_ENTRADAEQUIPAMENTOITEM"),
        Nomes({QStringLiteral("CODIGO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("DESCRICAO"),
               QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FK_LOCALESTOQUE")}),
        pe);
    // FK_PRODUTO is selected twice so that CODIGO and FK_PRODUTO both hold the product code. The
    // item description then reads "code    short description", as it does for machines.
    t.AcessoriosEntrada = Linhas(
        QStringLiteral("SELECT EAI.FK_PRODUTO, EAI.FK_PRODUTO, P.DESCRICAORED, SAI.FK_UNIDADEFISICA, "
                       "SAI.FK_LOCALESTOQUE, EAI.QTDEENTRADA, ") +
            item +
            QStringLiteral(" FROM MANENTRADAACESSORIOITEM EAI LEFT JOIN MANSAIDAACESSORIOITEM SAI ON "
                           "(SAI.PK_SAIDAACESSORIOITEM = EAI.FK_SAIDAACESSORIOITEM) LEFT JOIN FATPRODUTO P ON "
                           "(P.PK_PRODUTO = EAI.FK_PRODUTO) LEFT JOIN FATCONTRATOSERVICOITEM CSI ON "
                           "(CSI.PK_CONTRATOSERVICOITEM = SAI.FK_CONTRATOSERVICOITEM) LEFT JOIN FATPRODUTO PI ON "
                           "(PI.PK_PRODUTO = CSI.FK_PRODUTO) WHERE EAI.FK_ENTRADAEQUIPAMENTO = :E ORDER BY "
                           "EAI.PK_ENTRADAACESSORIOITEM"),
        Nomes({QStringLiteral("CODIGO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("DESCRICAO"),
               QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("QUANTIDADE")}),
        pe);
    // The new machine's description comes from the equipment record, while a returned machine's
    // comes from the product's short description.
    t.MaquinasSaida = Linhas(
        QStringLiteral("SELECT SEI.FK_EQUIPAMENTO, E.FK_PRODUTO, E.DESCRICAO, SEI.FK_UNIDADEFISICA, "
                       "SEI.FK_LOCALESTOQUE, ") +
            item +
            QStringLiteral(" FROM MANSAIDAEQUIPAMENTOITEM SEI LEFT JOIN MANEQUIPAMENTO E ON (E.PK_EQUIPAMENTO = "
                           "SEI.FK_EQUIPAMENTO) LEFT JOIN FATCONTRATOSERVICOITEM CSI ON (CSI.PK_CONTRATOSERVICOITEM = "
                           "SEI.FK_CONTRATOSERVICOITEM) LEFT JOIN FATPRODUTO PI ON (PI.PK_PRODUTO = CSI.FK_PRODUTO) "
                           "WHERE SEI.FK_SAIDAEQUIPAMENTO = :S ORDER BY SEI.PK_SAIDAEQUIPAMENTOITEM"),
        Nomes({QStringLiteral("CODIGO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("DESCRICAO"),
               QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FK_LOCALESTOQUE")}),
        ps);
    // Exit accessories are read with their own quantity (QTDESAIDA), which the notes use as the
    // line quantity.
    t.AcessoriosSaida = Linhas(
        QStringLiteral("SELECT SAI.FK_PRODUTO, SAI.FK_PRODUTO, P.DESCRICAO, SAI.FK_UNIDADEFISICA, "
                       "SAI.FK_LOCALESTOQUE, SAI.QTDESAIDA, ") +
            item +
            QStringLiteral(" FROM MANSAIDAACESSORIOITEM SAI LEFT JOIN FATPRODUTO P ON (P.PK_PRODUTO = SAI.FK_PRODUTO) "
                           "LEFT JOIN FATCONTRATOSERVICOITEM CSI ON (CSI.PK_CONTRATOSERVICOITEM = "
                           "SAI.FK_CONTRATOSERVICOITEM) LEFT JOIN FATPRODUTO PI ON (PI.PK_PRODUTO = CSI.FK_PRODUTO) "
                           "WHERE SAI.FK_SAIDAEQUIPAMENTO = :S ORDER BY SAI.PK_SAIDAACESSORIOITEM"),
        Nomes({QStringLiteral("CODIGO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("DESCRICAO"),
               QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("QUANTIDADE")}),
        ps);
    // Only the return side is required to have lines. An exchange whose exit has no lines still
    // passes and yields an exit order or note with no items.
    if (t.MaquinasEntrada.isEmpty() && t.AcessoriosEntrada.isEmpty())
        Nega(QStringLiteral("Informe uma entrada de equipamento ou acessório."));
    // A line is valued with the contract item of what came back: without one it has no value.
    for (const QVector<QVariantMap>* linhas : {&t.MaquinasEntrada, &t.AcessoriosEntrada, &t.MaquinasSaida,
                                               &t.AcessoriosSaida})
        for (const QVariantMap& m : *linhas)
            if (K(m, "PK_CONTRATOSERVICOITEM") <= 0)
                Nega(QStringLiteral("Ítem do contrato \"%1\" não encontrado para o produto \"%2\" !")
                           .arg(T(t.Contrato, "NUMERO"), T(m, "FK_PRODUTO")));
    // The four vectors keep their key order, which fixes the item numbering in Pedido and the
    // pairing with the prices in GeraNotasTroca.
    return t;
}

// The date at midnight; the hour of the exchange is carried separately as text (HORAENTRADA).
QDateTime Dia(const QVariant& data)
{
    return QDateTime(data.toDate(), QTime(0, 0));
}

// The default formula and note operation of the service orders, checked.
QString FormulaPadrao(TKxConnection* conexao)
{
    // Switched off, it gives an empty formula and the exit order items carry none. Switched on, a
    // blank formula or one missing from FatMacro refuses.
    if (!TConfigManutencao::Ligado(QStringLiteral("permitirFormulaFiscalServ")))
        return QString();
    const QString formula = RemoveMaskChars(TConfigManutencao::Valor(QStringLiteral("lblFormulaFiscalServico"))).trimmed();
    if (formula.isEmpty())
        Nega(QStringLiteral("Nas configurações do sistema esta informado Fórmula fiscal padrão,\rmas não informou a "
                              "fórmula"));
    // Count(*) always returns one row, so first() is safe to read here.
    const auto existe = kxsql::Select(conexao, QStringLiteral("Select Count(*) Qtde From FatMacro Where PK_Macro = :M"),
                                      {{QStringLiteral("M"), formula}});
    if (kxsql::Key(existe.first().value(0)) == 0)
        Nega(QStringLiteral(" Produto somador de notas :") + formula +
               QStringLiteral(" informado nas configurações do sistema nao existe,") +
               QStringLiteral("\rverifique o cadastro de Fórmula Fiscal."));
    return formula;
}

// Switched off, it gives 0. Switched on, a value that is not a number, is 0, or is missing from
// FatOperNota refuses.
qint64 OperacaoPadrao(TKxConnection* conexao)
{
    if (!TConfigManutencao::Ligado(QStringLiteral("CKBPermitirOperacaoNotaServico")))
        return 0;
    bool ok = false;
    const qint64 operacao = TConfigManutencao::Valor(QStringLiteral("lblOperacaoNotaServico")).trimmed().toLongLong(&ok);
    if (!ok || operacao == 0)
        Nega(QStringLiteral("Nas preferênicas comerciais esta informado operação de nota padrão,\rmas não informou a "
                              "operaçao"));
    const auto existe = kxsql::Select(conexao,
                                      QStringLiteral("Select Count(*) Qtde From FatOperNota Where PK_OperNota = :O"),
                                      {{QStringLiteral("O"), operacao}});
    if (kxsql::Key(existe.first().value(0)) == 0)
        Nega(QStringLiteral(" Operação de nota  :") + QString::number(operacao) +
               QStringLiteral(" informado nas configurações do sistema não existe,") +
               QStringLiteral("\rverifique o cadastro de Operação de nota."));
    return operacao;
}

// One order of the exchange: its header and one item a line, numbered from 1.
qint64 Pedido(const TTroca& t, const QString& tipo, qint64 contaCorrente, qint64 operacao, const QString& formula,
              const QVector<QVariantMap>& maquinas, const QVector<QVariantMap>& acessorios)
{
    // The contract map supplies every commercial field of the header; tipo "E" selects the return
    // freight type, any other value the exit freight type.
    const QVariantMap& c = t.Contrato;
    const bool entrada = tipo == QLatin1String("E");
    auto geraPedido = TEntidadeCustom::Create<TClassGeraPedido>();
    auto geraItem = TEntidadeCustom::Create<TClassGeraPedidoItem>();
    TDadosPedido d;
    d.TipoPedido = tipo;
    // The status and the "P" mark are fixed for every order made here.
    d.StatusPedido = 5;
    d.PedidoNota = QStringLiteral("P");
    d.Hora = T(t.Cabecalho, "HORAENTRADA");
    d.TipoFrete = T(c, entrada ? "TIPOFRETEENTRADA" : "TIPOFRETESAIDA");
    d.ViaTransporte = QStringLiteral("1");
    d.Indice = T(c, "FK_INDICE");
    d.ObsNota1 = T(c, "NUMERO");
    // The exit order notes the exit key and the return order notes the return key, each in its own
    // observation field; the other field stays empty.
    d.ObsNota2 = entrada ? QString() : QString::number(K(t.Cabecalho, "SAIDA"));
    d.ObsNota3 = entrada ? QString::number(K(t.Cabecalho, "ENTRADA")) : QString();
    d.Empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    d.ContaCorrente = contaCorrente;
    d.OperNota = operacao;
    d.CliFor = K(c, "FK_CLIFOR");
    d.CondPagto = K(c, "FK_CONDPAGTO");
    d.TabPreco = K(c, "FK_TABPRECO");
    d.EndCobranca = K(c, "FK_ENDCOBRANCA");
    d.EndEntrega = K(c, "FK_ENDENTREGA");
    d.ContratoServico = K(c, "PK_CONTRATOSERVICO");
    d.ContatoCliFor = K(c, "FK_CONTATOCLIFOR");
    // Issue and reservation dates are both the return's date at midnight, so both orders carry the
    // exchange's date, not the day they are generated.
    d.Emissao = Dia(t.Cabecalho.value(QStringLiteral("DATAENTRADA")));
    d.DataReserva = d.Emissao;
    d.VlrFixoMoeda = D(c, "VLRFIXOMOEDA");
    // Freight value is always 0, while the freight type still comes from the contract.
    d.ValorFrete = TKxDecimal::FromInt(0);
    d.SeuPedido = T(c, "SEUPEDIDO");
    d.Comprador = 0;
    // The order's key is taken here, before its items are built, and returned after GravaPedido.
    const qint64 pedido = geraPedido->GeraPedido(d);
    // Numbering runs across both sets: machines first, then accessories. With two machines and one
    // accessory the items are 1, 2 and 3.
    int numero = 0;
    for (const QVector<QVariantMap>* linhas : {&maquinas, &acessorios})
        for (const QVariantMap& m : *linhas) {
            TDadosPedidoItem i;
            i.Macro = formula;
            i.Descricao = T(m, "CODIGO") + QStringLiteral("    ") + T(m, "DESCRICAO");
            i.DescricaoRed = i.Descricao;
            i.Produto = T(m, "FK_PRODUTO");
            i.UnidadeFisica = T(m, "FK_UNIDADEFISICA");
            i.TipoItem = T(m, "TIPOITEM");
            i.Consumo = QStringLiteral("0");
            i.ClasFiscal = K(m, "FK_CLASFISCAL");
            i.OperNota = operacao;
            i.LocalEstoque = K(m, "FK_LOCALESTOQUE");
            i.NumeroItem = ++numero;
            // Each item has quantity 1 and the contract item's price, real price and total,
            // whether the line is a machine or an accessory.
            i.Quantidade = TKxDecimal::FromInt(1);
            i.PrecoUnitario = D(m, "PRECOUNITARIO");
            i.PrUnitarioReal = D(m, "PRUNITARIOREAL");
            i.TotalItem = D(m, "TOTALITEM");
            i.PesoLiquido = D(m, "PESOLIQUIDO");
            i.PesoBruto = D(m, "PESOBRUTO");
            geraItem->GeraItemPedido(i);
        }
    // Stored only after every item was built; an error before this point leaves no order from this
    // call.
    geraPedido->GravaPedido();
    return pedido;
}

} // namespace trocadocumentos


// Le runs before the transaction and outside the try, so its refusals reach the caller unwrapped.
// Both orders are made and linked to their headers in one transaction, and an EKxError anywhere
// inside rolls back all of it.
QPair<qint64, qint64> TTrocaEquipamento::GeraPedidos(qint64 entrada)
{
    namespace td = trocadocumentos;
    const td::TTroca t = td::Le(entrada);
    // Either order already linked refuses, so running this twice cannot make a second pair of
    // orders.
    if (!t.Cabecalho.value(QStringLiteral("PEDIDOENTRADA")).isNull() ||
        !t.Cabecalho.value(QStringLiteral("PEDIDOSAIDA")).isNull())
        td::Nega(QStringLiteral("Ja foi gerado pedido para esta troca."));
    TKxConnection* conexao = TKxConnection::GetDefault();
    const qint64 empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    TKxTransacao tx(conexao);
    try {
        // The receivables bank account of the session company. Only the exit order receives it.
        const qint64 conta = TEntidadeCustom::Create<TClassGeraPedido>()->ContaCorrenteReceber(empresa);
        // What came back: no operation, no formula, no bank account.
        const qint64 pedidoEntrada = td::Pedido(t, QStringLiteral("E"), 0, 0, QString(), t.MaquinasEntrada,
                                                t.AcessoriosEntrada);
        // Links the return order to the return header; this is the PEDIDOENTRADA read by the check
        // above.
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE MANENTRADAEQUIPAMENTO SET FK_PEDIDO = :P WHERE PK_ENTRADAEQUIPAMENTO = :E"),
                    {{QStringLiteral("P"), pedidoEntrada}, {QStringLiteral("E"), entrada}});
        // The formula and operation checks run after the return order is already made. A refusal
        // here rolls back that order and the link with it.
        const QString formula = td::FormulaPadrao(conexao);
        const qint64 operacao = td::OperacaoPadrao(conexao);
        const qint64 pedidoSaida = td::Pedido(t, QStringLiteral("S"), conta, operacao, formula, t.MaquinasSaida,
                                              t.AcessoriosSaida);
        // Links the exit order to the exit header named in the return, which feeds PEDIDOSAIDA.
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE MANSAIDAEQUIPAMENTO SET FK_PEDIDO = :P WHERE PK_SAIDAEQUIPAMENTO = :S"),
                    {{QStringLiteral("P"), pedidoSaida}, {QStringLiteral("S"), td::K(t.Cabecalho, "SAIDA")}});
        tx.Commit();
        return {pedidoEntrada, pedidoSaida};
    } catch (const EKxError& erro) {
        tx.Rollback();
        // The caller sees a single message: the order error prefix followed by the cause, without
        // the cause's leading dash.
        throw EKxError(QStringLiteral("-Erro na criação do Pedido !\r\n>> ") + td::SemTraco(erro.Message()));
    }
}

// Both remittance notes are made in one transaction, and Le runs inside the try, so a refusal
// there also comes back wrapped in the note error message. Either note failing rolls back both.
QPair<qint64, qint64> TTrocaEquipamento::GeraNotasTroca(qint64 entrada)
{
    namespace td = trocadocumentos;
    using td::D;
    using td::K;
    using td::T;
    TKxConnection* conexao = TKxConnection::GetDefault();
    TKxTransacao tx(conexao);
    try {
        const td::TTroca t = td::Le(entrada);
        const QVariantMap& c = t.Contrato;
        const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
        const qint64 cliente = K(c, "FK_CLIFOR");
        // The client's "REMESSA" complement for the session company supplies the operation,
        // formula, physical operation, carrier, series and IPI split of both notes.
        std::unique_ptr<TPedidoNotaComplemento> complemento =
            TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(empresa, cliente, QStringLiteral("REMESSA"));
        // A complement that is missing, inactive or empty counts as absent.
        const bool temComplemento = complemento && complemento->Active() && !complemento->IsEmpty();
        // With no complement, or a null field, compInt gives 0 and compTexto an empty string.
        // Every use below then skips setting that field.
        auto compInt = [&](int coluna) -> qint64 {
            return temComplemento && !complemento->IsFieldNull(coluna) ? complemento->GetFieldAsLargeInt(coluna) : 0;
        };
        auto compTexto = [&](int coluna) -> QString {
            return temComplemento && !complemento->IsFieldNull(coluna)
                       ? complemento->GetFieldAsString(coluna).trimmed()
                       : QString();
        };
        const qint64 operacao = compInt(TPedidoNotaComplemento::fk_operNotaFinalidade);
        const QString macro = compTexto(TPedidoNotaComplemento::fk_macro);
        const qint64 operFisica = compInt(TPedidoNotaComplemento::fk_operFisica);
        const QDateTime data = td::Dia(t.Cabecalho.value(QStringLiteral("DATAENTRADA")));
        // The generation date is this date at midnight and the generation hour this time as
        // HH:mm:ss; the issue date is the exchange's date instead.
        const QDateTime agora = conexao->DATETIME();
        // Every machine priced before either note is made.
        QVector<TKxDecimal> valoresEntrada;
        for (const QVariantMap& m : t.MaquinasEntrada)
            valoresEntrada.append(ValorBasicoProduto(T(m, "FK_PRODUTO")));
        QVector<TKxDecimal> valoresSaida;
        for (const QVariantMap& m : t.MaquinasSaida)
            valoresSaida.append(ValorBasicoProduto(T(m, "FK_PRODUTO")));

        // The header both notes share; the message names the return or the exit.
        auto cabecalho = [&](TPedidoNota* nota, const QString& mensagem, const char* frete) {
            // The note is loaded with key -1 and a new row is appended, so each call starts a
            // fresh note instead of editing one.
            nota->LoadByPk(-1);
            nota->Append();
            nota->SetFieldAsInteger(TPedidoNota::fk_clifor, cliente);
            // The carrier, series, IPI split, payment terms and commercial address are each set
            // only when there is a value; otherwise the field is left as Append made it.
            if (const qint64 transp = compInt(TPedidoNotaComplemento::fk_transp); transp > 0)
                nota->SetFieldAsInteger(TNota::fk_transpNota, transp);
            nota->SetFieldAsInteger(TPedidoNota::fk_empresa, empresa);
            if (const QString serie = compTexto(TPedidoNotaComplemento::fk_serieNota); !serie.isEmpty())
                nota->SetFieldAsString(TNota::fk_serieNota, serie);
            if (const QString desdobra = compTexto(TPedidoNotaComplemento::desdobramentoIpi); !desdobra.isEmpty())
                nota->SetFieldAsString(TPedidoNota::DesdobramentoIPI, desdobra);
            if (const qint64 cond = K(c, "FK_CONDPAGTO"); cond > 0)
                nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, cond);
            // The note's commercial address is the client's default billing address.
            if (const qint64 endereco = EnderecoFaturamento(cliente); endereco > 0)
                nota->SetFieldAsInteger(TPedidoNota::fk_endComercial, endereco);
            // One message with obs "1": the contract number, the line naming the return or exit,
            // and the client's order number, separated by CR-LF.
            TPedidoNotaMensagem* mensagens = nota->GetMensagens();
            mensagens->Append();
            mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("1"));
            mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem,
                                        QStringLiteral("N. Contrato : ") + T(c, "NUMERO") + QStringLiteral("\r\n") +
                                            mensagem + QStringLiteral("\r\nSeu Pedido : ") + T(c, "SEUPEDIDO"));
            mensagens->Post();
            nota->SetFieldAsString(TNota::viaTransport, QStringLiteral("1"));
            // The note operation is set only when the complement supplies one; the items repeat
            // the same rule below.
            if (operacao > 0)
                nota->SetFieldAsInteger(TPedidoNota::fk_operNota, operacao);
            nota->SetFieldAsDateTime(TNota::dataEmissao, data);
            nota->SetFieldAsString(TNota::horaEmissao, T(t.Cabecalho, "HORAENTRADA"));
            nota->SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(agora.date(), QTime(0, 0)));
            nota->SetFieldAsString(TPedidoNota::horaGeracao, agora.time().toString(QStringLiteral("HH:mm:ss")));
            if (const QString tipo = T(c, frete); !tipo.isEmpty())
                nota->SetFieldAsString(TPedidoNota::tipoFrete, tipo);
        };
        // Unit value and quantity come from the caller. Machines pass their ValorBasicoProduto
        // with 1; accessories pass the contract item's real price with their quantity.
        auto item = [&](TItemPedidoNota* itens, const QVariantMap& m, const TKxDecimal& valor,
                        const TKxDecimal& quantidade) {
            itens->Append();
            itens->SetFieldAsString(TItemPedidoNota::consumo, QStringLiteral("0"));
            itens->SetFieldAsString(TItemPedidoNota::fk_produto, T(m, "FK_PRODUTO"));
            itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, valor);
            itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
            if (!macro.isEmpty())
                itens->SetFieldAsString(TItemPedidoNota::fk_macro, macro);
            if (operacao > 0)
                itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, operacao);
            if (operFisica > 0)
                itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, operFisica);
            const QString descricao = T(m, "CODIGO") + QStringLiteral("    ") + T(m, "DESCRICAO");
            itens->SetFieldAsString(TItemPedidoNota::descricao, descricao);
            itens->SetFieldAsString(TItemPedidoNota::descricaoRed, descricao);
            if (const QString un = T(m, "FK_UNIDADEFISICA"); !un.isEmpty())
                itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, un);
            // The weights stored as line totals are those of the contract item's product.
            itens->SetFieldDecimal(TItemPedidoNota::pesoLiquidoTotal, D(m, "PESOLIQUIDO"));
            itens->SetFieldDecimal(TItemPedidoNota::pesoBrutoTotal, D(m, "PESOBRUTO"));
            if (const qint64 clas = K(m, "FK_CLASFISCAL"); clas > 0)
                itens->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, clas);
            itens->Post();
        };

        // Incoming note of what came back; an accessory with the quantity returned.
        TNotaEntrada notaEntrada;
        {
            // The guard lives for the whole block, so it spans building the note, Post and
            // ApplyUpdates.
            TBusinessSemValidacao montagem(&notaEntrada);
            cabecalho(&notaEntrada,
                      QStringLiteral("N. Entrada Equipamento : ") + QString::number(K(t.Cabecalho, "ENTRADA")),
                      "TIPOFRETEENTRADA");
            notaEntrada.SetFieldAsDateTime(TNotaEntrada::DataEntrada, data);
            // The incoming note's number is fixed as "01".
            notaEntrada.SetFieldAsString(TNota::numero, QStringLiteral("01"));
            // Indexing by i relies on valoresEntrada having been built from MaquinasEntrada in the
            // same order.
            for (int i = 0; i < t.MaquinasEntrada.size(); ++i)
                item(notaEntrada.GetItems(), t.MaquinasEntrada.at(i), valoresEntrada.at(i), TKxDecimal::FromInt(1));
            for (const QVariantMap& m : t.AcessoriosEntrada)
                item(notaEntrada.GetItems(), m, D(m, "PRUNITARIOREAL"), D(m, "QUANTIDADE"));
            notaEntrada.Post();
            // ApplyUpdates runs inside the open transaction; if the outgoing note then fails, the
            // rollback undoes this note too.
            notaEntrada.ApplyUpdates(0);
        }

        // Outgoing remittance note of what went out, delivered at the contract's service address.
        TNotaSaida notaSaida;
        {
            TBusinessSemValidacao montagem(&notaSaida);
            cabecalho(&notaSaida,
                      QStringLiteral("N. Saida Equipamento : ") + QString::number(K(t.Cabecalho, "SAIDA")),
                      "TIPOFRETESAIDA");
            // The client's billing address is also the outgoing note's delivery address, alongside
            // the service address taken from the contract below.
            if (const qint64 endereco = EnderecoFaturamento(cliente); endereco > 0)
                notaSaida.SetFieldAsInteger(TNotaSaida::fk_endEntrega, endereco);
            TNotaEndPrestServico* endereco = notaSaida.GetNotaEndPrestServico();
            endereco->Append();
            // The service address row is tied to the note by reading the note's key as it stands
            // at this point in the assembly.
            endereco->SetFieldAsInteger(TNotaEndPrestServico::pk_pedidoNota,
                                        notaSaida.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
            endereco->SetFieldAsString(TNotaEndPrestServico::endereco, T(c, "ENDERECOENTREGA"));
            endereco->SetFieldAsString(TNotaEndPrestServico::numero, T(c, "NUMEROENTREGA"));
            endereco->SetFieldAsString(TNotaEndPrestServico::complemento, T(c, "COMPLEMENTOENTREGA"));
            endereco->SetFieldAsString(TNotaEndPrestServico::bairro, T(c, "BAIRROENTREGA"));
            endereco->SetFieldAsString(TNotaEndPrestServico::cep, T(c, "CEPENTREGA"));
            endereco->SetFieldAsString(TNotaEndPrestServico::pontoReferencia, T(c, "PONTOREFERENCIA"));
            endereco->Post();
            // Same pairing as the incoming note: valoresSaida follows MaquinasSaida in order.
            for (int i = 0; i < t.MaquinasSaida.size(); ++i)
                item(notaSaida.GetItems(), t.MaquinasSaida.at(i), valoresSaida.at(i), TKxDecimal::FromInt(1));
            for (const QVariantMap& m : t.AcessoriosSaida)
                item(notaSaida.GetItems(), m, D(m, "PRUNITARIOREAL"), D(m, "QUANTIDADE"));
            notaSaida.Post();
            notaSaida.ApplyUpdates(0);
        }
        // Keys are read after the commit, from the two note objects still in scope.
        tx.Commit();
        return {notaEntrada.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota),
                notaSaida.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)};
    } catch (const EKxError& erro) {
        tx.Rollback();
        // As in GeraPedidos, the cause is appended without its leading dash after the note error
        // prefix.
        throw EKxError(QStringLiteral("-Erro na criação da nota !\r\n>> ") + td::SemTraco(erro.Message()));
    }
}
