// Measures a note built in memory from a released order, as the billing
// builds each note: the header, then per item the note item with its link to
// the order item, its cost-centre share and salesman share, its commission
// item and its delivery-schedule link, and at the end the order's salesmen.
// A fresh database on the disk holds a released order of 10 items.
//
// Measured: the sales handle's blocks on the loaded order, inside a
// transaction and a register scope as the billing runs them (the note is not saved: the billing
// saves it later). Beside it, in the same run: the same columns copied from
// the same order objects into bare in-memory data sets, keys taken from the
// same generators in blocks, as new rows take them. Goal: within 3x of the bare copy.
#include "benchcomum.h"
#include "benchdisk.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrowkeyscope.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include "calculoimpostositem.h"
#include "empresa.h"
#include "itemcentrocusto.h"
#include "itemnotasaida.h"
#include "itempedidonotalink.h"
#include "itempedidonotavendedor.h"
#include "itempedidosaida.h"
#include "itemprogentreganotalink.h"
#include "itemprogramacaoentrega.h"
#include "notasaida.h"
#include "pedidonotacomissao.h"
#include "pedidonotacomissaoitem.h"
#include "pedidonotavendedor.h"
#include "pedidosaida.h"
#include "pedidosaidahandle.h"
#include "prefcomercial.h"
#include "registrosescopo.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int kNotasPadrao = KxBench::Tamanho(300, 2);
const int kAquecimento = KxBench::Tamanho(20, 1);
const int kRodadas = KxBench::Tamanho(9, 1);
constexpr int kItens = 10;
constexpr qint64 kPedido = 5000;

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

void Cadastros(TKxConnection& connection)
{
    QStringList linhas = {
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE', '1', 'J')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1001, 100, '1', '1', 'RUA COMERCIAL', 'SP')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1002, 100, '1', '1', 'RUA DA ENTREGA', 'SP')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')",
        "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO) VALUES (20, 200, 3)",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, AUTOFISCALPADRAO, VENDA) VALUES (1, 'VENDA', '1', '1')",
        "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
        "VALUES (1, 1, 'M1', 'M1')",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (10, 'LOJA')",
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (7, 'VENDAS')",
        "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 7, 10)",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_APROPFINAN) "
        "VALUES ('M1', 'VENDA', '1', '1', 7)",
        "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0'",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, FK_ENDCOMERCIAL, "
        "NUMERO, TIPODOCUMENTO, TIPOFRETE, VLRFRETE, PERCDESCONTO) VALUES (5000, 1, 100, 1, 1, 1001, '000150', '2', "
        "'', 10, 0)",
        "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (5000)",
        "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS, FK_ENDENTREGA, CARACESPECIE, CARACVOLUMES) "
        "VALUES (5000, 3, 1002, 'CAIXA', 2)",
        "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, ESCOPOCOMISSAO, "
        "PERCCOMISSAO) VALUES (5000, 5000, 200, '0', 3)",
        "INSERT INTO PEDIDONOTACOMISSAO (PK_PEDIDONOTACOMISSAO, FK_PEDIDONOTA, FK_VENDEDOR, PERCBASE, PERCCOMISSAO, "
        "REFACTORY) VALUES (5000, 5000, 200, 100, 3, '0')",
    };
    for (int i = 0; i < kItens; ++i) {
        const int item = 50000 + i;
        linhas << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) "
                                 "VALUES ('P%1', 'PRODUTO %1', 'P', '1')")
                      .arg(i)
               << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                 "FK_OPERNOTA, FK_MACRO, FK_OPERFISICA, FK_UNIDADEFISICA, NUMEROITEM, QUANTIDADE, "
                                 "VLRUNITARIO, TOTALBRUTO, PERCDESCONTO, DESCRICAO, DESCRICAORED, ALIQICMS, GRUPOIMPRESSAO) "
                                 "VALUES (%1, 5000, 'P%2', 1, 'M1', 1, 'UN', %3, 10, 12.5, 125, 0, 'PRODUTO %2', "
                                 "'P%2', 18, '0')")
                      .arg(item)
                      .arg(i)
                      .arg(i + 1)
               << QStringLiteral("INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (%1, 0)").arg(item)
               << QStringLiteral("INSERT INTO ITEMPEDIDOSAIDA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(item)
               << QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, "
                                 "QUANTIDADE) VALUES (%1, 10, %1, 10)")
                      .arg(item)
               << QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, "
                                 "FK_VENDEDOR, ESCOPOCOMISSAO, PERCCOMISSAO, PERCBASECOMISSAO) "
                                 "VALUES (%1, %1, 200, '0', 3, 100)")
                      .arg(item)
               << QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOITEM (PK_PEDIDONOTACOMISSAOITEM, FK_PEDIDONOTACOMISSAO, "
                                 "FK_COMISSAOPRIOR, FK_PEDIDOITEM, PERCBASE, PERCCOMISSAO) "
                                 "VALUES (%1, 5000, 1, %1, 100, 3)")
                      .arg(item)
               << QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, "
                                 "QUANTENTREGUE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (%1, 10, 0, '2026-06-01', %1)")
                      .arg(item);
    }
    TKxTransacao transacao(&connection);
    for (const QString& sql : linhas)
        connection.RunInTransaction([&](TFbTransaction& t) {
            TFbStatement comando(connection.Database(), t);
            comando.Prepare(sql);
            comando.Execute();
        });
    transacao.Commit();
}

