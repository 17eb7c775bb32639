// Measures the billing of processed pre-invoiced contracts into outgoing
// notes on a database on the disk: contracts of one item with five machines
// out in one exit, each contract its own note, every line a note item with
// its stored pre-invoicing row, its link and the marks of its exit, all in
// one transaction. Beside it, a plain loop writes the same rows (header, four
// messages, items, stored lines, links, exit, service-order and contract
// marks) with one prepared statement per kind in one transaction. The figure
// is the time of one contract; goal: within 3x of the plain loop; both must
// write the same number of items.
#include "benchcomum.h"
#include "calcimpostosfaturamento.h"
#include "fbstatement.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxfield.h"
#include "kxsql.h"
#include "prefaturamentoequipamentos.h"

#include <QDate>
#include <QElapsedTimer>

#include <memory>

namespace {

// Seeds fiscal reference rows and due contracts of one item with five machines each, runs
// TPreFaturamentoEquipamentos::Processa untimed, marks every resulting contract as selected, then
// times GeraNotas. Direto then writes the same kinds of rows on the same connection under a second
// timer. The link count read from PREFATITEMNOTALINK between the two runs is compared with
// Direto's item count, and the note and processed counts with kContratos. Seeding has to come
// first and commit, and the link count must be read before Direto adds its own links.
const int kContratos = KxBench::Tamanho(300, 3);
constexpr int kMaquinas = 5;
const QDate kSaida(2026, 3, 1);
const QDate kFaturamento(2026, 3, 31);

int Contrato(int c) { return 1000 + c; }

void Cadastros(TKxConnection& c)
{
    // Rows written with UPDATE OR INSERT ... MATCHING update an existing row with that key instead
    // of failing on a duplicate; the plain INSERTs expect their key to be absent.
    const QStringList registros = {
        "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
        "MATCHING (PK_UNIDADEFISICA)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEVENDA) VALUES ('GER', "
        "'GERADOR', 'GERADOR', '1', 'UN')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (100, 'CONSTRUTORA', '1', 'A')",
        "UPDATE OR INSERT INTO ALLUF (PK_UF) VALUES ('SP') MATCHING (PK_UF)",
        "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (900, 'SOROCABA', 'SP')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, FATURAMENTO, COMERCIAL, ENTREGA, ENDERECO, "
        "FK_UF, FK_MUNICIPIO) VALUES (301, 100, '1', '1', '1', '1', 'RUA UM', 'SP', 900)",
        "UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, AUTOFISCALPADRAO) VALUES (61, 'LOCACAO', '1') "
        "MATCHING (PK_OPERNOTA)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5.908', 'LOCACAO') MATCHING (PK_CFOP)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('6.908', 'LOCACAO') MATCHING (PK_CFOP)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('7.908', 'LOCACAO') MATCHING (PK_CFOP)",
        "UPDATE OR INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT) "
        "VALUES ('R1', 'LOCACAO', '1', '1', '5.908', '6.908', '7.908') MATCHING (PK_MACRO)",
        "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (61, 61, 'R1', "
        "'R1')",
        "UPDATE OR INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (62, 'LOCACAO', 1) "
        "MATCHING (PK_OPERFISICA)",
        "UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE, MODELODOCTO) VALUES ('S', 'SERVICO', 'S', "
        "'99') MATCHING (PK_SERIENOTA)",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (901, 'A VISTA')",
        "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_OPERNOTAFINALIDADE, FK_MACRO, FK_OPERFISICA, "
        "ATIVO, DESDOBRAMENTOIPI, FK_SERIENOTA) VALUES (41, 61, 'R1', 62, 1, '0', 'S')",
        "INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, IDLINK, "
        "TIPOLINK) VALUES (41, 41, 1, 1)",
    };
    // These run outside the transaction opened below.
    for (const QString& sql : registros)
        kxsql::Exec(&c, sql);
    // As in the other loops, prepara binds each statement to the active transaction, so it must
    // run after tx exists; all rows become visible at the Commit at the end.
    TKxTransacao tx(&c);
    const auto prepara = [&](const char* sql) {
        auto s = std::make_unique<TFbStatement>(c.Database(), *c.ActiveTransaction());
        s->Prepare(QString::fromLatin1(sql));
        return s;
    };
    // Each contract points at delivery address 301 and payment condition 901, seeded above, with
    // client 100.
    auto contrato = prepara(
        "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, FK_EMPRESAS, FK_STATUSCONTRATOSERVICO, "
        "TIPOCONTRATOSERVICO, TIPOFATURAMENTO, TIPOFRETESAIDA, TIPOFRETEENTRADA, GERARNOTASEPARADA, "
        "FK_ENDENTREGANOTA, FK_CONDPAGTO, LOCALENTREGA) VALUES (?, 100, ?, 1, 5, 'C', 'O', '3', '3', 'S', 301, 901, "
        "'OBRA')");
    auto item = prepara(
        "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, QTDEDIAS, "
        "FATOR, PRECOUNITARIO, PRUNITARIOREAL, TIPOITEM, COBRAR, NUMEROITEM, FK_UNIDADEFISICA) VALUES (?, ?, 'GER', 1, "
        "30, 1, 12.5, 12.5, 'L', '1', 1, 'UN')");
    auto equipamento = prepara("INSERT INTO MANEQUIPAMENTO (PK_EQUIPAMENTO, FK_EMPRESAS, FK_PRODUTO, DESCRICAO, "
                               "UNIDADECONTROLE, ATIVO) VALUES (?, 1, 'GER', 'GERADOR 150', 'HR', '1')");
    auto saida = prepara("INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, "
                         "DATASAIDA) VALUES (?, 1, ?, ?)");
    // Exit lines start with used, billed and accumulated readings at 0, all in situation 'S'.
    auto saidaItem = prepara(
        "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "QTDECONTROLESAIDA, FK_PRODUTO, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM, QTDECONTROLEUSADO, "
        "QTDECONTROLEFATURADO, QTDECONTROLEACUMULADO) VALUES (?, ?, ?, 100, 'GER', 'S', 'S', ?, 0, 0, 0)");
    for (int k = 0; k < kContratos; ++k) {
        const int chave = Contrato(k);
        contrato->SetParam(0, chave);
        contrato->SetParam(1, QStringLiteral("C-%1").arg(chave));
        contrato->Execute();
        // The item and the exit both reuse the contract key, so each contract has exactly one item
        // and one exit.
        item->SetParam(0, chave);
        item->SetParam(1, chave);
        item->Execute();
        saida->SetParam(0, chave);
        saida->SetParam(1, chave);
        saida->SetParam(2, kSaida);
        saida->Execute();
        for (int m = 0; m < kMaquinas; ++m) {
            // Each machine's equipment key is its exit line key as text, e.g. "10003".
            const int chaveSaida = chave * 10 + m;
            const QString maquina = QString::number(chaveSaida);
            equipamento->SetParam(0, maquina);
            equipamento->Execute();
            saidaItem->SetParam(0, chaveSaida);
            saidaItem->SetParam(1, chave);
            saidaItem->SetParam(2, maquina);
            saidaItem->SetParam(3, chave);
            saidaItem->Execute();
        }
    }
    tx.Commit();
}

// The same rows written by plain statements: the number of items.
int Direto(TKxConnection& c)
{
    TKxTransacao tx(&c);
    const auto prepara = [&](const char* sql) {
        auto s = std::make_unique<TFbStatement>(c.Database(), *c.ActiveTransaction());
        s->Prepare(QString::fromLatin1(sql));
        return s;
    };
    // One row per exit line of the contract, carrying the contract item's unit price used for both
    // the note item and the stored line.
    auto linhas = prepara("SELECT SEI.PK_SAIDAEQUIPAMENTOITEM, SE.PK_SAIDAEQUIPAMENTO, CSI.PRUNITARIOREAL FROM "
                          "MANSAIDAEQUIPAMENTO SE JOIN MANSAIDAEQUIPAMENTOITEM SEI ON (SEI.FK_SAIDAEQUIPAMENTO = "
                          "SE.PK_SAIDAEQUIPAMENTO) JOIN FATCONTRATOSERVICOITEM CSI ON (CSI.PK_CONTRATOSERVICOITEM = "
                          "SEI.FK_CONTRATOSERVICOITEM) WHERE SE.FK_CONTRATOSERVICO = ?");
    // PEDIDONOTA, NOTA and NOTASAIDA rows share one key per note.
    auto nota = prepara("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR, FK_EMPRESA, FK_CONDPAGTO, FK_OPERNOTA, "
                        "VLRFRETE, FK_ENDCOMERCIAL) VALUES (?, 100, 1, 901, 61, 0, 301)");
    auto notaSerie = prepara("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA) VALUES (?, 'S')");
    auto notaSaida = prepara("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_ENDENTREGA) VALUES (?, 301)");
    // Message keys come from the sequence inside the statement, so no GenId call is made per
    // message.
    auto mensagem = prepara("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, OBS, MENSAGEM) "
                            "VALUES (NEXT VALUE FOR PEDIDONOTAMENSAGEM, ?, '1', ?)");
    auto item = prepara("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, "
                        "VLRUNITARIO, FK_OPERNOTA, FK_MACRO, FK_OPERFISICA, FK_UNIDADEFISICA, DESCRICAO, DESCRICAORED) "
                        "VALUES (?, ?, 'GER', 31, ?, 61, 'R1', 62, 'UN', 'GERADOR', 'GERADOR')");
    auto armazenada = prepara("INSERT INTO FATPREFATURAMENTO (PK_PREFATURAMENTO, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
                              "PRUNITARIOREAL, TOTALITEM, DATAFATURAMENTO) VALUES (?, ?, 'GER', 1, ?, ?, ?)");
    auto link = prepara("INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_PREFATURAMENTO, FK_ITEMNOTA) VALUES "
                        "(NEXT VALUE FOR PREFATITEMNOTALINK, ?, ?)");
    auto saida = prepara("UPDATE MANSAIDAEQUIPAMENTO SET DATAULTIMOFATURAMENTO = ? WHERE PK_SAIDAEQUIPAMENTO = ?");
    // COALESCE makes a null reading count as 0 before 31 is added, so with the seeded zeros each
    // line ends at 31 used and 31 billed.
    auto saidaItem = prepara("UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = ?, QTDECONTROLEUSADO = "
                             "COALESCE(QTDECONTROLEUSADO, 0) + 31, QTDECONTROLEFATURADO = COALESCE(QTDECONTROLEFATURADO, "
                             "0) + 31 WHERE PK_SAIDAEQUIPAMENTOITEM = ?");
    auto os = prepara("UPDATE MANOS SET DATAFATURAMENTO = ? WHERE DATAFATURAMENTO IS NULL AND DATAFECHAMENTO <= ? AND "
                      "FK_CONTRATOSERVICO = ?");
    int itens = 0;
    for (int k = 0; k < kContratos; ++k) {
        const int contrato = Contrato(k);
        // The service-order update runs once per contract, before its note, on open orders closed
        // by the billing date.
        os->SetParam(0, kFaturamento);
        os->SetParam(1, kFaturamento);
        os->SetParam(2, contrato);
        os->Execute();
        // Note, item and stored-line keys are drawn from named generators through c.GenId, one
        // call per row, so those calls are part of the timed cost.
        const qint64 chaveNota = c.GenId(QStringLiteral("PEDIDONOTA"), 1);
        nota->SetParam(0, chaveNota);
        nota->Execute();
        notaSerie->SetParam(0, chaveNota);
        notaSerie->Execute();
        notaSaida->SetParam(0, chaveNota);
        notaSaida->Execute();
        // Four messages per note, each its label followed by the contract number, e.g. "N.
        // Contrato : 1000".
        for (const char* texto : {"N. Contrato : ", "N. Entrada Equipamento :", "N. Saida Equipamento : ",
                                  "Seu Pedido : "}) {
            mensagem->SetParam(0, chaveNota);
            mensagem->SetParam(1, QString::fromLatin1(texto) + QString::number(contrato));
            mensagem->Execute();
        }
        linhas->SetParam(0, contrato);
        for (const auto& l : KxBench::Linhas(*linhas)) {
            const qint64 chaveItem = c.GenId(QStringLiteral("ITEMPEDIDONOTA"), 1);
            item->SetParam(0, chaveItem);
            item->SetParam(1, chaveNota);
            item->SetParam(2, l[2]);
            item->Execute();
            // The exit row is updated once per line, so with five machines the same exit is
            // written five times per contract.
            saida->SetParam(0, kFaturamento);
            saida->SetParam(1, l[1]);
            saida->Execute();
            saidaItem->SetParam(0, kFaturamento);
            saidaItem->SetParam(1, l[0]);
            saidaItem->Execute();
            // The stored line gets its own key, and the link row then ties it to the note item
            // just written.
            const qint64 chaveLinha = c.GenId(QStringLiteral("FATPREFATURAMENTO"), 1);
            armazenada->SetParam(0, chaveLinha);
            armazenada->SetParam(1, contrato);
            armazenada->SetParam(2, l[2]);
            // Unit price and total both take the contract item's price, with QTDE fixed at 1.
            armazenada->SetParam(3, l[2]);
            armazenada->SetParam(4, kFaturamento);
            armazenada->Execute();
            link->SetParam(0, chaveLinha);
            link->SetParam(1, chaveItem);
            link->Execute();
            // One item per link, so 300 contracts of 5 machines give 1500.
            ++itens;
        }
    }
    tx.Commit();
    return itens;
}

} // namespace

