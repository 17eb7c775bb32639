// Measures the contract billing on a fresh database on the disk (forced
// writes on): contracts of three monthly items, each item with a seller on
// every instalment, billed in one run of the billing process into one
// outgoing note per contract (notes, items, contract links, custom
// instalment, seller shares, charges and the items' next dates), in one
// transaction. Beside it, plain prepared statements write the same rows for
// as many contracts of another company, in one transaction. The figure is
// the time of one contract; goal: within 3x of the plain statements.
#include "benchcomum.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxsql.h"

#include "calcimpostosfaturamento.h"
#include "contratomanutencaogerarnotafiscalhandle.h"
#include "empresa.h"
#include "faturamento.h"
#include "prefcomercial.h"
#include "session.h"

#include <QDate>
#include <QElapsedTimer>

namespace {

// Seeds reference data and the same set of contracts for two companies, then times the contract
// billing run on company 1 against hand-written prepared inserts on company 2, and checks that
// both leave matching rows. Cadastros runs first and commits. main then loads the commercial
// preferences and installs the tax and billing pieces before the billing handle executes. Direto
// runs only after the billing run, in its own transaction. Linhas sums up each company's rows in
// one string, and the two strings plus the number of generated notes decide whether the figure
// counts. Times are reported in milliseconds per contract.
const int kContratos = KxBench::Tamanho(1000, 6);
constexpr int kItens = 3;
// The processing date falls after the items' next charge date of 2024-02-10 written by Cadastros,
// and kCobranca is that same date, which Direto writes as the instalment's payment date and as
// each charge's date.
const QDate kProcessamento(2024, 2, 15);
const QDate kCobranca(2024, 2, 10);

// Contract c of the billing run is 10000 + c, of the plain side 20000 + c;
// its client the same key, its item i (c key) * 10 + i.
int Contrato(int lado, int c) { return lado * 10000 + c; }
// Item keys for contract 10007 are 100070, 100071 and 100072; with fewer than ten items per
// contract the blocks never overlap, and while kContratos stays below 10000 the 1xxxx and 2xxxx
// contract keys stay apart.
int Item(int contrato, int i) { return contrato * 10 + i; }

// Writes the reference rows both sides rely on, then clients, addresses, contracts, items and item
// sellers for both companies. The UPDATE OR INSERT statements update a row that already holds the
// matching key and insert otherwise, so they do not fail on such a row, where the plain INSERTs
// would.
void Cadastros(TKxConnection& c)
{
    kxsql::Exec(&c, QStringLiteral("UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES "
                                   "('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)"));
    // Payment condition 905 carries FK_CONDPAGTOESPEC 5 and is the one Direto puts on its notes,
    // while 901 is the one the complement row references; client 200 is the seller every contract
    // item names.
    const QStringList registros = {
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, FK_UNIDADEESTOQUE, "
        "FK_UNIDADEVENDA) VALUES ('S1', 'SUPORTE MENSAL', 'SUPORTE', 'S', '1', 'UN', 'UN')",
        "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL, MULTIPLICAVEL) VALUES ('IGPM', 'IGP-M', '1', "
        "'0') MATCHING (PK_INDICE)",
        "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'R$', 'VAREJO') "
        "MATCHING (PK_TABPRECO)",
        "UPDATE OR INSERT INTO CONTRATOTIPO (PK_CONTRATOTIPO, DESCRICAO) VALUES (1, 'SUPORTE') MATCHING (PK_CONTRATOTIPO)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('5.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('6.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('7.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, MACROATIVA, SAIDA, FK_CFOPFORA, FK_CFOPEXT, FK_CFOPEST) "
        "VALUES ('MS', 'SERVICO', '1', '1', '6.933', '7.933', '5.933')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, SERVICO, AUTOFISCALPADRAO) "
        "VALUES (901, 'SERVICO', '1', '1', '1')",
        "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
        "VALUES (901, 901, 'MS', 'MS')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (901, 'A VISTA')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (905, 'CUSTOMIZADA', 5)",
        "UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE, MODELODOCTO) VALUES ('S', 'SERVICO', 'S', "
        "'99') MATCHING (PK_SERIENOTA)",
        "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, FK_MACRO, "
        "FK_MACROPESFISICA, FK_OPERFISICA, ATIVO, DESDOBRAMENTOIPI, FK_SERIENOTA) "
        "VALUES (901, 901, 901, 'MS', 'MS', 1, 1, '1', 'S')",
        "INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, IDLINK, "
        "TIPOLINK) VALUES (901, 901, 1, 1)",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')",
    };
    for (const QString& sql : registros)
        kxsql::Exec(&c, sql);
    // All per-contract rows go in one transaction, with the five statements prepared once on it
    // and re-bound for each row.
    TKxTransacao tx(&c);
    TFbStatement cliente(c.Database(), *c.ActiveTransaction());
    cliente.Prepare(QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO, TIPOPESSOA) "
                                   "VALUES (?, ?, '1', 'A', 'J')"));
    TFbStatement endereco(c.Database(), *c.ActiveTransaction());
    endereco.Prepare(QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, "
                                    "ENDDEFAULT, ENDERECO, FK_UF) VALUES (?, ?, 1, '1', '1', '1', 'RUA', 'SP')"));
    TFbStatement contrato(c.Database(), *c.ActiveTransaction());
    contrato.Prepare(QStringLiteral(
        "INSERT INTO CONTRATO (PK_CONTRATO, FK_CLIFOR, FK_EMPRESA, FK_INDICE, FK_CONTRATOSTATUS, FK_CONTRATOTIPO, "
        "COBRANCAPELAMATRIZ, AGRUPARGRUPOPROD, GERARNOTASEPARADA, NUMEROCONTRATO, DATAINICIOVALIDADE) "
        "VALUES (?, ?, ?, 'IGPM', 8, 1, '0', '0', '0', ?, '2024-01-01')"));
    TFbStatement item(c.Database(), *c.ActiveTransaction());
    item.Prepare(QStringLiteral(
        "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, FK_PRODUTO, QUANTIDADE, PRECOUNITARIO, "
        "DATAINICIOVALIDADE, FK_PERIODOCOBRANCA, FK_PERIODOREAJUSTE, DIAVENCIMENTOFATURA, TIPODIAVENCIMENTO, "
        "SITUACAO, FK_TABPRECO, DATAPROXIMACOBRANCA, ADICIONAL, COMODATO) "
        "VALUES (?, ?, 'S1', 1, 100, '2024-01-01', 5, 11, 10, '2', 'A', 1, '2024-02-10', '0', '0')"));
    TFbStatement vendedor(c.Database(), *c.ActiveTransaction());
    vendedor.Prepare(QStringLiteral("INSERT INTO CONTRATOITEMVENDEDOR (PK_CONTRATOITEMVENDEDOR, FK_CONTRATOITEM, "
                                    "FK_VENDEDOR, ESCOPOCOMISSAO, PERCCOMISSAO, PERCBASECOMISSAO) "
                                    "VALUES (?, ?, 200, '0', 5, 100)"));
    // lado is both the side and the company: side 1 contracts get FK_EMPRESA 1 and are billed by
    // the handle, side 2 contracts get FK_EMPRESA 2 and are written by Direto.
    for (int lado = 1; lado <= 2; ++lado) {
        for (int k = 0; k < kContratos; ++k) {
            const int chave = Contrato(lado, k);
            // Client, address and contract share one key, so contract 10007 belongs to client
            // 10007, whose address is 10007; its number C-10007 is what Direto's note reference
            // repeats.
            cliente.SetParam(0, chave);
            cliente.SetParam(1, QStringLiteral("CLIENTE %1").arg(chave));
            cliente.Execute();
            endereco.SetParam(0, chave);
            endereco.SetParam(1, chave);
            endereco.Execute();
            contrato.SetParam(0, chave);
            contrato.SetParam(1, chave);
            contrato.SetParam(2, lado);
            contrato.SetParam(3, QStringLiteral("C-%1").arg(chave));
            contrato.Execute();
            for (int i = 0; i < kItens; ++i) {
                // Each item is quantity 1 at price 100 with next charge 2024-02-10, and its seller
                // row reuses the item key.
                item.SetParam(0, Item(chave, i));
                item.SetParam(1, chave);
                item.Execute();
                vendedor.SetParam(0, Item(chave, i));
                vendedor.SetParam(1, Item(chave, i));
                vendedor.Execute();
            }
        }
    }
    tx.Commit();
}

