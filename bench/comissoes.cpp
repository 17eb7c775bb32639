// Measures the salesmen's commissions of a note on a fresh database on the
// disk: a note of 10 items with one salesman, the company's rules taking the
// product's percentage first and the salesman's after it. The commissions run
// at every save of a note, billing included.
//
// Measured: the order/note commission handle on the loaded note, each item
// to be resolved by the rules again (percentage -1), inside a transaction as
// a save runs it (the save's commit is not part of it). Ceiling, in the same run: the same look-ups as prepared
// statements kept by hand and the same arithmetic on plain values. Goal:
// within 2x of the ceiling.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxvalues.h"

#include "calculocomissao.h"
#include "calculoimpostositem.h"
#include "empresa.h"
#include "itempedidonota.h"
#include "pedidonota.h"
#include "pedidonotacomissao.h"
#include "pedidonotacomissaohandle.h"
#include "pedidonotacomissaoitem.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

const int kNotas = KxBench::Tamanho(1000, 3);
const int kAquecimento = KxBench::Tamanho(50, 1);
constexpr int kItens = 10;
constexpr qint64 kNota = 5000;

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

void Cadastros(TKxConnection& connection)
{
    QStringList linhas = {
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, PERCCOMISSAO) VALUES (100, 'CLIENTE', '1', 'J', 4)",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1001, 100, '1', '1', 'RUA COMERCIAL', 'SP')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')",
        "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (20, 200, 3, '2')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO) VALUES (1, 'VENDA')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
        "INSERT INTO FATPREFERENCIAPRIORCOMISSAO (PK_PREFERENCIAPRIORCOMISSAO, FK_PREFERENCIA, FK_COMISSAOPRIOR, "
        "ORDEM) VALUES (1, 1, 2, 1)",
        "INSERT INTO FATPREFERENCIAPRIORCOMISSAO (PK_PREFERENCIAPRIORCOMISSAO, FK_PREFERENCIA, FK_COMISSAOPRIOR, "
        "ORDEM) VALUES (2, 1, 1, 2)",
        "UPDATE FATPREFERENCIA SET DEDUZCOMICMS = '1', DEDUZCOMDESCONTO = '1' WHERE PK_PREFERENCIA = 1",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, FK_ENDCOMERCIAL, "
        "NUMERO, TIPODOCUMENTO, PERCENCARGOFINAN) VALUES (5000, 1, 100, 1, 1, 1001, '1', '2', 0)",
        "INSERT INTO PEDIDONOTACOMISSAO (PK_PEDIDONOTACOMISSAO, FK_PEDIDONOTA, FK_VENDEDOR, PERCBASE, REFACTORY) "
        "VALUES (5000, 5000, 200, 100, '1')",
    };
    for (int i = 0; i < kItens; ++i) {
        // Products P0..P9: even ones pay 5 %, odd ones fall to the salesman's 3 %.
        linhas << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, COMISSAO) VALUES ('P%1', 'PRODUTO', %2)")
                      .arg(i)
                      .arg(i % 2 == 0 ? 5 : 0);
        linhas << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, "
                                 "NUMEROITEM, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, PERCDESCONTO) "
                                 "VALUES (%1, 5000, 'P%2', 1, %3, 3, %4, %5, 0)")
                      .arg(50000 + i)
                      .arg(i)
                      .arg(i + 1)
                      .arg(100 + i * 13.37, 0, 'f', 2)
                      .arg(3 * (100 + i * 13.37), 0, 'f', 2);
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

TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