// A bare in-memory data set with the columns of a business object's rows.
std::unique_ptr<TKxDataSet> Nua(TBusiness* modelo)
{
    auto dados = std::make_unique<TKxDataSet>();
    dados->FieldDefs() = modelo->GetInternalDataSet()->FieldDefs();
    dados->CreateDataSet();
    return dados;
}

// The bare side: the note's rows as plain data sets, the columns the handle
// copies taken from the same order objects.
struct TNotaNua {
    std::unique_ptr<TKxDataSet> Cabecalho, Itens, Links, Centros, Vendedores, Comissoes, ComissaoItens, Programacao,
        VendedoresNota;
};

void CopiaColunas(TBusiness& de, TKxDataSet& para, std::initializer_list<int> colunas)
{
    for (const int coluna : colunas)
        para.FieldByName(de.getFieldName(coluna))->SetValue(de.FieldOf(coluna)->Value());
}

// Row keys come the way the program takes them for new rows: from blocks
// the connection reserves ahead.
qint64 Chave(TKxConnection& connection, const QString& tabela)
{
    const TKxRowKeyScope chaves;
    return connection.NextID(tabela, true);
}

void NotaNua(TKxConnection& connection, TPedidoSaida& pedido, TNotaNua& nua)
{
    TKxDataSet& cab = *nua.Cabecalho;
    cab.Append();
    cab.FieldByName(QStringLiteral("PK_PEDIDONOTA"))->SetValue(Chave(connection, QStringLiteral("PEDIDONOTA")));
    cab.FieldByName(QStringLiteral("NUMERO"))->SetValue(QStringLiteral("00000"));
    CopiaColunas(pedido, cab,
                 {TPedidoNota::fk_empresa, TPedidoNota::fk_clifor, TPedidoNota::fk_operNota, TPedidoNota::fk_condPagto,
                  TPedidoNota::fk_transpRedesp, TPedidoNota::fk_endComercial, TPedidoNota::fk_transp,
                  TPedidoNota::percEncargoFinan, TPedidoNota::vlrFrete, TPedidoNota::vlrSeguro,
                  TPedidoNota::vlrOutrasDesp, TPedidoNota::percDesconto, TPedidoNota::pesoliquido,
                  TPedidoNota::pesobruto, TPedidoNota::DesdobramentoIPI, TPedidoNota::informouPesoManualmente,
                  TPedidoNota::informouVolumeManualmente, TPedidoNota::IndPresenca, TPedidoSaida::fk_contatoCliFor,
                  TPedidoSaida::fk_endEntrega, TPedidoSaida::fk_tabPreco, TPedidoSaida::caracEspecie,
                  TPedidoSaida::caracMarca, TPedidoSaida::caracNumero, TPedidoSaida::caracPlaca,
                  TPedidoSaida::caracVolumes, TPedidoNota::FreteRemetenteSomaFin, TPedidoNota::Fk_Filtro});
    cab.FieldByName(QStringLiteral("TIPOFRETE"))->SetValue(QStringLiteral("1"));
    cab.Post();

    TItemPedidoSaida* itens = pedido.GetItems();
    TPedidoNotaComissao* comissoes = pedido.GetComissoes();
    comissoes->First();
    nua.Comissoes->Append();
    nua.Comissoes->FieldByName(QStringLiteral("PK_PEDIDONOTACOMISSAO"))
        ->SetValue(Chave(connection, QStringLiteral("PEDIDONOTACOMISSAO")));
    CopiaColunas(*comissoes, *nua.Comissoes,
                 {TPedidoNotaComissao::fk_vendedor, TPedidoNotaComissao::percBase, TPedidoNotaComissao::percComissao});
    nua.Comissoes->Post();
    TPedidoNotaComissaoItem* comissaoItens = comissoes->GetItems();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const qint64 item = Chave(connection, QStringLiteral("ITEMPEDIDONOTA"));
        nua.Itens->Append();
        nua.Itens->FieldByName(QStringLiteral("PK_ITEMPEDIDONOTA"))->SetValue(item);
        CopiaColunas(*itens, *nua.Itens,
                     {TItemPedidoNota::fk_produto, TItemPedidoNota::fk_unidadeFisica, TItemPedidoNota::fk_macro,
                      TItemPedidoNota::Fk_OperFisica, TItemPedidoNota::fk_cfop, TItemPedidoNota::descricaoRed,
                      TItemPedidoNota::sitTributaria, TItemPedidoNota::grupoImpressao, TItemPedidoNota::NumItemPed,
                      TItemPedidoNota::fk_operNota, TItemPedidoNota::fk_clasFiscal, TItemPedidoNota::fk_Os,
                      TItemPedidoNota::Fk_ApropFinan, TItemPedidoNota::consumo, TItemPedidoNota::descZfm,
                      TItemPedidoNota::percDesconto, TItemPedidoNota::aliqIR, TItemPedidoNota::aliqISS,
                      TItemPedidoNota::aliqICMS, TItemPedidoNota::aliqIPI, TItemPedidoNota::aliqINSS,
                      TItemPedidoNota::aliqCOFINS, TItemPedidoNota::aliqPIS, TItemPedidoNota::aliqCSLL,
                      TItemPedidoNota::aliqRedICMS, TItemPedidoNota::VlrFrete, TItemPedidoNota::quantidade,
                      TItemPedidoNota::vlrUnitario, TItemPedidoNota::descricao});
        nua.Itens->Post();

        nua.Links->Append();
        nua.Links->FieldByName(QStringLiteral("PK_ITEMPEDIDONOTALINK"))
            ->SetValue(Chave(connection, QStringLiteral("ITEMPEDIDONOTALINK")));
        nua.Links->FieldByName(QStringLiteral("FK_ITEMNOTA"))->SetValue(item);
        nua.Links->FieldByName(QStringLiteral("FK_ITEMPEDIDO"))->SetValue(itens->PKValue());
        nua.Links->Post();

        TItemCentroCusto* centros = itens->GetCentroCustos();
        for (centros->First(); !centros->Eof(); centros->Next()) {
            nua.Centros->Append();
            nua.Centros->FieldByName(QStringLiteral("PK_ITEMCENTROCUSTO"))
                ->SetValue(Chave(connection, QStringLiteral("ITEMCENTROCUSTO")));
            nua.Centros->FieldByName(QStringLiteral("FK_ITEMPEDIDONOTA"))->SetValue(item);
            CopiaColunas(*centros, *nua.Centros, {TItemCentroCusto::fk_centroCusto, TItemCentroCusto::quantidade});
            nua.Centros->Post();
        }
        TItemPedidoNotaVendedor* vendedores = itens->GetComissaoVendedor();
        for (vendedores->First(); !vendedores->Eof(); vendedores->Next()) {
            nua.Vendedores->Append();
            nua.Vendedores->FieldByName(QStringLiteral("PK_PEDIDONOTAVENDEDOR"))
                ->SetValue(Chave(connection, QStringLiteral("ITEMPEDIDONOTAVENDEDOR")));
            nua.Vendedores->FieldByName(QStringLiteral("FK_ITEMPEDIDONOTA"))->SetValue(item);
            CopiaColunas(*vendedores, *nua.Vendedores,
                         {TItemPedidoNotaVendedor::fk_vendedor, TItemPedidoNotaVendedor::escopoComissao,
                          TItemPedidoNotaVendedor::percComissao, TItemPedidoNotaVendedor::percBaseComissao,
                          TItemPedidoNotaVendedor::valorFixoComissao});
            nua.Vendedores->Post();
        }
        if (comissaoItens->Locate({TPedidoNotaComissaoItem::fk_pedidoItem}, {itens->PKValue()})) {
            nua.ComissaoItens->Append();
            nua.ComissaoItens->FieldByName(QStringLiteral("PK_PEDIDONOTACOMISSAOITEM"))
                ->SetValue(Chave(connection, QStringLiteral("PEDIDONOTACOMISSAOITEM")));
            CopiaColunas(*comissaoItens, *nua.ComissaoItens,
                         {TPedidoNotaComissaoItem::fk_comissaoprior, TPedidoNotaComissaoItem::percBase,
                          TPedidoNotaComissaoItem::percComissao});
            nua.ComissaoItens->FieldByName(QStringLiteral("FK_PEDIDOITEM"))->SetValue(item);
            nua.ComissaoItens->Post();
        }
        TItemProgramacaoEntrega* programacao = itens->GetProgramacaoEntrega();
        for (programacao->First(); !programacao->Eof(); programacao->Next()) {
            nua.Programacao->Append();
            nua.Programacao->FieldByName(QStringLiteral("PK_ITEMPROGENTREGANOTALINK"))
                ->SetValue(Chave(connection, QStringLiteral("ITEMPROGENTREGANOTALINK")));
            nua.Programacao->FieldByName(QStringLiteral("FK_ITEMNOTA"))->SetValue(item);
            nua.Programacao->FieldByName(QStringLiteral("FK_ITEMPROGRAMACAOENTREGA"))->SetValue(programacao->PKValue());
            nua.Programacao->FieldByName(QStringLiteral("QUANTENTREGUE"))
                ->SetValue(programacao->FieldOf(TItemProgramacaoEntrega::quantidade)->Value());
            nua.Programacao->Post();
        }
    }
    TPedidoNotaVendedor* vendedores = pedido.GetVendedores();
    for (vendedores->First(); !vendedores->Eof(); vendedores->Next()) {
        nua.VendedoresNota->Append();
        nua.VendedoresNota->FieldByName(QStringLiteral("PK_PEDIDONOTAVENDEDOR"))
            ->SetValue(Chave(connection, QStringLiteral("PEDIDONOTAVENDEDOR")));
        CopiaColunas(*vendedores, *nua.VendedoresNota,
                     {TPedidoNotaVendedor::fk_vendedor, TPedidoNotaVendedor::escopoComissao,
                      TPedidoNotaVendedor::percComissao, TPedidoNotaVendedor::percBaseComissao,
                      TPedidoNotaVendedor::valorFixoComissao, TPedidoNotaVendedor::observacao});
        nua.VendedoresNota->Post();
    }
}