// The rows the billing writes, by plain statements, for the other company's contracts.
void Direto(TKxConnection& c)
{
    // Everything runs in one transaction, and every statement is prepared before the loop so that
    // only binding and executing repeat; prepara returns an owning pointer bound to the
    // transaction active at that moment.
    TKxTransacao tx(&c);
    const auto prepara = [&](const char* sql) {
        auto s = std::make_unique<TFbStatement>(c.Database(), *c.ActiveTransaction());
        s->Prepare(QString::fromLatin1(sql));
        return s;
    };
    // One prepared insert serves both the note's tax row and each item's tax row, told apart only
    // by key.
    auto imposto = prepara("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (?)");
    // Totals of 300 are three items at 100 each; payment condition 905 with the single 100%
    // instalment below makes up the custom instalment.
    auto pedidoNota = prepara(
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, FK_PEDIDONOTAIMPOSTO, "
        "TOTALPRODUTO, TOTALGERAL, TOTALGERALFINANCEIRO, TIPODOCUMENTO, DATAGERACAO, HORAGERACAO, DESDOBRAMENTOIPI) "
        "VALUES (?, 2, ?, 901, 905, ?, 300, 300, 300, '4', ?, '10:00', '1')");
    auto nota = prepara("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (?, 'S', ?)");
    auto notaSaida = prepara("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, FK_ENDENTREGA, REFERENCIA) "
                             "VALUES (?, 1, ?, ?)");
    auto parcela = prepara("INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, PERCENTUAL, "
                           "DATAPAGTO) VALUES (?, ?, 100, ?)");
    auto itemPN = prepara(
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, FK_CFOP, "
        "FK_UNIDADEFISICA, FK_PEDIDONOTAIMPOSTO, FK_OPERFISICA, NUMEROITEM, CONSUMO, QUANTIDADE, DESCRICAO, "
        "DESCRICAORED, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, VALORCONTABIL, GRUPOIMPRESSAO) "
        "VALUES (?, ?, 'S1', 901, 'MS', '5.933', 'UN', ?, 1, ?, '0', 1, 'SUPORTE', 'SUPORTE', 100, 100, 100, 100, '0')");
    auto itemNota = prepara("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA, QTDCONVCALC, QTDCONVREAL) VALUES (?, 1, 1)");
    auto itemNotaSaida = prepara("INSERT INTO ITEMNOTASAIDA (PK_ITEMPEDIDONOTA) VALUES (?)");
    auto link = prepara("INSERT INTO CONTRATOITEMNOTALINK (PK_CONTRATOITEMNOTALINK, FK_ITEMNOTA, FK_CONTRATOITEM) "
                        "VALUES (?, ?, ?)");
    auto vendedor = prepara("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR, "
                            "ESCOPOCOMISSAO, PERCCOMISSAO, PERCBASECOMISSAO, VALORITEM) VALUES (?, ?, 200, '2', 5, 100, '0')");
    auto vendedorParc = prepara("INSERT INTO ITEMPEDIDONOTAVENDEDORPARC (PK_ITEMPEDIDONOTAVENDEDORPARC, "
                                "FK_ITEMPEDIDONOTAVENDEDOR, PARCELA) VALUES (?, ?, 1)");
    auto cobranca = prepara("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, DATACOBRANCA, "
                            "VALORCOBRADO, NUMEROPARCELA, ATIVO, FK_PEDIDONOTA) VALUES (?, ?, ?, 100, 1, '1', ?)");
    auto proxima = prepara("UPDATE CONTRATOITEM SET DATAPROXIMACOBRANCA = ? WHERE PK_CONTRATOITEM = ?");
    // Generation and issue dates use the run's current date, not kProcessamento.
    const QDate hoje = QDate::currentDate();
    for (int k = 0; k < kContratos; ++k) {
        const int chave = Contrato(2, k);
        // Note keys come in blocks of ten: contract 20007 gives note 900200070 and items 900200071
        // to 900200073, so three items never reach the next note key 900200080; with 1000
        // contracts the largest note key, 900209990, stays well inside int.
        const int chaveNota = 900000000 + chave * 10;
        // The tax row is written before the note whose FK_PEDIDONOTAIMPOSTO carries its key.
        imposto->SetParam(0, chaveNota);
        imposto->Execute();
        pedidoNota->SetParam(0, chaveNota);
        pedidoNota->SetParam(1, chave);
        pedidoNota->SetParam(2, chaveNota);
        pedidoNota->SetParam(3, hoje);
        pedidoNota->Execute();
        // NOTA and NOTASAIDA take the note's own key, one row each per note, and the delivery
        // address is the client's address key, equal to the contract key.
        nota->SetParam(0, chaveNota);
        nota->SetParam(1, hoje);
        nota->Execute();
        notaSaida->SetParam(0, chaveNota);
        notaSaida->SetParam(1, chave);
        notaSaida->SetParam(2, QStringLiteral("REF.CONTRATO(S).: C-%1").arg(chave));
        notaSaida->Execute();
        // The instalment reuses the note key as its own key.
        parcela->SetParam(0, chaveNota);
        parcela->SetParam(1, chaveNota);
        parcela->SetParam(2, kCobranca);
        parcela->Execute();
        for (int i = 0; i < kItens; ++i) {
            const int chaveItem = chaveNota + 1 + i;
            imposto->SetParam(0, chaveItem);
            imposto->Execute();
            itemPN->SetParam(0, chaveItem);
            itemPN->SetParam(1, chaveNota);
            itemPN->SetParam(2, chaveItem);
            itemPN->SetParam(3, i + 1);
            itemPN->Execute();
            itemNota->SetParam(0, chaveItem);
            itemNota->Execute();
            itemNotaSaida->SetParam(0, chaveItem);
            itemNotaSaida->Execute();
            // Link, seller and seller-instalment rows reuse the item key as their own key, while
            // the link and the charge point back at the contract item Cadastros wrote.
            link->SetParam(0, chaveItem);
            link->SetParam(1, chaveItem);
            link->SetParam(2, Item(chave, i));
            link->Execute();
            vendedor->SetParam(0, chaveItem);
            vendedor->SetParam(1, chaveItem);
            vendedor->Execute();
            vendedorParc->SetParam(0, chaveItem);
            vendedorParc->SetParam(1, chaveItem);
            vendedorParc->Execute();
            cobranca->SetParam(0, chaveItem);
            cobranca->SetParam(1, Item(chave, i));
            cobranca->SetParam(2, kCobranca);
            cobranca->SetParam(3, chaveNota);
            cobranca->Execute();
            // Moving each item's next charge to 2024-03-10 is what the last count in Linhas looks
            // for.
            proxima->SetParam(0, QDate(2024, 3, 10));
            proxima->SetParam(1, Item(chave, i));
            proxima->Execute();
        }
    }
    tx.Commit();
}