// The ceiling: the same rows read by statements prepared once, and the sum of
// the commissions by the same arithmetic.
class TLeituraDireta {
public:
    explicit TLeituraDireta(TKxConnection& connection)
        : m_connection(connection), m_transacao(connection.Database()), m_preferencia(connection.Database(), m_transacao),
          m_prioridades(connection.Database(), m_transacao), m_cliente(connection.Database(), m_transacao),
          m_vendedor(connection.Database(), m_transacao), m_produto(connection.Database(), m_transacao)
    {
        m_transacao.Start(true);
        m_preferencia.Prepare(QStringLiteral("SELECT DEDUZCOMICMS, DEDUZCOMIPI, DEDUZCOMIR, DEDUZCOMISS, DEDUZCOMINSS, "
                                             "DEDUZCOMENCFINAN, DEDUZCOMDESCONTO FROM FATPREFERENCIA "
                                             "WHERE PK_PREFERENCIA = ?"));
        m_prioridades.Prepare(QStringLiteral("SELECT FK_COMISSAOPRIOR, ORDEM FROM FATPREFERENCIAPRIORCOMISSAO "
                                             "WHERE FK_PREFERENCIA = ?"));
        m_cliente.Prepare(QStringLiteral("SELECT PERCCOMISSAO FROM ALLCLIFOR WHERE PK_CLIFOR = ?"));
        m_vendedor.Prepare(QStringLiteral("SELECT PERCCOMISSAO, FK_COMISSAOCONDPAGTO FROM FATCLIFORVEND "
                                          "WHERE FK_CLIFOR = ?"));
        m_produto.Prepare(QStringLiteral("SELECT COMISSAO FROM FATPRODUTO WHERE PK_PRODUTO = ?"));
    }
    ~TLeituraDireta() { m_transacao.Commit(); }

    static QVector<QVariant> Primeira(TFbStatement& comando, const QVariant& chave)
    {
        comando.SetParam(0, chave);
        comando.Execute();
        QVector<QVariant> linha;
        if (comando.Fetch())
            comando.TakeRow(linha);
        while (comando.Fetch()) {
        }
        return linha;
    }

    // The note's total commission; the items' values come with the note.
    TKxDecimal Comissao(const QVector<QPair<QString, TKxDecimal>>& itens)
    {
        const QVector<QVariant> preferencia = Primeira(m_preferencia, 1);
        m_prioridades.SetParam(0, 1);
        m_prioridades.Execute();
        QVector<QVariant> linha;
        int prioridades[6] = {1, 1, 1, 1, 1, 1};
        while (m_prioridades.Fetch()) {
            m_prioridades.TakeRow(linha);
            const int ordem = linha[1].toInt();
            if (ordem >= 1 && ordem <= 6)
                prioridades[ordem - 1] = linha[0].toInt();
        }
        Primeira(m_cliente, 100);
        const TKxDecimal percVendedor = Decimal(Primeira(m_vendedor, 200).value(0));
        const bool deduzDesconto = preferencia.value(6).toString() == QLatin1String("1");
        TKxDecimal total;
        for (const auto& [produto, bruto] : itens) {
            TKxDecimal perc;
            for (int codigo : prioridades) {
                if (codigo == 2)
                    perc = Decimal(Primeira(m_produto, produto).value(0));
                else if (codigo == 1)
                    perc = percVendedor;
                if (perc.Sign() > 0)
                    break;
            }
            const TKxDecimal base = TCalculoComissao::ArredondaPar(
                (bruto - (deduzDesconto ? TKxDecimal() : TKxDecimal())) * TKxDecimal::FromInt(100) /
                TKxDecimal::FromInt(100));
            total += TCalculoComissao::ArredondaPar(base * perc / TKxDecimal::FromInt(100));
        }
        return total;
    }

private:
    TKxConnection& m_connection;
    TFbTransaction m_transacao;
    TFbStatement m_preferencia, m_prioridades, m_cliente, m_vendedor, m_produto;
};