// The note as the billing builds it; the number of note items.
int NotaDoHandle(TPedidoSaida& pedido)
{
    std::unique_ptr<TNotaSaida> nota = TPedidoSaidaHandle::GerarNotaDoPedido(pedido, {});
    QStringList cabecalhos;
    TItemPedidoSaida* itens = pedido.GetItems();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const TKxDecimal quantidade = itens->GetFieldAsDecimal(TItemPedidoNota::quantidade);
        const qint64 itemNota = TPedidoSaidaHandle::GerarItemNotaDoItemPedido(
            *itens, *nota->GetItems(), {}, quantidade, itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario));
        TPedidoSaidaHandle::GerarItemComissaoNotaParaItemComissaoPedido(pedido, itens->PKValue().toLongLong(),
                                                                       cabecalhos, itemNota, *nota);
        TPedidoSaidaHandle::VincularProgramacaoEntrega(*itens, *nota->GetItems(), quantidade);
    }
    TPedidoSaidaHandle::CopiarVendedoresPedido(pedido, *nota);
    return nota->GetItems()->RecordCount();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxScriptedMessageSink sink;
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the database\n");
        return 1;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(dir, QStringLiteral("pedidonota.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });

        // The billing run reads the registers its notes share once, in a
        // scope around the building of its notes.
        TRegistrosEscopo registros;
        TPedidoSaida pedido;
        if (!pedido.LoadByPk(kPedido) || pedido.GetItems()->RecordCount() != kItens) {
            std::fprintf(stderr, "the order was not read\n");
            return 1;
        }
        // The models of the bare data sets: one note built by the handle.
        TKxTransacao transacao(&connection);
        std::unique_ptr<TNotaSaida> modelo = TPedidoSaidaHandle::GerarNotaDoPedido(pedido, {});
        pedido.GetItems()->First();
        TPedidoSaidaHandle::GerarItemNotaDoItemPedido(*pedido.GetItems(), *modelo->GetItems(), {}, TKxDecimal::FromInt(1),
                                                      TKxDecimal::FromInt(1));
        TItemNotaSaida* itensModelo = modelo->GetItems();
        modelo->GetComissoes()->Open();
        modelo->GetVendedores()->Open();
        itensModelo->GetItemProgEntregaNotaLink()->Open();
        const auto nua = [&] {
            TNotaNua nota{Nua(modelo.get()),
                          Nua(itensModelo),
                          Nua(itensModelo->GetItemPedidoNotaLink()),
                          Nua(itensModelo->GetCentroCustos()),
                          Nua(itensModelo->GetComissaoVendedor()),
                          Nua(modelo->GetComissoes()),
                          Nua(modelo->GetComissoes()->GetItems()),
                          Nua(itensModelo->GetItemProgEntregaNotaLink()),
                          Nua(modelo->GetVendedores())};
            NotaNua(connection, pedido, nota);
            return nota.Itens->RecordCount();
        };

        const int itensHandle = NotaDoHandle(pedido);
        const int itensNua = nua();
        std::printf("note items: handle %d, bare data sets %d\n", itensHandle, itensNua);
        if (itensHandle != kItens || itensNua != kItens) {
            std::fprintf(stderr, "the note was not built whole\n");
            return 1;
        }
        for (int n = 0; n < kAquecimento; ++n) {
            NotaDoHandle(pedido);
            nua();
        }

        // KOVA_BENCH_TRACE=1 lists the statements one note runs.
        if (qEnvironmentVariableIntValue("KOVA_BENCH_TRACE") == 1) {
            GetTracer()->Clear();
            GetTracer()->Active = true;
            NotaDoHandle(pedido);
            GetTracer()->Active = false;
            for (const QString& linha : GetTracer()->Lines())
                std::printf("%s\n", qPrintable(linha.left(300)));
        }

        // KOVA_BENCH_NOTAS=n measures n notes (fewer for a profiler).
        const int notas = qEnvironmentVariableIntValue("KOVA_BENCH_NOTAS") > 0
                              ? qEnvironmentVariableIntValue("KOVA_BENCH_NOTAS")
                              : kNotasPadrao;
        // Both sides in alternate rounds, each figure the median of its
        // rounds: a moment of load on a shared machine falls on one round of
        // one side, not on a whole side.
        const int porRodada = qMax(1, notas / kRodadas);
        std::vector<double> handleMs, nuaMs;
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            timer.restart();
            for (int n = 0; n < porRodada; ++n)
                NotaDoHandle(pedido);
            handleMs.push_back(timer.nsecsElapsed() / 1e6 / porRodada);
            timer.restart();
            for (int n = 0; n < porRodada; ++n)
                nua();
            nuaMs.push_back(timer.nsecsElapsed() / 1e6 / porRodada);
        }
        const double handle = KxBenchMedian(handleMs);
        const double bare = KxBenchMedian(nuaMs);

        std::printf("note of %d items from an order: %.0f notes/s (%.3f ms each, median of %d rounds)\n", kItens,
                    1000.0 / handle, handle, kRodadas);
        std::printf("same columns, bare data sets:   %.0f notes/s (%.3f ms each)\n", 1000.0 / bare, bare);
        const double razao = handle / bare;
        std::printf("ratio: %.2fx (goal: within 3x)\n", razao);
        // Both built the note whole (checked above).
        KxBenchResultado("pedidonota", handle, bare, "ms", TKxBenchMeta::Razao(3), true);
        return razao <= 3.0 ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}