// "notes/items/links/charges/sellers" of one company's contracts.
QString Linhas(TKxConnection& c, int empresa)
{
    // Builds notes/links/charges count:sum/sellers/moved items for one company in a single query
    // on RDB$DATABASE, Firebird's one-row table, so exactly one row comes back. Notes and sellers
    // match on the note's company; links, charges and items match on the contract's company. With
    // 1000 contracts each side should show 1000 notes, 3000 links, 3000 charges summing to 300000,
    // 3000 seller rows and 3000 moved items.
    return KxBench::Texto(
        c, QStringLiteral(
               "SELECT (SELECT COUNT(*) FROM PEDIDONOTA WHERE FK_EMPRESA = %1) || '/' || "
               "(SELECT COUNT(*) FROM CONTRATOITEMNOTALINK L JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = L.FK_CONTRATOITEM "
               "JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO WHERE C.FK_EMPRESA = %1) || '/' || "
               "(SELECT COUNT(*) || ':' || SUM(CB.VALORCOBRADO) FROM CONTRATOITEMCOBRANCA CB JOIN CONTRATOITEM CI ON "
               "CI.PK_CONTRATOITEM = CB.FK_ITEMCOBRANCA JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO "
               "WHERE C.FK_EMPRESA = %1) || '/' || "
               "(SELECT COUNT(*) FROM ITEMPEDIDONOTAVENDEDOR V JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = "
               "V.FK_ITEMPEDIDONOTA JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = I.FK_PEDIDONOTA WHERE P.FK_EMPRESA = %1) || '/' || "
               "(SELECT COUNT(*) FROM CONTRATOITEM CI JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO "
               "WHERE C.FK_EMPRESA = %1 AND CI.DATAPROXIMACOBRANCA = '2024-03-10') FROM RDB$DATABASE")
               .arg(empresa));
}

} // namespace