// Every commission item back to "resolve by the rules".
void Reabre(TPedidoNota& nota)
{
    TPedidoNotaComissaoItem* itens = nota.GetComissoes()->GetItems();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        itens->SetFieldDecimal(TPedidoNotaComissaoItem::percComissao, TKxDecimal::FromInt(-1));
        itens->Post();
    }
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("comissoes.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        SetRoundingMethod(1);
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });

        TPedidoNota nota;
        if (!nota.LoadByPk(kNota)) {
            std::fprintf(stderr, "the note was not read\n");
            return 1;
        }
        QVector<QPair<QString, TKxDecimal>> itens;
        TItemPedidoNota* itensNota = nota.GetItems();
        for (itensNota->First(); !itensNota->Eof(); itensNota->Next())
            itens.append({itensNota->GetFieldAsString(TItemPedidoNota::fk_produto),
                          itensNota->GetFieldAsDecimal(TItemPedidoNota::totalBruto)});

        TLeituraDireta direta(connection);
        // The save's transaction is open around the commissions, as when a
        // note is written or billed; its commit is the save's, not timed here.
        TKxTransacao transacao(&connection);
        const auto calcula = [&]() {
            TPedidoNotaComissaoHandle::CalculaComissoes(nota);
            return nota.GetComissoes()->GetFieldAsDecimal(TPedidoNotaComissao::vlrComissao);
        };

        // Both sides must agree before either is timed.
        const TKxDecimal handle = calcula();
        const TKxDecimal simples = direta.Comissao(itens);
        std::printf("commission: handle %s, plain look-ups %s\n", qPrintable(handle.ToString()),
                    qPrintable(simples.ToString()));
        if (handle != simples) {
            std::fprintf(stderr, "the handle and the plain look-ups disagree\n");
            return 1;
        }
        for (int n = 0; n < kAquecimento; ++n) {
            Reabre(nota);
            calcula();
            direta.Comissao(itens);
        }

        double handleS = 0;
        for (int n = 0; n < kNotas; ++n) {
            Reabre(nota);
            timer.restart();
            calcula();
            handleS += timer.nsecsElapsed() / 1e9;
        }
        timer.restart();
        for (int n = 0; n < kNotas; ++n)
            direta.Comissao(itens);
        const double diretaS = timer.nsecsElapsed() / 1e9;

        // The calculator alone, fed as the handle feeds it: what the handle
        // adds on top is the work on the note's objects.
        timer.restart();
        for (int n = 0; n < kNotas; ++n) {
            TCalculoComissao calculadora(&connection);
            calculadora.SetPreferencia(1);
            calculadora.SetCliente(100);
            calculadora.SetCondPagto(1);
            calculadora.SetUF(QStringLiteral("SP"));
            calculadora.SetPercBase(TKxDecimal::FromInt(100));
            calculadora.SetVendedor(200);
            for (const auto& [produto, bruto] : itens) {
                int regra = 0;
                TComissaoItemCalc resultado;
                calculadora.Calcula(produto, regra, {}, {}, {}, {}, {}, {}, {}, bruto, TKxDecimal::FromInt(-1),
                                    resultado);
            }
        }
        const double calculadoraS = timer.nsecsElapsed() / 1e9;
        std::printf("calculator alone:              %.0f notes/s (%.3f ms each)\n", kNotas / calculadoraS,
                    1000.0 * calculadoraS / kNotas);

        const double porSegundo = kNotas / handleS;
        const double teto = kNotas / diretaS;
        std::printf("commissions of a %d-item note: %.0f notes/s (%.3f ms each)\n", kItens, porSegundo,
                    1000.0 * handleS / kNotas);
        std::printf("plain prepared look-ups:       %.0f notes/s (%.3f ms each)\n", teto, 1000.0 * diretaS / kNotas);
        std::printf("ratio: %.2fx (goal: within 2x)\n", teto / porSegundo);
        // Both sides agreed before either was timed.
        KxBenchResultado("comissoes", 1000.0 * handleS / kNotas, 1000.0 * diretaS / kNotas, "ms", TKxBenchMeta::Razao(2),
                         true);
        return teto / porSegundo <= 2.0 ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}
