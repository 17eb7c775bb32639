// Cubatão's RPS text file: detail and summary items, instalments, the
// approximate-taxes text and the notes refused before anything is written.
#include "nfse_fixture.h"

#include "kxexception.h"
#include "nfsecubataohandle.h"

#include <QFile>

namespace {

using namespace nfseteste;

class CubataoTest : public NfseTest {
protected:
    CubataoTest()
    {
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Ccm = '1.234.567-8', "
            "CodigoAtividadePrefeitura = '701' Where Pk_Empresas = 1",
            "Insert Into FatSerieNota (Pk_SerieNota, Serie, ModeloDocto, Especie, NotaConjugada) "
            "Values ('C', '1', '99', 'NF', '1')",
            "Update FatProduto Set AliqTributos = 13.45 Where Pk_Produto = 'SRV1'",
            "Update FatProduto Set AliqTributos = 10 Where Pk_Produto = 'SRV2'",
            "Update AllCliFor Set Rg = '12.345.678-9' Where Pk_CliFor = 101",
            "Insert Into AllCliForConfig (Pk_CliFor, RecebeEmailResumoFat) Values (101, '1')",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    }

    void Notas()
    {
        // ISS withheld 5,00 on 100,00; two titles, one numbered with its instalment.
        InsereNota({1, "000301", "C", 100, 2, 5, "2026-03-05", 1, {{11, "SRV1", 1, 100, "Consultoria mensal"}}});
        // A client that takes the summary: two items of one product are one line.
        InsereNota({2, "000302", "C", 101, 2, 0, "2026-03-06", 1,
                    {{21, "SRV2", 1.5, 20, "Reparo A"}, {22, "SRV2", 1, 10, "Reparo B"}}});
        // ISS 2,00 not withheld; a quantity of 1,5; a receipt number of its own.
        InsereNota({3, "000303", "C", 102, 2, 0, "2026-03-07", 1, {{31, "SRV2", 1.5, 20, "Manutenção"}}});
        m_banco.Execute({
            "Update PedidoNotaImposto Set VlrIss = 2 Where Pk_PedidoNotaImposto = 300",
            "Update Nota Set NumeroRecibo = '000777' Where Pk_PedidoNota = 3",
            "Insert Into FinCRec (Pk_CRec, Fk_Empresas, Fk_OrigemDoc, Fk_OrigemDocId, NumDocto, DtVencimento, "
            "ValorParcela) Values (1, 1, 215, 1, '12/2', '2026-04-05', 60)",
            "Insert Into FinCRec (Pk_CRec, Fk_Empresas, Fk_OrigemDoc, Fk_OrigemDocId, NumDocto, DtVencimento, "
            "ValorParcela) Values (2, 1, 215, 1, '000123', '2026-05-05', 40)",
            // A contract's title of the same origin key is not the note's.
            "Insert Into FinCRec (Pk_CRec, Fk_Empresas, Fk_OrigemDoc, Fk_OrigemDocId, NumDocto, DtVencimento, "
            "ValorParcela) Values (3, 1, 400, 1, 'CT/9', '2026-04-01', 99)",
            "Insert Into FinImposto (Pk_Imposto, Descricao) Values (1, 'Cofins')",
            "Insert Into FinCRecImposto (Pk_CRecImposto, Fk_CRec, Fk_Imposto, Valor) Values (1, 1, 1, 1.80)",
            "Insert Into FinCRecImposto (Pk_CRecImposto, Fk_CRec, Fk_Imposto, Valor) Values (2, 2, 1, 1.20)",
        });
    }

    QString Gera(TNFSeCubataoHandle& h, const QString& nome, QSet<int> notas, QStringList* memo = nullptr)
    {
        const QString caminho = Pasta() + QLatin1Char('/') + nome;
        QFile::remove(caminho);
        h.NomeArquivo = caminho;
        h.Serie = QStringLiteral("C");
        h.DataInicial = QDate(2026, 3, 1);
        h.DataFinal = QDate(2026, 3, 31);
        h.ListaNotas();
        h.Selecionadas = notas;
        if (memo)
            h.Memo = [memo](const QString& l) { memo->append(l); };
        h.GerarArquivo();
        return caminho;
    }