int main(int argc, char** argv)
{
    // The lambda gets the connection and a timer whose elapsed time after setup is printed as the
    // database creation time, and it returns the pass flag wrapped in std::optional.
    return KxRunPostingBench(argc, argv, QStringLiteral("contratos.fdb"), [](TKxConnection& c, QElapsedTimer& timer) {
        Cadastros(c);
        // The preferences and the tax and billing installs come after Cadastros and before the
        // handle runs.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        InstalaCalculoImpostos();
        InstalaFaturamento();
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        QElapsedTimer relogio;
        relogio.start();
        // The handle bills company 1 at the processing date with a default filter, and only its
        // Executa call falls inside the timed span.
        TContratoManutencaoGerarNotaFiscalHandle handle;
        handle.Empresa = 1;
        handle.SetDataProcessamento(kProcessamento);
        handle.Executa(TFiltroFaturamento{}, true);
        // Per-contract milliseconds: 4.5 s for 1000 contracts gives 4.5e9 / 1e6 / 1000 = 4.5 ms,
        // printed below as 1000 / 4.5 = 222.2 contracts/s.
        const double nosso = relogio.nsecsElapsed() / 1e6 / kContratos;

        relogio.restart();
        // Direto runs after the billing run and writes only company 2 rows and its own key range,
        // so the two sides share no rows.
        Direto(c);
        const double teto = relogio.nsecsElapsed() / 1e6 / kContratos;

        const QString nossas = Linhas(c, 1);
        const QString diretas = Linhas(c, 2);
        std::printf("contracts: %d of %d items; billing run %d notes; rows %s (plain %s)\n", kContratos, kItens,
                    int(handle.NotasGeradas().size()), qPrintable(nossas), qPrintable(diretas));
        std::printf("billing: %.1f contracts/s; plain statements: %.1f contracts/s; ratio %.2fx\n", 1000.0 / nosso,
                    1000.0 / teto, nosso / teto);
        // The run agrees only when both companies' summaries match and the handle reports exactly
        // one note per contract.
        const bool concordam = nossas == diretas && handle.NotasGeradas().size() == kContratos;
        const bool ok = KxBenchResultado("contratos_faturamento", nosso, teto, "ms", TKxBenchMeta::Razao(3), concordam);
        // Passing needs both the recorded result and a per-contract time within three times the
        // plain statements' time.
        return std::optional<bool>(ok && nosso <= 3 * teto);
    });
}