int main(int argc, char** argv)
{
    return KxRunPostingBench(argc, argv, QStringLiteral("prefaturamento_notas.fdb"),
                             [](TKxConnection& c, QElapsedTimer& timer) {
        // Called once, before the data is seeded and before GeraNotas runs.
        InstalaCalculoImpostos();
        Cadastros(c);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        TPreFaturamentoEquipamentos pre;
        TPreFaturamentoEquipamentos::TFiltro filtro;
        filtro.Empresa = 1;
        filtro.TipoFaturamento = QStringLiteral("O");
        filtro.DataFaturamento = kFaturamento;
        // Processing is not timed; only note generation is.
        const int contratos = pre.Processa(filtro);
        TKxClientDataSet* k = pre.Contratos();
        // Every contract row is marked Selecionado = "1" through Edit and Post before GeraNotas
        // runs.
        for (k->First(); !k->Eof(); k->Next()) {
            k->Edit();
            k->FieldByName(QStringLiteral("Selecionado"))->SetAsString(QStringLiteral("1"));
            k->Post();
        }
        QElapsedTimer relogio;
        relogio.start();
        // notas is the size of the collection GeraNotas returns, and the timer stops right after
        // it.
        const int notas = pre.GeraNotas().size();
        const double nosso = relogio.nsecsElapsed() / 1e6 / kContratos;
        // The link count is taken after GeraNotas and before Direto, so it holds only the links
        // written so far; Cadastros writes none.
        const QString itens = kxsql::Text(
            kxsql::Select(&c, QStringLiteral("SELECT COUNT(*) FROM PREFATITEMNOTALINK")).first().value(0));

        relogio.restart();
        const int direto = Direto(c);
        // Same per-contract milliseconds as for notes: nanoseconds / 1e6 / kContratos.
        const double teto = relogio.nsecsElapsed() / 1e6 / kContratos;

        std::printf("contracts: %d of %d machines; billed %d contracts into %d notes, %s linked items (plain %d)\n",
                    kContratos, kMaquinas, contratos, notas, qPrintable(itens), direto);
        std::printf("notes: %.1f contracts/s; plain statements: %.1f contracts/s; ratio %.2fx\n", 1000.0 / nosso,
                    1000.0 / teto, nosso / teto);
        // Agreement needs equal item counts, e.g. 1500 links against Direto's 1500, one note per
        // contract and every contract processed.
        const bool concordam = itens.toInt() == direto && notas == kContratos && contratos == kContratos;
        const bool ok =
            KxBenchResultado("prefaturamento_notas", nosso, teto, "ms", TKxBenchMeta::Razao(3), concordam);
        // Passing needs the reported result and nosso within three times teto.
        return std::optional<bool>(ok && nosso <= 3 * teto);
    });
}