    static QList<QByteArray> Linhas(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> linhas = f.readAll().split('\n');
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        for (QByteArray& l : linhas)
            l.chop(1);
        return linhas;
    }
};

TEST_F(CubataoTest, ArquivoDoPeriodoIgualAoDeReferencia)
{
    Notas();
    TNFSeCubataoHandle h;
    QStringList memo;
    const QString caminho = Gera(h, QStringLiteral("cubatao.txt"), {1, 2, 3}, &memo);
    QFile gerado(caminho), referencia(QStringLiteral(KOVA_NFSE_TEST_DATA "/cubatao_rps.txt"));
    ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
    ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
    EXPECT_EQ(gerado.readAll(), referencia.readAll());

    const QList<QByteArray> l = Linhas(caminho);
    // H; N, I, F, F; N, I (summary); N, I; T.
    ASSERT_EQ(l.size(), 10);
    struct TCaso {
        int linha, inicio, fim;
        QByteArray esperado;
    };
    const TCaso casos[] = {
        {0, 3, 16, "11222333000181"},
        {0, 17, 24, "12345678"},
        {1, 19, 26, "05032026"},
        {1, 27, 32, "000701"},
        {1, 33, 35, "512"},
        {1, 553, 553, "S"},
        {1, 554, 567, "00000000010000"},
        {1, 582, 595, "00000000000500"},
        {1, 596, 600, "00500"},
        {1, 615, 628, "00000000000300"},
        {1, 685, 692, "00000301"},
        {1, 694, 948, QByteArray("VALOR APROXIMADO DE TRIBUTOS 13,45REAIS,  13,45 PORCENTO.").leftJustified(255, ' ')},
        {1, 949, 956, "05032026"},
        {2, 18, 31, "00000000010000"},
        {3, 10, 11, "02"},
        {3, 12, 19, "05042026"},
        {3, 20, 33, "00000000006000"},
        {4, 10, 11, "23"},
        // Summary: one line numbered 1 with the summed quantity and total.
        {6, 10, 17, "00000001"},
        {6, 18, 31, "00000000025000"},
        {6, 48, 61, "00000000004000"},
        {5, 958, 977, QByteArray("12.345.678-9").leftJustified(20, ' ')},
        {7, 33, 35, "511"},
        {7, 553, 553, "N"},
        {7, 582, 595, "00000000000200"},
        {7, 596, 600, "00667"},
        {7, 685, 692, "00000777"},
        {8, 18, 31, "00000000015000"},
        {8, 34, 47, "00000000200000"},
        {8, 48, 61, "00000000003000"},
        {9, 2, 5, "0003"},
        {9, 6, 19, "00000000017000"},
        {9, 34, 47, "00000000000700"},
    };
    for (const TCaso& c : casos)
        EXPECT_EQ(l.at(c.linha).mid(c.inicio - 1, c.fim - c.inicio + 1), c.esperado) << c.linha << ":" << c.inicio;
    const int tamanhos[] = {150, 1100, 500, 33, 33, 1100, 500, 1100, 500, 100};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(l.at(i).size(), tamanhos[i]) << i;
    EXPECT_EQ(memo.first(), QStringLiteral("Iniciando geração do arquivo..."));
    EXPECT_TRUE(memo.contains(QStringLiteral("Processando Financeiro da RPS: 000301")));
}

TEST_F(CubataoTest, SoAsNotasSelecionadasESemNenhumaSoCabecalhoERodape)
{
    Notas();
    TNFSeCubataoHandle h;
    const QList<QByteArray> l = Linhas(Gera(h, QStringLiteral("uma.txt"), {3}));
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l.at(1).mid(1, 8), "00000001");
    const QList<QByteArray> vazio = Linhas(Gera(h, QStringLiteral("nenhuma.txt"), {}));
    ASSERT_EQ(vazio.size(), 2);
    EXPECT_EQ(vazio.at(1).mid(1, 4), "0000");
}

TEST_F(CubataoTest, NotaDeTotalZeroOuItemSemQuantidadeRecusaSemEscreverNada)
{
    InsereNota({1, "000401", "C", 100, 2, 0, "2026-03-05", 1, {{11, "SRV1", 1, 10, "Boa"}}});
    InsereNota({2, "000402", "C", 100, 2, 0, "2026-03-05", 1, {{21, "SRV1", 1, 0, "Grátis"}}});
    InsereNota({3, "000403", "C", 100, 2, 0, "2026-03-05", 1, {{31, "SRV1", 1, 10, "A"}, {32, "SRV1", 0, 0, "B"}}});
    for (int nota : {2, 3}) {
        TNFSeCubataoHandle h;
        QStringList memo;
        const QString caminho = Pasta() + QStringLiteral("/zero.txt");
        QFile(caminho).open(QIODevice::WriteOnly);  // an older file of that name stays as it was
        try {
            h.NomeArquivo = caminho;
            h.Serie = QStringLiteral("C");
            h.DataInicial = QDate(2026, 3, 1);
            h.DataFinal = QDate(2026, 3, 31);
            h.ListaNotas();
            h.Selecionadas = {1, nota};
            h.Memo = [&memo](const QString& l) { memo.append(l); };
            h.GerarArquivo();
            FAIL() << nota;
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-A RPS 00040"))) << e.Message().toStdString();
        }
        EXPECT_EQ(QFileInfo(caminho).size(), 0);
        EXPECT_TRUE(memo.last().contains(QStringLiteral("Nenhum arquivo"))) << nota;
    }
}

} // namespace
